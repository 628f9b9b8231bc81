#include "rules/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace wurlo::rules {

std::optional<double> parseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty() || text.size() > 64) return std::nullopt;
    // Most values are no number at all; their first character says so.
    const char first = text.front();
    if (!(first >= '0' && first <= '9') && first != '-' && first != '+' && first != '.' && first != ',')
        return std::nullopt;
    char copy[64];
    std::copy(text.begin(), text.end(), copy);
    const std::string_view kept(copy, text.size());
    if (kept.find('.') == std::string_view::npos)
        for (std::size_t i = 0; i < text.size(); ++i)
            if (copy[i] == ',') copy[i] = '.';
    // from_chars takes no leading plus.
    const char* begin = copy + (first == '+' ? 1 : 0);
    const char* end = copy + text.size();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string numberText(double value) {
    char text[64];
    const auto [ptr, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc()) return "?";
    return std::string(text, ptr);
}

}  // namespace wurlo::rules
