#include "engine/multi_text_searcher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace wurlo {

MultiTextSearcher::MultiTextSearcher(std::vector<std::string> texts) : m_texts(std::move(texts)) {
    if (m_texts.empty()) return;
    m_shortest = m_texts.front().size();
    for (const std::string& t : m_texts) {
        m_shortest = std::min(m_shortest, t.size());
        m_longest = std::max(m_longest, t.size());
    }
    // Every text is looked at through its first m_shortest bytes: a window
    // of that length can be passed where none of those prefixes can end.
    const std::size_t last = m_shortest - 1;
    m_shift.fill(static_cast<uint16_t>(last));
    std::array<uint32_t, kBuckets> count{};
    for (const std::string& t : m_texts) {
        const auto* b = reinterpret_cast<const unsigned char*>(t.data());
        for (std::size_t end = 1; end < last; ++end) {
            uint16_t& shift = m_shift[bucket(b[end - 1], b[end])];
            shift = std::min(shift, static_cast<uint16_t>(last - end));
        }
        ++count[bucket(b[last - 1], b[last])];
    }
    for (std::size_t i = 0; i < kBuckets; ++i) m_first[i + 1] = m_first[i] + count[i];
    m_candidates.resize(m_texts.size());
    std::array<uint32_t, kBuckets> filled{};
    for (uint32_t i = 0; i < m_texts.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(m_texts[i].data());
        const std::size_t k = bucket(b[last - 1], b[last]);
        m_shift[k] = 0;
        m_candidates[m_first[k] + filled[k]++] = i;
    }
}

const LiteralScanner* MultiTextSearcher::scanner() const {
    std::call_once(m_scannerMade, [this] { m_scanner = LiteralScanner::make(m_texts); });
    return m_scanner.get();
}

std::vector<int64_t> MultiTextSearcher::findFirst(WindowedBytes& bytes, int64_t from) const {
    std::vector<int64_t> found(m_texts.size(), -1);
    if (m_texts.empty()) return found;
    std::size_t open = m_texts.size();
    const auto shortest = static_cast<int64_t>(m_shortest);
    const auto longest = static_cast<int64_t>(m_longest);
    // A window is asked for with room for the longest text and more, so
    // that a text can always be compared where it may begin.
    const int64_t minimum = std::max<int64_t>(2 * longest, int64_t{1} << 16);
    if (!bytes.reserve(2 * minimum)) return found;

    int64_t pos = std::max<int64_t>(from, 0);
    // The names of a list stand close together after "#BasicData": the pair
    // table finds them there at once, and hands what is still missing to
    // the literal scanner, which is faster over long stretches.
    constexpr int64_t kPairTableStretch = int64_t{1} << 16;
    int64_t handOver = LiteralScanner::built() ? pos + kPairTableStretch : INT64_MAX;
    while (open > 0 && pos + shortest <= bytes.size()) {
        const std::string_view view = bytes.from(pos, minimum);
        const auto length = static_cast<int64_t>(view.size());
        const bool final = pos + length >= bytes.size();
        if (!final && length < longest) return found;  // the read failed; the caller sees it
        const auto* d = reinterpret_cast<const unsigned char*>(view.data());
        // Starts up to here are decided in this window; the rest go to the
        // next, which then holds every text wholly.
        int64_t lastStart = final ? length - shortest : length - longest;
        const bool handing = pos + lastStart >= handOver;
        if (handing) lastStart = handOver - pos;
        const auto stride = static_cast<uint16_t>(shortest - 1);
        int64_t s = 0;
        while (s <= lastStart) {
            int64_t end = s + shortest - 1;
            uint16_t shift = m_shift[bucket(d[end - 1], d[end])];
            // Most pairs are in no text: moving by the full stride there,
            // which does not depend on the byte just read, lets the
            // processor read ahead instead of waiting for each byte.
            while (shift == stride) {
                s += stride;
                if (s > lastStart) break;
                end = s + shortest - 1;
                shift = m_shift[bucket(d[end - 1], d[end])];
            }
            if (s > lastStart) break;
            if (shift != 0) {
                s += shift;
                continue;
            }
            const std::size_t k = bucket(d[end - 1], d[end]);
            for (uint32_t c = m_first[k]; c < m_first[k + 1]; ++c) {
                const uint32_t i = m_candidates[c];
                if (found[i] >= 0) continue;
                const std::string& t = m_texts[i];
                if (s + static_cast<int64_t>(t.size()) <= length &&
                    std::memcmp(d + s, t.data(), t.size()) == 0) {
                    found[i] = pos + s;
                    --open;
                }
            }
            if (open == 0) return found;
            ++s;
        }
        if (handing) {
            // Every start before pos + s is decided.
            if (const LiteralScanner* rest = scanner()) {
                rest->findRemaining(bytes, pos + s, found, open);
                return found;
            }
            handOver = INT64_MAX;  // no scanner after all: the pair table goes on
            pos += s;
            continue;
        }
        if (final) break;
        pos += s;
    }
    return found;
}

}  // namespace wurlo
