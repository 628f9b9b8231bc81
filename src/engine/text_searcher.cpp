#include "engine/text_searcher.h"

#include <algorithm>
#include <cstring>

namespace wurlo {

TextSearcher::TextSearcher(std::string_view text) : m_text(text) {
    const std::size_t m = m_text.size();
    if (m < kShortestTabled) return;
    if (m > kLongestPaired) {
        prepareTwoWay();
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
    if (m_twoWay) return findTwoWay(haystack, from);
    return findByPairs(haystack, from);
}

namespace {

// The start (minus one) and period of the maximal suffix of the text under
// the byte order, or under its reverse when `reversed`.
void maximalSuffix(const unsigned char* t, std::size_t m, bool reversed, std::ptrdiff_t& start,
                   std::size_t& period) {
    std::ptrdiff_t i = -1;
    std::size_t j = 0;
    std::size_t k = 1;
    std::size_t p = 1;
    while (j + k < m) {
        const unsigned char a = t[static_cast<std::size_t>(i + static_cast<std::ptrdiff_t>(k))];
        const unsigned char b = t[j + k];
        if (a == b) {
            if (k == p) {
                j += p;
                k = 1;
            } else {
                ++k;
            }
        } else if (reversed ? a < b : a > b) {
            j += k;
            k = 1;
            p = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(j) - i);
        } else {
            i = static_cast<std::ptrdiff_t>(j);
            ++j;
            k = p = 1;
        }
    }
    start = i;
    period = p;
}

}  // namespace

void TextSearcher::prepareTwoWay() {
    const auto* t = reinterpret_cast<const unsigned char*>(m_text.data());
    const std::size_t m = m_text.size();
    std::ptrdiff_t forward = 0;
    std::ptrdiff_t backward = 0;
    std::size_t forwardPeriod = 0;
    std::size_t backwardPeriod = 0;
    maximalSuffix(t, m, false, forward, forwardPeriod);
    maximalSuffix(t, m, true, backward, backwardPeriod);
    // The later of the two maximal suffixes gives the critical factorisation.
    const bool useBackward = backward > forward;
    const std::ptrdiff_t critical = useBackward ? backward : forward;
    std::size_t period = useBackward ? backwardPeriod : forwardPeriod;
    m_critical = static_cast<std::size_t>(critical + 1);  // length of the left half
    if (std::memcmp(t, t + period, m_critical) != 0) {
        // Not periodic: no part of a match can be carried over, and the
        // shift after a mismatch in the left half may be this long.
        m_carryOver = 0;
        period = std::max(m_critical - 1, m - m_critical) + 1;
    } else {
        m_carryOver = m - period;
    }
    m_period = period;
    for (std::size_t i = 0; i < m; ++i) m_lastIndexPlusOne[t[i]] = i + 1;
    m_twoWay = true;
}

int64_t TextSearcher::findTwoWay(std::string_view haystack, int64_t from) const {
    const auto* h = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto* t = reinterpret_cast<const unsigned char*>(m_text.data());
    const std::size_t n = haystack.size();
    const std::size_t m = m_text.size();
    const std::size_t right = m_critical;  // first index of the right half
    std::size_t pos = static_cast<std::size_t>(from);
    std::size_t memory = 0;  // bytes at the window's start known to match
    while (n - pos >= m) {
        // The window's last byte: where it is not in the text, or lies
        // further left in it, the window moves on at once.
        const std::size_t lastPlusOne = m_lastIndexPlusOne[h[pos + m - 1]];
        if (lastPlusOne != m) {
            std::size_t shift = m - lastPlusOne;
            if (shift < memory) shift = memory;
            pos += shift;
            memory = 0;
            continue;
        }
        std::size_t k = std::max(right, memory);
        while (k < m && t[k] == h[pos + k]) ++k;
        if (k < m) {
            pos += k - right + 1;
            memory = 0;
            continue;
        }
        k = right;
        while (k > memory && t[k - 1] == h[pos + k - 1]) --k;
        if (k <= memory) return static_cast<int64_t>(pos);
        pos += m_period;
        memory = m_carryOver;
    }
    return -1;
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
