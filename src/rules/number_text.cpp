#include "rules/number_text.h"

#include <charconv>
#include <cmath>

namespace wurlo::rules {

std::optional<double> parseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::string copy(text);
    if (copy.find('.') == std::string::npos)
        for (char& c : copy)
            if (c == ',') c = '.';
    // from_chars takes no leading plus.
    const char* begin = copy.data() + (copy.front() == '+' ? 1 : 0);
    const char* end = copy.data() + copy.size();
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
