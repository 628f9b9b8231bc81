#include "rules/rule_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rules/rules_parser.h"

namespace wurlo::rules {
namespace {

CheckedParameter text(const std::string& name, const std::string& value) {
    return checkedParameter(name, "string", value);
}
CheckedParameter real(const std::string& name, double value, const std::string& shown) {
    return checkedParameter(name, "real", shown, value);
}

// A part with a few values of each type, and an assembly's components and
// facts beside them.
CheckedModel sampleModel() {
    CheckedModel m;
    m.path = "/vault/normteile/din/welle.prt.3";
    m.release = 1836;
    m.parameters = {text("BENENNUNG", "Antriebswelle"),
                    text("MATERIAL", "42CrMo4"),
                    text("LEER", "  "),
                    text("GEWICHT", "18,4"),
                    text("NOTIZ", "18.4 kg"),
                    real("LAENGE", 50.8, "50.8"),
                    checkedParameter("ZAEHNE", "integer", "17", 17.0),
                    checkedParameter("GEPRUEFT", "yes/no", "YES"),
                    text("DESCRIPTION", "shaft"),
                    text("UMLAUT", "Ölschraube")};
    m.components = {"WELLE", "KUGELLAGER_6206", "SCHRAUBE<ISO4762>"};
    m.billProblems = std::vector<std::string>{};
    ModelFacts f;
    f.mass = 3.5;
    f.density = 7.85e-9;
    f.material = "STEEL";
    f.units = "millimeter Newton Second (mmNs)";
    f.preview = true;
    f.previewSize = "256x256";
    m.facts = f;
    return m;
}

std::vector<Finding> findingsOf(const std::string& rules, const CheckedModel& model) {
    Result<RuleSet> set = parseRules(rules, "rules.txt");
    EXPECT_TRUE(set) << (set ? "" : set.error().message());
    std::vector<Finding> out;
    if (set) checkModel(*set, model, out);
    return out;
}

struct Case {
    const char* rule;
    std::optional<const char*> found;  // nullopt: the rule holds
    const char* wanted = "";
};

void runCases(const std::vector<Case>& cases, const CheckedModel& model) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const std::vector<Finding> found = findingsOf(c.rule, model);
        if (!c.found) {
            EXPECT_TRUE(found.empty()) << found.front().found;
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].found, *c.found);
        EXPECT_EQ(found[0].wanted, c.wanted);
        EXPECT_EQ(found[0].file, model.path);
        EXPECT_EQ(found[0].line, 1);
        EXPECT_EQ(found[0].rule, c.rule);
    }
}

