#pragma once

// Searches of a model file's bytes for short needles (section headers,
// declared field names). Their first byte is frequent in the binary
// sections, so most places the fast byte search stops at are no match: the
// rest of the needle is compared here, in line, instead of by a library
// call for every such place.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define WURLO_PAIR_SEARCH_AVX2 1
#endif

namespace wurlo::typed {

// Whether the bytes at `at` are the needle; all of them must be readable.
[[nodiscard]] inline bool bytesAt(const char* at, std::string_view needle) {
    for (std::size_t i = 0; i < needle.size(); ++i) {
        if (at[i] != needle[i]) return false;
    }
    return true;
}

// The first `c` in data[from, end), or `end`. For the few bytes of a name,
// a text or a line: eight are looked at at once (on a little-endian
// machine), which finds the byte sooner than a library call would start
// and without a guess at every byte.
[[nodiscard]] inline std::size_t firstByteOrEnd(std::string_view data, char c, std::size_t from,
                                                std::size_t end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
        const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
        for (; from + sizeof(std::uint64_t) <= end; from += sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, data.data() + from, sizeof word);
            word ^= pattern;  // a byte equal to c is now 0
            // The lowest flagged byte is the first match; flags above it may be false.
            const std::uint64_t flags = (word - kOnes) & ~word & kHighBits;
            if (flags != 0) return from + static_cast<std::size_t>(std::countr_zero(flags)) / 8;
        }
    }
    while (from < end && data[from] != c) ++from;
    return from;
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

// A needle with the second byte a pair search looks at besides its first:
// where both stand, the rest is compared. A byte that is rare at that
// distance behind the first makes the places to compare few.
struct PairNeedle {
    std::string_view bytes;
    std::size_t second = 0;  // an index into bytes, above 0
};

namespace pairsearch {

// At most this many needles are looked for in one pass.
inline constexpr std::size_t kMaxNeedles = 4;

// Calls `onPlace(place, needle)` for each place at or after `from` where a
// needle starts, in rising order of place and, at one place, of needle;
// stops at the first call that returns true and gives its place, else npos.
// The needles' second indexes must lie inside them. Needles that share their
// first byte are looked for by the library's search for it.
template <class OnPlace>
std::size_t scanScalar(std::string_view data, const PairNeedle* needles, std::size_t count, std::size_t from,
                       OnPlace&& onPlace) {
    bool sameFirst = true;
    for (std::size_t i = 1; i < count; ++i)
        sameFirst = sameFirst && needles[i].bytes[0] == needles[0].bytes[0];
    for (std::size_t s = from; s < data.size(); ++s) {
        if (sameFirst) {
            const void* hit = std::memchr(data.data() + s, needles[0].bytes[0], data.size() - s);
            if (hit == nullptr) break;
            s = static_cast<std::size_t>(static_cast<const char*>(hit) - data.data());
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view n = needles[i].bytes;
            if (n.size() <= data.size() - s && data[s] == n[0] &&
                data[s + needles[i].second] == n[needles[i].second] && bytesAt(data.data() + s, n) &&
                onPlace(s, i))
                return s;
        }
    }
    return std::string_view::npos;
}

#if defined(WURLO_PAIR_SEARCH_AVX2)

// The same answer as scanScalar, 64 places at a time: a place is compared
// only where a needle's first and second bytes both stand, which in model
// files is a few hundred times per megabyte instead of the thousands of
// stops a search for one byte makes. The needles' count is a template
// parameter, so that their bytes and distances stay in registers.
template <std::size_t kCount, class OnPlace>
[[gnu::target("avx2")]] std::size_t scanAvx2(std::string_view data, const PairNeedle* needles,
                                             std::size_t from, OnPlace&& onPlace) {
    constexpr std::size_t kBlock = 64;
    const char* const base = data.data();
    const std::size_t size = data.size();
    std::size_t reach = 0;  // the furthest byte behind a place that a block looks at
    __m256i first[kCount];
    __m256i second[kCount];
    std::size_t distance[kCount];
    for (std::size_t i = 0; i < kCount; ++i) {
        first[i] = _mm256_set1_epi8(needles[i].bytes[0]);
        second[i] = _mm256_set1_epi8(needles[i].bytes[needles[i].second]);
        distance[i] = needles[i].second;
        reach = std::max(reach, distance[i]);
    }
    std::size_t s = from;
    if (s <= size && size - s >= kBlock + reach) {
        const std::size_t lastBlock = size - kBlock - reach;  // the last place a block may start at
        for (; s <= lastBlock; s += kBlock) {
            const char* const at = base + s;
            const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
            __m256i m0 = _mm256_setzero_si256();
            __m256i m1 = _mm256_setzero_si256();
            for (std::size_t i = 0; i < kCount; ++i) {
                const char* const behind = at + distance[i];
                const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(behind));
                const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(behind + 32));
                m0 = _mm256_or_si256(
                    m0, _mm256_and_si256(_mm256_cmpeq_epi8(a0, first[i]), _mm256_cmpeq_epi8(b0, second[i])));
                m1 = _mm256_or_si256(
                    m1, _mm256_and_si256(_mm256_cmpeq_epi8(a1, first[i]), _mm256_cmpeq_epi8(b1, second[i])));
            }
            const __m256i any = _mm256_or_si256(m0, m1);
            if (_mm256_testz_si256(any, any)) continue;
            std::uint64_t bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(m0)) |
                                 (std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(m1))} << 32);
            while (bits != 0) {
                const std::size_t place = s + static_cast<std::size_t>(__builtin_ctzll(bits));
                bits &= bits - 1;
                for (std::size_t i = 0; i < kCount; ++i) {
                    const std::string_view n = needles[i].bytes;
                    if (n.size() <= size - place && bytesAt(base + place, n) && onPlace(place, i))
                        return place;
                }
            }
        }
    }
    return scanScalar(data, needles, kCount, s, onPlace);
}

