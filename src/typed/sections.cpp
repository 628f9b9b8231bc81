#include "typed/sections.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace wurlo::typed {
namespace {

constexpr std::size_t kMaxSectionName = 64;

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '#';
}

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<std::uint8_t>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1Fu; }
        else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0Fu; }
        else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07u; }
        else return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return false;
            const auto cc = static_cast<std::uint8_t>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// Windows-1252 80..9F; the five unassigned codes keep their C1 control.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string storedTextToUtf8(std::string_view bytes) {
    if (validUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (c >= 0x80 && c < 0xA0) appendUtf8(out, kHigh[c - 0x80]);
        else appendUtf8(out, c);
    }
    return out;
}

namespace {

// The length of the header "#Name\n" that starts at `pos`, or 0.
std::size_t headerAt(std::string_view data, std::size_t pos) {
    if (pos >= data.size() || data[pos] != '#') return 0;
    if (pos + 1 >= data.size() || !std::isalpha(static_cast<unsigned char>(data[pos + 1]))) return 0;
    std::size_t i = pos + 1;
    while (i < data.size() && i - pos <= kMaxSectionName && isNameChar(data[i])) ++i;
    if (i + 1 < data.size() && data[i] == '\n' && static_cast<std::uint8_t>(data[i + 1]) == 0xE0) return i + 1 - pos;
    return 0;
}

Section sectionFrom(std::string_view data, std::size_t headerPos, std::size_t headerLength) {
    Section s{std::string(data.substr(headerPos + 1, headerLength - 2)), headerPos + headerLength, data.size()};
    for (std::size_t p = s.begin; (p = data.find('#', p)) != std::string_view::npos; ++p) {
        if (headerAt(data, p) == 0) continue;
        std::size_t end = p;
        if (end >= s.begin + 2 && data.substr(end - 2, 2) == "#\n") end -= 2;
        s.end = end;
        break;
    }
    return s;
}

}  // namespace

std::optional<Section> findSection(std::string_view data, std::string_view name) {
    // The name is searched without its '#': the tables of contents pad
    // their lines with '#', which would make every candidate start there.
    std::string needle(name);
    needle += "\n\xE0";
    for (std::size_t p = data.find(needle, 1); p != std::string_view::npos; p = data.find(needle, p + 1)) {
        if (data[p - 1] == '#' && headerAt(data, p - 1) == needle.size()) return sectionFrom(data, p - 1, needle.size());
    }
    return std::nullopt;
}

std::optional<Section> sectionAround(std::string_view data, std::size_t pos) {
    if (pos >= data.size()) return std::nullopt;
    for (std::size_t p = pos; (p = data.rfind('#', p)) != std::string_view::npos; --p) {
        if (const std::size_t n = headerAt(data, p)) return sectionFrom(data, p, n);
        if (p == 0) break;
    }
    return std::nullopt;
}

FirstLine readFirstLine(std::string_view data) {
    FirstLine out;
    const std::string_view prefix = "#UGC:2 ";
    if (data.substr(0, prefix.size()) != prefix) return out;
    const std::size_t lineEnd = std::min(data.find('\n'), std::min<std::size_t>(data.size(), 200));
    const std::string_view line = data.substr(prefix.size(), lineEnd - prefix.size());
    const std::size_t sp = line.find(' ');
    if (sp == std::string_view::npos || sp == 0) return out;
    int release = 0;
    std::size_t i = sp + 1;
    std::size_t digits = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 9) {
        release = release * 10 + (line[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0) return out;
    out.modelType = std::string(line.substr(0, sp));
    out.release = release;
    return out;
}

}  // namespace wurlo::typed
