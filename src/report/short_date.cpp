#include "report/short_date.h"

#include <ctime>
#include <iomanip>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "base/per_thread.h"
#include "base/system.h"

namespace wurlo {
namespace {

// The broken-down local time, safe for parallel report writers.
[[nodiscard]] std::tm localTime(std::chrono::system_clock::time_point when) {
    return localCalendarTime(std::chrono::system_clock::to_time_t(when));
}

}  // namespace

const std::locale& userLocale() {
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return locale;
}

std::string shortDate(std::chrono::system_clock::time_point when, const std::locale& locale) {
    const std::tm parts = localTime(when);
    std::ostringstream text;
    text.imbue(locale);
    text << std::put_time(&parts, "%x");
    return text.str();
}

std::string shortDate(std::chrono::system_clock::time_point when) {
    // A batch asks for the date once or twice per file, thousands of times
    // within the same second; formatting it costs more than the rest of
    // taking a file's result. The cache holds the last second asked for.
    thread_local std::optional<std::time_t> cachedSecond;
    std::string& cachedText = perThread<std::string, struct DateTextTag>();
    const std::time_t second = std::chrono::system_clock::to_time_t(when);
    if (cachedSecond != second) {
        cachedText = shortDate(when, userLocale());
        cachedSecond = second;
    }
    return cachedText;
}

}  // namespace wurlo
