#pragma once

// The date of a moment as the user's regional settings write a short date
// (on a German system "22.12.2024"), without a time.

#include <chrono>
#include <locale>
#include <string>

namespace wurlo {

// In the given locale, for the local time zone.
[[nodiscard]] std::string shortDate(std::chrono::system_clock::time_point when, const std::locale& locale);

// In the user's locale, taken from the environment once per process. An
// environment that names no installed locale gives the classic "C" format
// instead of an error.
[[nodiscard]] std::string shortDate(std::chrono::system_clock::time_point when);

// The user's locale as shortDate uses it.
[[nodiscard]] const std::locale& userLocale();

}  // namespace wurlo
