#include "report/csv_table.h"

#include "text/utf8.h"

namespace wurlo {
namespace {

std::string asUtf8(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = validUtf8SequenceAt(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// [+-]digits[.digits][e[+-]digits], or with the digits only after the point.
bool isPlainNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) ++digits;
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && isDigit(s[i]); ++i) ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent = 0;
        for (; i < s.size() && isDigit(s[i]); ++i) ++exponent;
        if (exponent == 0) return false;
    }
    return i == s.size();
}

}  // namespace

bool startsLikeAFormula(std::string_view text) {
    if (text.empty()) return false;
    const char first = text.front();
    if (first == '\t' || first == '\r') return true;
    if (first != '=' && first != '+' && first != '-' && first != '@') return false;
    return !isPlainNumber(text);
}

std::string csvField(std::string_view text, char separator, CsvCells cells) {
    std::string field = asUtf8(text);
    if (cells == CsvCells::Neutralised && startsLikeAFormula(field)) field.insert(0, 1, '\'');
    const char special[] = {separator, '"', '\r', '\n', '\0'};
    if (field.find_first_of(special) == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string csvRow(const std::vector<std::string>& fields, char separator, CsvCells cells) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += separator;
        row += csvField(fields[i], separator, cells);
    }
    row += "\r\n";
    return row;
}

}  // namespace wurlo
