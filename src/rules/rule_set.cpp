#include "rules/rule_set.h"

#include <algorithm>

namespace wurlo::rules {

const char* severityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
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
