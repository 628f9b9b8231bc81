#pragma once

// The rules against one model: which rules apply to the file, and what of
// each it does not meet.

#include <vector>

#include "rules/checked_model.h"
#include "rules/finding.h"
#include "rules/rule_set.h"

namespace wurlo::rules {

// Whether the selector takes the file (its name, folder, kind and release).
[[nodiscard]] bool selects(const Selector& selector, const CheckedModel& model);

// The findings of every rule whose selector takes the model, appended to
// `out` in the rules' order. An unreadable model gives one finding of
// severity error and nothing else. A rule on facts the source does not
// deliver gives a warning that says so, whatever its own severity.
void checkModel(const RuleSet& rules, const CheckedModel& model, std::vector<Finding>& out);

}  // namespace wurlo::rules
