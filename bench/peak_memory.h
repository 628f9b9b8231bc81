#pragma once

// The resident memory of this process, for the batch benchmark: the peak can
// be reset, so that one phase of a run can be measured on its own.

#include <cstdint>
#include <optional>

namespace wurlo::bench {

// Starts a new peak at the current resident size. False where the platform
// cannot do that.
bool resetPeakResident();

// Bytes resident now, and the highest count since the last reset (or since
// the start); nothing where the platform does not tell.
[[nodiscard]] std::optional<int64_t> currentResident();
[[nodiscard]] std::optional<int64_t> peakResident();

}  // namespace wurlo::bench
