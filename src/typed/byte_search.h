#pragma once

// Searches of a model file's bytes for short needles (section headers,
// declared field names). Their first byte is frequent in the binary
// sections, so most places the fast byte search stops at are no match: the
// rest of the needle is compared here, in line, instead of by a library
// call for every such place.

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace wurlo::typed {

// Whether the bytes at `at` are the needle; all of them must be readable.
[[nodiscard]] inline bool bytesAt(const char* at, std::string_view needle) {
    for (std::size_t i = 0; i < needle.size(); ++i) {
        if (at[i] != needle[i]) return false;
    }
    return true;
}

// The first place at or after `from` where needle starts, or npos; the
// same answer as std::string_view::find.
[[nodiscard]] inline std::size_t findBytes(std::string_view data, std::string_view needle, std::size_t from) {
    if (from > data.size() || needle.size() > data.size() - from) return std::string_view::npos;
    if (needle.empty()) return from;
    const char* const base = data.data();
    const char* p = base + from;
    const char* const last = base + (data.size() - needle.size());  // the last place a match can start
    while (p <= last) {
        const void* hit = std::memchr(p, needle[0], static_cast<std::size_t>(last - p) + 1);
        if (hit == nullptr) return std::string_view::npos;
        p = static_cast<const char*>(hit);
        if (bytesAt(p, needle)) return static_cast<std::size_t>(p - base);
        ++p;
    }
    return std::string_view::npos;
}

// The same answer as findBytes, with the fast byte search stopping at the
// needle's byte at `anchor` instead of its first: fewer stops where that
// byte is rarer in the data.
[[nodiscard]] inline std::size_t findBytesBy(std::string_view data, std::string_view needle,
                                             std::size_t anchor, std::size_t from) {
    if (anchor == 0 || anchor >= needle.size()) return findBytes(data, needle, from);
    if (from > data.size() || needle.size() > data.size() - from) return std::string_view::npos;
    const char* const base = data.data();
    const char* p = base + from + anchor;  // where the anchor of a match at `from` stands
    const char* const last = base + (data.size() - needle.size()) + anchor;  // ... of the last possible match
    while (p <= last) {
        const void* hit = std::memchr(p, needle[anchor], static_cast<std::size_t>(last - p) + 1);
        if (hit == nullptr) return std::string_view::npos;
        p = static_cast<const char*>(hit);
        if (bytesAt(p - anchor, needle)) return static_cast<std::size_t>(p - anchor - base);
        ++p;
    }
    return std::string_view::npos;
}

// Every place at or after `from` where each needle starts, in one pass over
// the data when the needles share their first byte (else one pass each).
// out[i] lists needle i's places in rising order.
[[nodiscard]] inline std::vector<std::vector<std::size_t>> findAllBytes(
    std::string_view data, const std::vector<std::string_view>& needles, std::size_t from) {
    std::vector<std::vector<std::size_t>> out(needles.size());
    bool sameFirst = !needles.empty();
    for (const std::string_view n : needles) sameFirst = sameFirst && !n.empty() && n[0] == needles[0][0];
    if (!sameFirst) {
        for (std::size_t i = 0; i < needles.size(); ++i) {
            for (std::size_t p = findBytes(data, needles[i], from); p != std::string_view::npos;
                 p = findBytes(data, needles[i], p + 1))
                out[i].push_back(p);
        }
        return out;
    }
    const char* const base = data.data();
    const char* const end = base + data.size();
    for (std::size_t p = from; p < data.size();) {
        const void* hit = std::memchr(base + p, needles[0][0], data.size() - p);
        if (hit == nullptr) break;
        const char* q = static_cast<const char*>(hit);
        for (std::size_t i = 0; i < needles.size(); ++i) {
            if (needles[i].size() <= static_cast<std::size_t>(end - q) && bytesAt(q, needles[i]))
                out[i].push_back(static_cast<std::size_t>(q - base));
        }
        p = static_cast<std::size_t>(q - base) + 1;
    }
    return out;
}

}  // namespace wurlo::typed
