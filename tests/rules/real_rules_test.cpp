#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "rules/model_from_file.h"
#include "rules/rule_check.h"
#include "rules/rules_parser.h"
#include "tests/support/real_data.h"

namespace wurlo::rules {
namespace {

// One rules file over real model files, each rule's line and what the
// files hold by eye (the values of the real-data manifest).
constexpr const char* kRules = R"(# Regeln über echte Dateien
error DESCRIPTION = "Standard Part"
error MATL one-of STL, ST37
warning MODELED_BY not-empty -- Ersteller eintragen
error BENENNUNG present
error ISSUE in 1.1 .. 2
[release=1458..1899 part]
error MATL = stl any-case
error CDJZL is number
error CTYZYS is integer
error CTY is yes/no
error CTYFM like "A?"
[assembly]
error model.component WHEEL_* present
error model.components found
)";

struct Expected {
    int line;
    std::string found;
};

struct Row {
    const char* file;
    std::vector<Expected> findings;
};

TEST(RealRules, FindingsOnRealFiles) {
    WURLO_REQUIRE_REALDATA();
    Result<RuleSet> rules = parseRules(kRules, "real.rules");
    ASSERT_TRUE(rules) << rules.error().message();
    const Row rows[] = {
        // Release 1415: the section of 1458 and later is not its own.
        {"shaft.prt", {{3, "AL"}, {5, "- absent -"}, {6, "- absent -"}}},
        {"plate.prt",
         {{5, "- absent -"},
          {6, "- absent -"},
          {9, "- absent -"},
          {10, "- absent -"},
          {11, "- absent -"},
          {12, "- absent -"}}},
        {"bracket.prt",
         {{2, ""},
          {3, "- absent -"},
          {4, "- empty -"},
          {5, "- absent -"},
          {6, "- absent -"},
          {8, "- absent -"},
          {9, "- absent -"},
          {10, "- absent -"},
          {11, "- absent -"},
          {12, "- absent -"}}},
        {"cube.prt",
         {{2, ""},
          {3, "- absent -"},
          {5, "- absent -"},
          {6, "1.0"},
          {8, "- absent -"},
          {9, "- absent -"},
          {10, "- absent -"},
          {11, "- absent -"},
          {12, "- absent -"}}},
        {"GB_Yang.prt.1",
         {{2, "- absent -"},
          {3, "- absent -"},
          {4, "- absent -"},
          {5, "- absent -"},
          {6, "- absent -"},
          {8, "- absent -"}}},
        // Its two parts are not among the real files.
        {"wheel.asm",
         {{2, ""},
          {3, "- absent -"},
          {5, "- absent -"},
          {15, "WHEEL_HUB: not found; WHEEL_TYRE: not found"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const auto path = test::realModelFile(row.file);
        ASSERT_TRUE(path);
        const CheckedModel model = readCheckedModel(path->string(), *rules);
        std::vector<Finding> found;
        checkModel(*rules, model, found);
        std::vector<std::pair<int, std::string>> got;
        for (const Finding& f : found) got.emplace_back(f.line, f.found);
        std::vector<std::pair<int, std::string>> want;
        for (const Expected& e : row.findings) want.emplace_back(e.line, e.found);
        EXPECT_EQ(got, want);
    }
}

// The facts beyond parameters, read from the files: bearing.prt.9 is of
// STEEL with a set density, a computed mass and a preview; shaft.prt, of
// an early release, holds none of them.
TEST(RealRules, FactsOfRealFiles) {
    WURLO_REQUIRE_REALDATA();
    Result<RuleSet> rules = parseRules(R"(error model.material present
error model.density not-default
warning model.preview present
error model.material = STEEL
error model.mass > 0
)",
                                       "facts.rules");
    ASSERT_TRUE(rules) << rules.error().message();
    const std::pair<const char*, std::vector<int>> rows[] = {
        {"bearing.prt.9", {}},
        {"shaft.prt", {1, 2, 3, 4, 5}},
    };
    for (const auto& [file, lines] : rows) {
        SCOPED_TRACE(file);
        const auto path = test::realModelFile(file);
        ASSERT_TRUE(path);
        std::vector<Finding> found;
        checkModel(*rules, readCheckedModel(path->string(), *rules), found);
        std::vector<int> got;
        for (const Finding& f : found) got.push_back(f.line);
        EXPECT_EQ(got, lines);
        for (const Finding& f : found) EXPECT_NE(f.found, "- not read -") << f.line;
    }
}

}  // namespace
}  // namespace wurlo::rules
