#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/rule_check.h"
#include "rules/rules_parser.h"

namespace wurlo::rules {
namespace {

// Expressions that a backtracking matcher (std::regex among them) takes
// exponential time for on a run of "a" that does not end as they want:
// 30 characters already take it minutes. RE2 answers each in time linear
// in the value, so the check of a value of 100,000 characters ends at once
// here (bench/rules_bench.cpp measures both side by side).
TEST(RegexTime, BacktrackingPatternsAnswerOnLongValues) {
    CheckedModel m;
    m.path = "x.prt.1";
    m.parameters = {checkedParameter("NR", "string", std::string(100000, 'a'))};
    for (const char* pattern :
         {"^(a+)+$b", "(a|aa)*c", "^(a|a)*$b", "(a*)*b", "^(([a-z])+.)+[A-Z]([a-z])+$"}) {
        SCOPED_TRACE(pattern);
        Result<RuleSet> set = parseRules(std::string("error NR matches \"") + pattern + "\"", "rules.txt");
        ASSERT_TRUE(set) << set.error().message();
        std::vector<Finding> found;
        checkModel(*set, m, found);
        EXPECT_EQ(found.size(), 1u);
    }
}

TEST(RegexTime, WildcardsOfManyStarsAnswerOnLongValues) {
    CheckedModel m;
    m.path = "x.prt.1";
    m.parameters = {checkedParameter("NR", "string", std::string(100000, 'a'))};
    Result<RuleSet> set = parseRules("error NR like *a*a*a*a*a*a*a*a*a*a*a*a*a*b", "rules.txt");
    ASSERT_TRUE(set) << set.error().message();
    std::vector<Finding> found;
    checkModel(*set, m, found);
    EXPECT_EQ(found.size(), 1u);
}

}  // namespace
}  // namespace wurlo::rules