TEST(CheckModel, ParameterRulesPassAndFail) {
    runCases(
        {
            {"error BENENNUNG present", std::nullopt},
            {"error benennung present", std::nullopt},
            {"error ZEICHNUNGSNR present", "- absent -", "present"},
            {"error ALT absent", std::nullopt},
            {"error MATERIAL absent", "42CrMo4", "absent"},
            {"error BENENNUNG not-empty", std::nullopt},
            {"error LEER not-empty", "- empty -", "not empty"},
            {"error FEHLT not-empty", "- absent -", "not empty"},
            {"error BENENNUNG is string", std::nullopt},
            {"error LAENGE is number", std::nullopt},
            {"error ZAEHNE is number", std::nullopt},
            {"error ZAEHNE is integer", std::nullopt},
            {"error LAENGE is integer", "50.8 (real)", "an integer"},
            {"error GEPRUEFT is yes/no", std::nullopt},
            {"error GEWICHT is number", "18,4 (string)", "a number"},
            {"error MATERIAL = 42CrMo4", std::nullopt},
            {"error MATERIAL = 42crmo4", "42CrMo4", "= 42crmo4"},
            {"error MATERIAL = 42crmo4 any-case", std::nullopt},
            {"error UMLAUT = ölschraube any-case", std::nullopt},
            {"error LAENGE = 50.80", std::nullopt},
            {"error GEPRUEFT = yes any-case", std::nullopt},
            {"error MATERIAL != 42CrMo4", "42CrMo4", "!= 42CrMo4"},
            {"error MATERIAL one-of S235, 42CrMo4", std::nullopt},
            {"error MATERIAL one-of S235, C45", "42CrMo4", "one of S235, C45"},
            {"error MATERIAL not-one-of S235, 42CRMO4 any-case", "42CrMo4",
             "not one of S235, 42CRMO4 (any case)"},
            {"error FEHLT one-of A, B", "- absent -", "one of A, B"},
            {"error GEWICHT > 0", std::nullopt},
            {"error GEWICHT > 18.4", "18,4", "> 18.4"},
            {"error GEWICHT >= 18.4", std::nullopt},
            {"error LAENGE < 50.8", "50.8", "< 50.8"},
            {"error LAENGE <= 50.8", std::nullopt},
            {"error LAENGE in 10 .. 50.8", std::nullopt},
            {"error LAENGE in 60..100", "50.8", "from 60 to 100"},
            {"error NOTIZ > 0", "18.4 kg (not a number)", "> 0"},
            {"error FEHLT > 0", "- absent -", "> 0"},
            {"error BENENNUNG like Antrieb*", std::nullopt},
            {"error BENENNUNG like antrieb*", "Antriebswelle", "like antrieb*"},
            {"error BENENNUNG like antrieb* any-case", std::nullopt},
            {"error BENENNUNG like Antrieb", "Antriebswelle", "like Antrieb"},
            {"error BENENNUNG like A?triebswell?", std::nullopt},
            {"error BENENNUNG like \"A.*\"", "Antriebswelle", "like A.*"},
            {"error BENENNUNG not-like *welle", "Antriebswelle", "not like *welle"},
            {"error DESCRIPTION matches ^[A-Z]", "shaft", "matching ^[A-Z]"},
            {"error BENENNUNG matches ^[A-Z]", std::nullopt},
            {"error DESCRIPTION matches ^[A-Z] any-case", std::nullopt},
            {"error BENENNUNG not-matches welle$", "Antriebswelle", "not matching welle$"},
        },
        sampleModel());
}

TEST(CheckModel, FactRulesPassAndFail) {
    CheckedModel bare = sampleModel();
    bare.facts = ModelFacts{};
    bare.facts->mass = 1.0;
    bare.facts->density = 1.0;
    bare.facts->defaultDensity = true;
    runCases(
        {
            {"error model.mass present", std::nullopt},
            {"error model.mass > 3", std::nullopt},
            {"error model.mass in 0 .. 3", "3.5", "from 0 to 3"},
            {"error model.density not-default", std::nullopt},
            {"error model.density < 1e-8", std::nullopt},
            {"error model.material present", std::nullopt},
            {"error model.material one-of steel, alu any-case", std::nullopt},
            {"error model.material = ALU", "STEEL", "= ALU"},
            {"error model.units like *mmNs*", std::nullopt},
            {"error model.units matches ^Inch", "millimeter Newton Second (mmNs)", "matching ^Inch"},
            {"error model.preview present", std::nullopt},
            {"error model.preview absent", "256x256", "absent"},
        },
        sampleModel());
    runCases(
        {
            {"error model.density not-default", "1 (default)", "a density that is not the default"},
            {"error model.material present", "- absent -", "present"},
            {"error model.material not-empty", "- absent -", "not empty"},
            {"error model.units present", "- absent -", "present"},
            {"error model.preview present", "- absent -", "present"},
            {"error model.preview absent", std::nullopt},
        },
        bare);
}

TEST(CheckModel, ComponentRulesPassAndFail) {
    CheckedModel m = sampleModel();
    m.assembly = true;
    runCases(
        {
            {"error model.component KUGELLAGER* present", std::nullopt},
            {"error model.component kugellager_6206 present", std::nullopt},
            {"error model.component SCHRAUBE<*> present", std::nullopt},
            {"error model.component MUTTER* present", "- absent -", "a component like MUTTER*"},
            {"error model.component ALT_* absent", std::nullopt},
            {"error model.component WELLE absent", "WELLE", "no component like WELLE"},
            {"error model.components found", std::nullopt},
        },
        m);
    m.billProblems = std::vector<std::string>{"A: not found", "B: not found", "C: cycle", "D: unreadable"};
    runCases({{"error model.components found", "A: not found; B: not found; C: cycle; and 1 more",
               "every component file found"}},
             m);
}

