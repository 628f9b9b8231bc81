#include "rules/rule_set.h"

#include <algorithm>

#include "text/name_match.h"

namespace wurlo::rules {

const char* severityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

std::vector<std::string> RuleSet::parameterKeys() const {
    std::vector<std::string> keys;
    for (const Rule& r : rules) {
        if (r.subject != Subject::Parameter) continue;
        std::string key = foldAsciiCase(r.name);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
    }
    return keys;
}

bool RuleSet::needsComponents() const {
    return std::any_of(rules.begin(), rules.end(),
                       [](const Rule& r) { return r.subject == Subject::Component; });
}

bool RuleSet::needsBill() const {
    return std::any_of(rules.begin(), rules.end(),
                       [](const Rule& r) { return r.subject == Subject::Components; });
}

bool RuleSet::needsFacts() const {
    return std::any_of(rules.begin(), rules.end(), [](const Rule& r) {
        return r.subject != Subject::Parameter && r.subject != Subject::Component &&
               r.subject != Subject::Components;
    });
}

}  // namespace wurlo::rules
