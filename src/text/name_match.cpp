#include "text/name_match.h"

#include <cstddef>

namespace wurlo {

namespace {

char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes taken by the character that starts at index i: a UTF-8 lead byte and
// its continuation bytes, so that "?" stands for a whole character.
std::size_t charLength(std::string_view text, std::size_t i) {
    std::size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return end - i;
}

// -1, 0 or 1; 0 for names that differ only in case or in leading zeros.
int naturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t startA = i;
            const std::size_t startB = j;
            while (i < a.size() && isDigit(a[i])) ++i;
            while (j < b.size() && isDigit(b[j])) ++j;
            // Without leading zeros, the longer run is the larger number, and
            // runs of one length compare digit by digit: no run is too long.
            std::size_t firstA = startA;
            std::size_t firstB = startB;
            while (firstA + 1 < i && a[firstA] == '0') ++firstA;
            while (firstB + 1 < j && b[firstB] == '0') ++firstB;
            const std::size_t lengthA = i - firstA;
            const std::size_t lengthB = j - firstB;
            if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
            const int digits = a.substr(firstA, lengthA).compare(b.substr(firstB, lengthB));
            if (digits != 0) return digits < 0 ? -1 : 1;
            continue;
        }
        const auto ca = static_cast<unsigned char>(foldCase(a[i]));
        const auto cb = static_cast<unsigned char>(foldCase(b[j]));
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // As in the directory listings of the system the program came from, a
    // final ".*" also matches a name that ends where the dot would be:
    // "*.prt.*" takes bracket.prt, a model file saved without its version.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        wildcardMatch(pattern.substr(0, pattern.size() - 2), name))
        return true;
    constexpr std::size_t none = std::string_view::npos;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = none;  // pattern index of the last "*" seen
    std::size_t starName = 0;   // name index where that "*" began to match
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += charLength(name, n);
        } else if (p < pattern.size() && foldCase(pattern[p]) == foldCase(name[n])) {
            ++p;
            ++n;
        } else if (starAt != none) {
            // Let the last "*" swallow one more character and try again.
            p = starAt + 1;
            starName += charLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string foldAsciiCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = foldCase(c);
    return folded;
}

bool naturalLess(std::string_view a, std::string_view b) {
    const int order = naturalCompare(a, b);
    if (order != 0) return order < 0;
    return a < b;
}

}  // namespace wurlo