TEST(CheckModel, FactsTheSourceDoesNotDeliverAreWarnedAbout) {
    CheckedModel m = sampleModel();
    m.facts.reset();
    const std::vector<Finding> found = findingsOf("error model.material present -- Werkstoff zuweisen", m);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity, Severity::Warning);
    EXPECT_EQ(found[0].found, "- not read -");
    EXPECT_EQ(found[0].message, "Werkstoff zuweisen");
}

TEST(CheckModel, AFileWithoutItsTableLacksEveryParameter) {
    CheckedModel m = sampleModel();
    m.tableFound = false;
    m.parameters.clear();
    runCases({{"error BENENNUNG present", "- no parameter table -", "present"},
              {"error ALT absent", std::nullopt}},
             m);
}

TEST(CheckModel, AnUnreadableFileGivesOneErrorAndNothingElse) {
    CheckedModel m;
    m.path = "x.prt.1";
    m.unreadable = "cannot read \"x.prt.1\": no such file";
    const std::vector<Finding> found = findingsOf("warning A present\nerror B absent\n", m);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 0);
    EXPECT_EQ(found[0].severity, Severity::Error);
    EXPECT_EQ(found[0].found, m.unreadable);
}

TEST(CheckModel, FindingsComeInTheRulesOrderWithSeverityAndMessage) {
    const std::vector<Finding> found =
        findingsOf("warning X present -- X fehlt\n# dazwischen\nerror Y present\n", sampleModel());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].line, 1);
    EXPECT_EQ(found[0].severity, Severity::Warning);
    EXPECT_EQ(found[0].message, "X fehlt");
    EXPECT_EQ(found[0].subject, "X");
    EXPECT_EQ(found[1].line, 3);
    EXPECT_EQ(found[1].severity, Severity::Error);
    EXPECT_EQ(found[1].message, "");
}

TEST(Selects, KindNameFolderAndRelease) {
    struct Row {
        const char* section;
        const char* path;
        bool assembly;
        int release;
        bool selected;
    };
    const Row rows[] = {
        {"[all]", "/v/a.prt.1", false, 0, true},
        {"[part]", "/v/a.prt.1", false, 1836, true},
        {"[part]", "/v/a.asm.1", true, 1836, false},
        {"[assembly]", "/v/a.asm.1", true, 1836, true},
        {"[part assembly]", "/v/a.asm.1", true, 1836, true},
        {"[name=welle*]", "/v/WELLE.prt.3", false, 0, true},
        {"[name=welle*]", "/v/zahnrad.prt.3", false, 0, false},
        {"[name=zahn*, welle*]", "/v/zahnrad.prt.3", false, 0, true},
        {"[name=*.prt]", "/v/x.prt.3", false, 0, false},
        {"[folder=normteile]", "/vault/normteile/x.prt.1", false, 0, true},
        {"[folder=normteile]", "/vault/normteile/din/x.prt.1", false, 0, false},
        {"[folder=norm*]", "/vault/normteile/din/x.prt.1", false, 0, true},
        {"[folder=normteile/din]", "C:\\vault\\normteile\\din\\x.prt.1", false, 0, true},
        {"[folder=/vault/*]", "/vault/a/x.prt.1", false, 0, true},
        {"[folder=/vault/*]", "/other/vault/a/x.prt.1", false, 0, false},
        {"[folder=teile]", "/vault/normteile/x.prt.1", false, 0, false},
        {"[folder=x]", "x.prt.1", false, 0, false},
        {"[release=1600..1899]", "/v/a.prt.1", false, 1836, true},
        {"[release=1600..1899]", "/v/a.prt.1", false, 1475, false},
        {"[release=1836]", "/v/a.prt.1", false, 1836, true},
        {"[release=..1500]", "/v/a.prt.1", false, 1475, true},
        {"[release=..1500]", "/v/a.prt.1", false, 0, false},
        {"[part name=a* release=1800..]", "/v/a.prt.1", false, 1836, true},
        {"[part name=a* release=1800..]", "/v/a.asm.1", true, 1836, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.section) + " " + row.path);
        Result<RuleSet> set = parseRules(row.section, "rules.txt");
        ASSERT_TRUE(set) << set.error().message();
        CheckedModel m;
        m.path = row.path;
        m.assembly = row.assembly;
        m.release = row.release;
        EXPECT_EQ(selects(set->selectors.back(), m), row.selected);
    }
}

}  // namespace
}  // namespace wurlo::rules
