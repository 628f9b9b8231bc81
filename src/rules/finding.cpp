#include "rules/finding.h"

#include <algorithm>

namespace wurlo::rules {

std::size_t CheckReport::errorCount() const {
    return static_cast<std::size_t>(std::count_if(
        findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::Error; }));
}

}  // namespace wurlo::rules
