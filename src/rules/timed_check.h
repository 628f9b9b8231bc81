#pragma once

// The window's nightly check: after a timed folder run, the files it found
// are checked against the rules file the user chose (settings key
// kRulesFileOption under [Optionen]), and the findings are written as
// kTimedFindingsName.csv and .xlsx into the report folder, beside the
// reports. Without a chosen rules file nothing happens.

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace wurlo::rules {

inline constexpr const char* kRulesFileOption = "Regeldatei";
inline constexpr const char* kTimedFindingsName = "Pruefung";

struct TimedCheckCounts {
    std::size_t files = 0;
    std::size_t errors = 0;
    std::size_t warnings = 0;
};

// nullopt when rulesPath is empty; otherwise the counts, or why the rules
// could not be read (ErrorKind::Damaged for a rules file that does not
// parse) or the findings not written.
[[nodiscard]] std::optional<Result<TimedCheckCounts>> checkTimedRun(const std::string& rulesPath,
                                                                    const std::vector<std::string>& files,
                                                                    const std::string& reportFolder);

}  // namespace wurlo::rules
