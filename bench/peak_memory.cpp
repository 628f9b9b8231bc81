/*
 * Takes the resident sizes from Linux's /proc/self/status through one shared lookup and resets the
 * peak through clear_refs; elsewhere the functions return false or nothing.
 */
#include "peak_memory.h"

#include <fstream>
#include <string>

namespace wurlo::bench {
namespace {

#ifdef __linux__
std::optional<int64_t> statusField(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number parse skips the padding and stops at the unit: "VmRSS:   2048 kB" gives
        // 2,097,152.
        if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1)) * 1024;  // kB
    }
    return std::nullopt;
}
#endif

}  // namespace

bool resetPeakResident() {
#ifdef __linux__
    // Writing 5 resets the peak resident size to the current one.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // Without the flush, a refused write would show only after the return.
    clear.flush();
    return static_cast<bool>(clear);
#else
    return false;
#endif
}

std::optional<int64_t> currentResident() {
#ifdef __linux__
    return statusField("VmRSS");
#else
    return std::nullopt;
#endif
}

std::optional<int64_t> peakResident() {
#ifdef __linux__
    return statusField("VmHWM");
#else
    return std::nullopt;
#endif
}

}  // namespace wurlo::bench
