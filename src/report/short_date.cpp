#include "report/short_date.h"

#include <ctime>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace wurlo {
namespace {

// The broken-down local time. The reentrant forms keep parallel report
// writers from sharing the C library's static buffer.
[[nodiscard]] std::tm localTime(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &t);
#else
    localtime_r(&t, &parts);
#endif
    return parts;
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

std::string shortDate(std::chrono::system_clock::time_point when) { return shortDate(when, userLocale()); }

}  // namespace wurlo
