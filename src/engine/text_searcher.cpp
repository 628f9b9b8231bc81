#include "engine/text_searcher.h"

#include <algorithm>
#include <cstring>

namespace wurlo {

TextSearcher::TextSearcher(std::string_view text) : m_text(text) {
    const std::size_t m = m_text.size();
    if (m < kShortestTabled) return;
    if (m > kLongestPaired) {
        m_boyerMoore.emplace(m_text.begin(), m_text.end());
        return;
    }
    const auto* t = reinterpret_cast<const unsigned char*>(m_text.data());
    const std::size_t last = m - 1;
    // A pair that is nowhere in the text lets the window move by all but
    // one byte: the window's last byte may still be the text's first.
    m_shift.fill(static_cast<uint8_t>(last));
    // Later pairs overwrite earlier ones in a bucket, so each bucket keeps
    // the smallest shift of the pairs that share it, never one too large.
    for (std::size_t end = 1; end < last; ++end)
        m_shift[pairBucket(t[end - 1], t[end])] = static_cast<uint8_t>(last - end);
    // The bucket of the text's own last pair marks a window worth comparing;
    // after a mismatch there it moves on by that bucket's shift.
    const std::size_t lastPair = pairBucket(t[last - 1], t[last]);
    m_shiftAfterMismatch = m_shift[lastPair];
    m_shift[lastPair] = 0;
}

int64_t TextSearcher::find(std::string_view haystack, int64_t from) const {
    const auto n = static_cast<int64_t>(haystack.size());
    const auto m = static_cast<int64_t>(m_text.size());
    if (from < 0) from = 0;
    if (m == 0 || from > n - m) return -1;
    if (m_text.size() < kShortestTabled) {
        const auto at = haystack.find(m_text, static_cast<std::size_t>(from));
        return at == std::string_view::npos ? -1 : static_cast<int64_t>(at);
    }
    if (m_boyerMoore) {
        const auto hit = std::search(haystack.begin() + from, haystack.end(), *m_boyerMoore);
        return hit == haystack.end() ? -1 : static_cast<int64_t>(hit - haystack.begin());
    }
    return findByPairs(haystack, from);
}

int64_t TextSearcher::findByPairs(std::string_view haystack, int64_t from) const {
    const auto* h = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto n = static_cast<int64_t>(haystack.size());
    const auto m = static_cast<int64_t>(m_text.size());
    const uint8_t stride = static_cast<uint8_t>(m - 1);
    // `end` is the index of the window's last byte.
    for (int64_t end = from + m - 1; end < n;) {
        uint8_t shift = m_shift[pairBucket(h[end - 1], h[end])];
        // Most pairs are not in the text. Moving by the full stride there,
        // which does not depend on the byte just read, lets the processor
        // read ahead instead of waiting for each byte in turn.
        while (shift == stride) {
            end += stride;
            if (end >= n) return -1;
            shift = m_shift[pairBucket(h[end - 1], h[end])];
        }
        if (shift == 0) {
            if (std::memcmp(h + end - (m - 1), m_text.data(), static_cast<std::size_t>(m)) == 0)
                return end - (m - 1);
            shift = m_shiftAfterMismatch;
        }
        end += shift;
    }
    return -1;
}

}  // namespace wurlo