inline bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

template <class OnPlace>
std::size_t scan(std::string_view data, const PairNeedle* needles, std::size_t count, std::size_t from,
                 OnPlace&& onPlace) {
#if defined(WURLO_PAIR_SEARCH_AVX2)
    if (hasAvx2()) {
        switch (count) {
            case 1:
                return scanAvx2<1>(data, needles, from, onPlace);
            case 2:
                return scanAvx2<2>(data, needles, from, onPlace);
            case 3:
                return scanAvx2<3>(data, needles, from, onPlace);
            case 4:
                return scanAvx2<4>(data, needles, from, onPlace);
            default:
                break;
        }
    }
#endif
    return scanScalar(data, needles, count, from, onPlace);
}

// Whether the needle can be looked for by its pair.
inline bool usable(const PairNeedle& n) {
    return n.second > 0 && n.second < n.bytes.size();
}

}  // namespace pairsearch

// The same answer as findBytes, where the needle's first and second bytes
// stand together, many places at a time.
[[nodiscard]] inline std::size_t findBytesByPair(std::string_view data, PairNeedle needle, std::size_t from) {
    if (!pairsearch::usable(needle)) return findBytes(data, needle.bytes, from);
    if (from > data.size() || needle.bytes.size() > data.size() - from) return std::string_view::npos;
    return pairsearch::scan(data, &needle, 1, from, [](std::size_t, std::size_t) { return true; });
}

// Every place at or after `from` where each needle starts, in one pass over
// the data. out[i] lists needle i's places in rising order.
[[nodiscard]] inline std::vector<std::vector<std::size_t>> findAllBytes(
    std::string_view data, const std::vector<PairNeedle>& needles, std::size_t from) {
    std::vector<std::vector<std::size_t>> out(needles.size());
    bool paired = needles.size() <= pairsearch::kMaxNeedles;
    for (const PairNeedle& n : needles) paired = paired && pairsearch::usable(n);
    if (!paired) {
        for (std::size_t i = 0; i < needles.size(); ++i) {
            for (std::size_t p = findBytes(data, needles[i].bytes, from); p != std::string_view::npos;
                 p = findBytes(data, needles[i].bytes, p + 1))
                out[i].push_back(p);
        }
        return out;
    }
    if (from >= data.size()) return out;
    pairsearch::scan(data, needles.data(), needles.size(), from, [&](std::size_t place, std::size_t i) {
        out[i].push_back(place);
        return false;
    });
    return out;
}

}  // namespace wurlo::typed
