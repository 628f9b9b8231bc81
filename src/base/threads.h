#pragma once

// How many threads a run uses: the user's number, or one per core.

namespace wurlo {

// One per core the system reports, at least one.
[[nodiscard]] int defaultThreads();

// `jobs` where it is positive, else defaultThreads().
[[nodiscard]] int resolveJobs(int jobs);

}  // namespace wurlo
