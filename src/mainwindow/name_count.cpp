#include "mainwindow/name_count.h"

#include <charconv>
#include <cmath>

namespace wurlo {

namespace {

std::string_view trimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

double roundHalfToEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5) return below + 1;
    if (fraction < 0.5) return below;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

}  // namespace

std::optional<int32_t> lastNameIndex(std::string_view countText) {
    std::string_view text = trimBlanks(countText);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars takes no sign of its own, and a second sign is garbage.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;

    double count = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), count, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(count))
        return std::nullopt;
    if (negative) count = -count;

    const double last = roundHalfToEven(count - 1);
    if (last < INT16_MIN || last > INT16_MAX) return std::nullopt;
    return static_cast<int32_t>(last);
}

}  // namespace wurlo
