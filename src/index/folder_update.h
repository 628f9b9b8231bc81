#pragma once

// The window's nightly update: after a timed batch run over a folder, the
// index the user chose (settings key kIndexFileOption under [Optionen]) is
// brought up to date with that folder. Without a chosen index nothing
// happens.

#include <optional>
#include <string>

#include "base/error.h"
#include "index/index_scan.h"

namespace wurlo::index {

inline constexpr const char* kIndexFileOption = "Indexdatei";

// nullopt when indexPath is empty (no index chosen); otherwise the scan's
// counts or why it failed. A scan that holds the index is waited for up to
// lockWaitMilliseconds.
[[nodiscard]] std::optional<Result<ScanCounts>> updateIndexOfFolder(const std::string& indexPath,
                                                                    const std::string& folder,
                                                                    int lockWaitMilliseconds = 30000);

}  // namespace wurlo::index
