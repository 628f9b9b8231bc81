#include "cli/index_wait.h"

#include <cstdlib>

namespace wurlo::cli {

int lockWaitMilliseconds() {
    constexpr int kDefaultSeconds = 30;
    const char* text = std::getenv("WURLO_INDEX_WAIT_SECONDS");
    if (text == nullptr || *text == '\0') return kDefaultSeconds * 1000;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    if (*end != '\0' || seconds < 0 || seconds > 86400) return kDefaultSeconds * 1000;
    return static_cast<int>(seconds * 1000);
}

}  // namespace wurlo::cli
