#pragma once

// The rules against one model: which rules apply to the file, and what of
// each it does not meet.

#include <optional>
#include <string>
#include <string_view>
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

// The steps checkModel takes, for a checker that keeps what it has found
// from model to model (rules/rule_checker.h) and so must decide as it does.

// The model's parameter of each of the rules' keys (RuleSet::keys), the
// first of its name, or null.
using KeyedParameters = std::vector<const CheckedParameter*>;
void keyParameters(const RuleSet& rules, const CheckedModel& model, KeyedParameters& keyed);

// The folder of a path as selectors see it: "/" for "\", no separator at
// the end.
[[nodiscard]] std::string folderOf(std::string_view path);

// The two halves of `selects`: the kind, the release and the file name, and
// the folder (`folder` made by folderOf), which many files share.
[[nodiscard]] bool selectsFile(const Selector& selector, const CheckedModel& model);
[[nodiscard]] bool selectsFolder(const Selector& selector, const std::string& folder);

// What the model holds against one rule whose selector takes it: nullopt
// when it meets the rule, else the finding's value found and severity.
struct RuleProblem {
    std::string found;
    Severity severity;
};
[[nodiscard]] std::optional<RuleProblem> ruleProblem(const Rule& rule, const CheckedModel& model,
                                                     const KeyedParameters& keyed);

// Whether the rule's answer follows from its parameter's value, type and
// number alone, once the model holds that parameter.
[[nodiscard]] bool dependsOnValueAlone(const Rule& rule);

// The finding's columns that come from the rule alone.
[[nodiscard]] std::string subjectText(const Rule& rule);
[[nodiscard]] std::string wantedText(const Rule& rule);

// The one finding of a model that could not be read.
[[nodiscard]] Finding unreadableFinding(const CheckedModel& model);

}  // namespace wurlo::rules
