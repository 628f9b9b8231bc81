// A pattern that backtracks: std::regex against the rules' RE2 on values of
// growing length, side by side. Each std::regex length runs once while it
// takes less than a few seconds; RE2 runs on to a million characters.
// Prints; asserts nothing.

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "rules/rule_check.h"
#include "rules/rules_parser.h"

namespace {

double secondsOf(const auto& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double rulesSeconds(const wurlo::rules::RuleSet& rules, std::size_t length) {
    wurlo::rules::CheckedModel m;
    m.path = "x.prt.1";
    m.parameters = {wurlo::rules::checkedParameter("NR", "string", std::string(length, 'a'))};
    std::vector<wurlo::rules::Finding> found;
    return secondsOf([&] { wurlo::rules::checkModel(rules, m, found); });
}

}  // namespace

int main() {
    const char* pattern = "(a+)+b";
    const wurlo::Result<wurlo::rules::RuleSet> rules =
        wurlo::rules::parseRules(std::string("error NR matches \"") + pattern + "\"", "bench.rules");
    if (!rules) return 1;
    const std::regex backtracking(pattern);
    std::printf("pattern %s on a run of \"a\" without the \"b\"\n", pattern);
    std::printf("%10s %14s %14s\n", "length", "std::regex s", "rules (RE2) s");
    bool stdDone = false;
    for (std::size_t length : {16, 18, 20, 22, 24, 25, 26}) {
        double stdSeconds = -1;
        if (!stdDone) {
            stdSeconds = secondsOf([&] { (void)std::regex_search(std::string(length, 'a'), backtracking); });
            stdDone = stdSeconds > 3;
        }
        std::printf("%10zu %14.6f %14.6f\n", length, stdSeconds, rulesSeconds(*rules, length));
    }
    for (std::size_t length : {1000, 10000, 100000, 1000000})
        std::printf("%10zu %14s %14.6f\n", length, "-", rulesSeconds(*rules, length));
    return 0;
}
