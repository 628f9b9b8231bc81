#pragma once

namespace wurlo::cli {

// How long a run waits for another scan of the same index: 30 seconds,
// unless the environment says otherwise (WURLO_INDEX_WAIT_SECONDS, 0 to
// 86400).
[[nodiscard]] int lockWaitMilliseconds();

}  // namespace wurlo::cli
