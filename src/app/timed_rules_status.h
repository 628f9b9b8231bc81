#pragma once

// The status line after the nightly rules check (rules/timed_check.h), in
// the window's words and the record's UTF-8 text.

#include <optional>
#include <string>

#include "base/error.h"
#include "rules/timed_check.h"

namespace wurlo::app {

// Empty when no rules file is chosen.
[[nodiscard]] std::string timedRulesStatus(const std::optional<Result<rules::TimedCheckCounts>>& outcome);

}  // namespace wurlo::app
