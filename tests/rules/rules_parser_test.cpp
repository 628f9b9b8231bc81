#include "rules/rules_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wurlo::rules {
namespace {

RuleSet parsed(const std::string& text) {
    Result<RuleSet> set = parseRules(text, "rules.txt");
    EXPECT_TRUE(set) << (set ? "" : set.error().message());
    return set ? *set : RuleSet{};
}

TEST(ParseRules, ReadsEachPartOfARule) {
    struct Row {
        const char* text;
        Subject subject;
        const char* name;
        Check check;
        bool negated;
        bool anyCase;
        std::vector<std::string> values;
    };
    const Row rows[] = {
        {"error BENENNUNG present", Subject::Parameter, "BENENNUNG", Check::Present, false, false, {}},
        {"warning ALT absent", Subject::Parameter, "ALT", Check::Absent, false, false, {}},
        {"error DESCRIPTION not-empty", Subject::Parameter, "DESCRIPTION", Check::NotEmpty, false, false, {}},
        {"error MATERIAL = C45", Subject::Parameter, "MATERIAL", Check::Equals, false, false, {"C45"}},
        {"error MATERIAL != \"GG 25\" any-case",
         Subject::Parameter,
         "MATERIAL",
         Check::Equals,
         true,
         true,
         {"GG 25"}},
        {"error MATERIAL one-of C45, \"GG, 25\",S235",
         Subject::Parameter,
         "MATERIAL",
         Check::OneOf,
         false,
         false,
         {"C45", "GG, 25", "S235"}},
        {"error MATERIAL not-one-of X any-case",
         Subject::Parameter,
         "MATERIAL",
         Check::OneOf,
         true,
         true,
         {"X"}},
        {"error NR like \"A-*\"", Subject::Parameter, "NR", Check::Like, false, false, {"A-*"}},
        {"error NR not-matches ^x", Subject::Parameter, "NR", Check::Matches, true, false, {"^x"}},
        {"error \"SAY \"\"HI\"\"\" present",
         Subject::Parameter,
         "SAY \"HI\"",
         Check::Present,
         false,
         false,
         {}},
        {"error model.material one-of STEEL, ALU",
         Subject::Material,
         "",
         Check::OneOf,
         false,
         false,
         {"STEEL", "ALU"}},
        {"error model.density not-default", Subject::Density, "", Check::NotDefault, false, false, {}},
        {"error model.preview present", Subject::Preview, "", Check::Present, false, false, {}},
        {"error model.component SCHRAUBE* absent",
         Subject::Component,
         "SCHRAUBE*",
         Check::Absent,
         false,
         false,
         {}},
        {"error model.components found", Subject::Components, "", Check::Found, false, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const RuleSet set = parsed(row.text);
        ASSERT_EQ(set.rules.size(), 1u);
        const Rule& r = set.rules.front();
        EXPECT_EQ(r.subject, row.subject);
        EXPECT_EQ(r.name, row.name);
        EXPECT_EQ(r.check, row.check);
        EXPECT_EQ(r.negated, row.negated);
        EXPECT_EQ(r.anyCase, row.anyCase);
        EXPECT_EQ(r.values, row.values);
        EXPECT_EQ(r.line, 1);
        EXPECT_EQ(r.text, row.text);
    }
}

TEST(ParseRules, NumbersRangesTypesAndMessages) {
    const RuleSet set = parsed(
        "\xEF\xBB\xBF# Gewichte\r\n"
        "error GEWICHT > 0 -- Gewicht fehlt -- oder ist null\r\n"
        "\n"
        "  warning GEWICHT in 0,5 .. 1e3\n"
        "error LAENGE in -5..-1\n"
        "error ZAEHNE is integer\n"
        "error model.mass <= 12.5\n");
    ASSERT_EQ(set.rules.size(), 5u);
    EXPECT_EQ(set.rules[0].line, 2);
    EXPECT_EQ(set.rules[0].check, Check::Greater);
    EXPECT_EQ(set.rules[0].number, 0);
    EXPECT_EQ(set.rules[0].message, "Gewicht fehlt -- oder ist null");
    EXPECT_EQ(set.rules[0].text, "error GEWICHT > 0");
    EXPECT_EQ(set.rules[1].line, 4);
    EXPECT_EQ(set.rules[1].severity, Severity::Warning);
    EXPECT_EQ(set.rules[1].low, 0.5);
    EXPECT_EQ(set.rules[1].high, 1000);
    EXPECT_EQ(set.rules[2].low, -5);
    EXPECT_EQ(set.rules[2].high, -1);
    EXPECT_EQ(set.rules[3].type, ValueType::Integer);
    EXPECT_EQ(set.rules[4].subject, Subject::Mass);
    EXPECT_EQ(set.rules[4].number, 12.5);
}

TEST(ParseRules, SectionsChooseTheFilesOfTheRulesBelowThem) {
    const RuleSet set = parsed(
        "error A present\n"
        "[assembly name=*.asm.*, \"x y*\" folder=normteile\\din/ release=1600..]\n"
        "error B present\n"
        "[part release=..1500]\n"
        "error C present\n"
        "[all]\n"
        "error D present\n");
    ASSERT_EQ(set.selectors.size(), 4u);
    ASSERT_EQ(set.rules.size(), 4u);
    EXPECT_EQ(set.rules[0].selector, 0u);
    EXPECT_EQ(set.rules[1].selector, 1u);
    EXPECT_EQ(set.rules[2].selector, 2u);
    EXPECT_EQ(set.rules[3].selector, 3u);
    const Selector& a = set.selectors[1];
    EXPECT_FALSE(a.parts);
    EXPECT_TRUE(a.assemblies);
    EXPECT_EQ(a.namePatterns, (std::vector<std::string>{"*.asm.*", "x y*"}));
    EXPECT_EQ(a.folderPatterns, (std::vector<std::string>{"normteile/din"}));
    EXPECT_EQ(a.releaseLow, 1600);
    EXPECT_FALSE(a.releaseHigh);
    EXPECT_TRUE(set.selectors[2].parts);
    EXPECT_FALSE(set.selectors[2].assemblies);
    EXPECT_EQ(set.selectors[2].releaseHigh, 1500);
    EXPECT_TRUE(set.selectors[3].parts && set.selectors[3].assemblies);
}

TEST(ParseRules, EveryMistakeNamesItsLine) {
    struct Row {
        const char* text;
        const char* says;  // the message begins "rules.txt:LINE: " and holds this
        int line;
    };
    const Row rows[] = {
        {"fatal A present", "starts with error or warning", 1},
        {"error A", "needs what it looks at and a check", 1},
        {"# ok\nerror A maybe", "\"maybe\" is not a check", 2},
        {"error A = \"open", "a quote is not closed", 1},
        {"error A = x y", "= takes one value", 1},
        {"error A one-of x,", "a value after each comma", 1},
        {"error A one-of x y", "separated by commas", 1},
        {"error A > heavy", "> takes a number", 1},
        {"error A in 5 .. 1", "low end above its high end", 1},
        {"error A in 1 to 5", "in takes LOW .. HIGH", 1},
        {"error A is text", "is takes string, number, integer or yes/no", 1},
        {"error A present any-case", "any-case goes with", 1},
        {"error A matches \"(unclosed\"", "is not valid", 1},
        {"error A matches \"((((((((((a{1000}){1000}){1000})))))))\"", "is not valid", 1},
        {"error A present x", "present takes nothing after it", 1},
        {"error A found", "a parameter takes no found", 1},
        {"error model.mass like x*", "model.mass takes", 1},
        {"error model.weight present", "is none of model.mass", 1},
        {"error model.preview = x", "model.preview takes present or absent", 1},
        {"error model.component present", "the rule has no check", 1},
        {"error model.component X = 1", "model.component takes present or absent", 1},
        {"error model.components present", "model.components takes found", 1},
        {"\n\n[assembly", "ends with \"]\"", 3},
        {"[ ]", "an empty section", 1},
        {"[kind=part]", "a section takes part, assembly", 1},
        {"[release=abc]", "release= needs N", 1},
        {"[release=9..1]", "low end above its high end", 1},
        {"[all part]", "[all] takes no other condition", 1},
        {"[name=]", "name= needs a value", 1},
        {"[part -- x]", "takes no \"--\" message", 1},
        {"-- only a message", "a message with no rule", 1},
        {"error A present\nerror B \x01 present", "a control character (byte 1) at column 9", 2},
        {"error A = \xC3\x28", "not UTF-8 at column 11", 1},
        {"error A = \xFF", "not UTF-8", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const Result<RuleSet> set = parseRules(row.text, "rules.txt");
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error().kind(), ErrorKind::Damaged);
        const std::string& m = set.error().message();
        EXPECT_EQ(m.rfind("rules.txt:" + std::to_string(row.line) + ": ", 0), 0u) << m;
        EXPECT_NE(m.find(row.says), std::string::npos) << m;
    }
}

TEST(ParseRules, AnEmptyFileHasNoRules) {
    for (const char* text : {"", "\n\n", "# nur Kommentar\n", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(text);
        const RuleSet set = parsed(text);
        EXPECT_TRUE(set.rules.empty());
    }
}

TEST(ParseRules, ACraftedFileOfManyRulesOrPatternsIsRefusedAtItsLine) {
    std::string rules;
    for (std::size_t i = 0; i <= kMostRules; ++i) rules += "error A present\n";
    Result<RuleSet> set = parseRules(rules, "rules.txt");
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().message(), "rules.txt:" + std::to_string(kMostRules + 1) + ": more than " +
                                         std::to_string(kMostRules) + " rules in one file");
    std::string patterns;
    for (std::size_t i = 0; i <= kMostPatterns; ++i)
        patterns += "error A matches \"^x" + std::to_string(i) + "\"\n";
    set = parseRules(patterns, "rules.txt");
    ASSERT_FALSE(set);
    EXPECT_NE(set.error().message().find("rules.txt:" + std::to_string(kMostPatterns + 1) + ": more than"),
              std::string::npos);
}

TEST(ReadRulesFile, NamesTheFileItCannotRead) {
    const Result<RuleSet> set = readRulesFile("/nonexistent/rules.txt");
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().kind(), ErrorKind::NotFound);
    EXPECT_NE(set.error().message().find("\"/nonexistent/rules.txt\""), std::string::npos);
}

}  // namespace
}  // namespace wurlo::rules
