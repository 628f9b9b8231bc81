#include "base/threads.h"

#include <algorithm>
#include <thread>

namespace wurlo {

int defaultThreads() {
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

int resolveJobs(int jobs) {
    return jobs > 0 ? jobs : defaultThreads();
}

}  // namespace wurlo
