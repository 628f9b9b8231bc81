#pragma once

// Finding one text in a byte buffer, with the tables for the text built once
// and kept, so that the same text is searched for in many buffers cheaply.
//
// Texts of up to 256 bytes skip ahead on the last two bytes of the window
// (Horspool's rule over byte pairs): in model files, with their many repeated
// single bytes, a pair is much rarer than a byte, so most steps skip nearly
// the whole text. Longer texts use the two-way algorithm, which takes time
// linear in the bytes searched whatever the text (a name of 100,000 bytes
// of one repeated letter included), skipping ahead on the window's last
// byte where it can.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wurlo {

class TextSearcher {
public:
    // Texts shorter than this are found by the standard library's find,
    // which looks for their first byte with memchr.
    static constexpr std::size_t kShortestTabled = 4;
    // The longest text the pair table serves; its shifts fit in one byte.
    static constexpr std::size_t kLongestPaired = 256;

    explicit TextSearcher(std::string_view text);
    TextSearcher(const TextSearcher&) = delete;
    TextSearcher& operator=(const TextSearcher&) = delete;

    [[nodiscard]] std::string_view text() const { return m_text; }

    // 0-based index of the first occurrence in haystack that begins at or
    // after `from`, or -1.
    [[nodiscard]] int64_t find(std::string_view haystack, int64_t from) const;

private:
    [[nodiscard]] int64_t findByPairs(std::string_view haystack, int64_t from) const;
    [[nodiscard]] int64_t findTwoWay(std::string_view haystack, int64_t from) const;
    void prepareTwoWay();

    static constexpr std::size_t kPairBuckets = 4096;
    [[nodiscard]] static std::size_t pairBucket(unsigned char first, unsigned char second) {
        return ((static_cast<std::size_t>(first) << 4) ^ second) & (kPairBuckets - 1);
    }

    const std::string m_text;
    // How far the window may move on when its last two bytes fall into a
    // bucket: the text's length minus one, less the largest end position
    // (below the last) of a pair of the text in that bucket; 0 in the bucket
    // of the text's last pair, whose windows are compared.
    std::array<uint8_t, kPairBuckets> m_shift{};
    uint8_t m_shiftAfterMismatch = 1;
    // The two-way factorisation of a long text: the critical position (the
    // last index of the left half), the period, how much of a match a
    // periodic text may carry over, and the last index of each byte in the
    // text plus one (0: not in it).
    bool m_twoWay = false;
    std::size_t m_critical = 0;
    std::size_t m_period = 0;
    std::size_t m_carryOver = 0;
    std::array<std::size_t, 256> m_lastIndexPlusOne{};
};

}  // namespace wurlo
