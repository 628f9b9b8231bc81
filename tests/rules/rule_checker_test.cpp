// The checker that keeps answers from model to model must find, model by
// model, what checkModel finds: the same value text with another type or
// number, a folder or a file name that changes, a model without its table,
// an unreadable one, a key whose values never repeat.

#include "rules/rule_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/rule_check.h"
#include "rules/rules_parser.h"

namespace wurlo::rules {
namespace {

constexpr const char* kRules = R"(error MATERIAL present
error MATERIAL one-of S235, C45, 50
warning MATERIAL = 50
error MATERIAL is string
error MATERIAL like "S*" any-case
error MATERIAL not-matches "^[0-9]+$"
error LAENGE is integer
error LAENGE > 10
error LAENGE = 50.8
warning LAENGE in 1 .. 49
error NR matches "^Z-[0-9]{4}$"
warning NR matches "0$"
error NR not-matches "^X"
error NR like "Z-*"
warning NR not-like "*9"
error NR not-empty
warning MATERIAL not-like "s*" any-case
warning MATERIAL matches "5" any-case
warning ALT absent
[folder=normteile]
error NORM present
error MATERIAL != C45
[name=welle*]
warning MATERIAL not-one-of s235 any-case
[assembly]
error model.component "ALT_*" absent
[release=1800..]
error LAENGE < 100
error model.material present
)";

// One model of a sequence in which values repeat with other types,
// numbers, folders and names, and now and then a model lacks its table or
// cannot be read.
CheckedModel modelNumber(int i) {
    CheckedModel m;
    const char* folders[] = {"/vault/normteile", "/vault/din/normteile", "/vault/teile",
                             "C:\\vault\\normteile"};
    const char* names[] = {"welle", "zahnrad", "WELLE_2"};
    m.path = std::string(folders[(i / 7) % 4]) + (i % 29 == 0 ? "\\" : "/") + names[i % 3] +
             std::to_string(i) + (i % 5 == 0 ? ".asm.1" : ".prt.1");
    m.assembly = i % 5 == 0;
    m.release = i % 11 == 0 ? 0 : 1700 + (i % 300);
    // The same text with another type, or the same type with another
    // number, must never take another value's answers.
    switch (i % 7) {
        case 0:
            m.parameters.push_back(checkedParameter("MATERIAL", "string", "C45"));
            break;
        case 1:
            m.parameters.push_back(checkedParameter("material", "string", "s235"));
            break;
        case 2:
            m.parameters.push_back(checkedParameter("MATERIAL", "integer", "50", 50.0));
            break;
        case 3:
            m.parameters.push_back(checkedParameter("MATERIAL", "string", "50"));
            break;
        case 4:
            m.parameters.push_back(checkedParameter("MATERIAL", "real", "50", 50.0));
            break;
        case 5:
            m.parameters.push_back(checkedParameter("MATERIAL", "real", "50", 50.25));
            break;
        default:
            break;
    }
    // The first of a name counts; the second must never be taken.
    if (i % 4 == 0) m.parameters.push_back(checkedParameter("MATERIAL", "string", "S235"));
    const char* lengths[] = {"50.8", "12", "5", "abc", "150"};
    const int l = i % 5;
    if (l == 3)
        m.parameters.push_back(checkedParameter("LAENGE", "string", lengths[l]));
    else if (l == 1)
        m.parameters.push_back(checkedParameter("LAENGE", "integer", lengths[l], 12.0));
    else
        m.parameters.push_back(checkedParameter("LAENGE", "real", lengths[l], std::stod(lengths[l])));
    // A drawing number of its own in every model.
    m.parameters.push_back(
        checkedParameter("NR", "string", (i % 3 ? "Z-" : "X-") + std::to_string(1000 + i)));
    if (i % 9 == 0) m.parameters.push_back(checkedParameter("ALT", "string", ""));
    if (i % 13 == 0) m.parameters.push_back(checkedParameter("NORM", "string", "DIN 912"));
    if (m.assembly) m.components = {"TEIL", i % 10 == 0 ? "ALT_LAGER" : "LAGER"};
    if (i % 37 == 0) {
        m.tableFound = false;
        m.parameters.clear();
    }
    if (i % 41 == 0) m.unreadable = "cannot read \"" + m.path + "\"";
    return m;
}

void expectSameFindings(const std::vector<Finding>& want, const std::vector<Finding>& got, int model) {
    ASSERT_EQ(got.size(), want.size()) << "model " << model;
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("model " + std::to_string(model) + ", finding " + std::to_string(i));
        EXPECT_EQ(got[i].file, want[i].file);
        EXPECT_EQ(got[i].line, want[i].line);
        EXPECT_EQ(got[i].rule, want[i].rule);
        EXPECT_EQ(got[i].subject, want[i].subject);
        EXPECT_EQ(got[i].found, want[i].found);
        EXPECT_EQ(got[i].wanted, want[i].wanted);
        EXPECT_EQ(got[i].severity, want[i].severity);
        EXPECT_EQ(got[i].message, want[i].message);
    }
}

TEST(RuleChecker, FindsWhatCheckModelFindsModelByModel) {
    Result<RuleSet> rules = parseRules(kRules, "regeln.txt");
    ASSERT_TRUE(rules) << rules.error().message();
    RuleChecker checker(*rules);
    KeyedParameters keyed;
    // Past the trial after which a key of unique values is no longer kept.
    for (int i = 0; i < 3000; ++i) {
        const CheckedModel m = modelNumber(i);
        std::vector<Finding> want;
        checkModel(*rules, m, want);
        keyParameters(*rules, m, keyed);
        std::vector<Finding> got;
        checker.check(m, keyed, got);
        expectSameFindings(want, got, i);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
}

TEST(RuleChecker, AKeyOfManyRulesAndValuesGoesOnPastTheMemoryItKeeps) {
    // A hundred rules on one name and thousands of values, each seen three
    // times: more than the checker keeps answers for.
    std::string text;
    for (int i = 0; i < 100; ++i) text += "warning MATERIAL like \"*" + std::to_string(i) + "*\"\n";
    Result<RuleSet> rules = parseRules(text, "viele.txt");
    ASSERT_TRUE(rules) << rules.error().message();
    RuleChecker checker(*rules);
    KeyedParameters keyed;
    for (int i = 0; i < 12000; ++i) {
        CheckedModel m;
        m.path = "/vault/teil" + std::to_string(i) + ".prt.1";
        m.parameters.push_back(checkedParameter("MATERIAL", "string", "W" + std::to_string(i / 3 * 7)));
        std::vector<Finding> want;
        checkModel(*rules, m, want);
        keyParameters(*rules, m, keyed);
        std::vector<Finding> got;
        checker.check(m, keyed, got);
        expectSameFindings(want, got, i);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
}

}  // namespace
}  // namespace wurlo::rules
