#pragma once

// Finding the first occurrence of each of several texts in one pass over
// the bytes. The window skips ahead on its last two bytes, as far as no
// text could end there (a shift table over byte pairs shared by all texts,
// the Wu-Manber rule); where some text's last pair does end there, only the
// texts of that pair's bucket are compared. A model file's parameter list
// is searched this way from "#BasicData" on, so every byte is read once
// however many names the list holds, and the scan stops as soon as every
// name is found. Names still missing after the first stretch are searched
// for in the rest of the file by the SIMD literal scanner
// (engine/literal_scanner.h) where the build has one.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/literal_scanner.h"
#include "engine/windowed_bytes.h"

namespace wurlo {

class MultiTextSearcher {
public:
    // Texts of kShortest to kLongest bytes; duplicates are allowed.
    static constexpr std::size_t kShortest = 4;
    static constexpr std::size_t kLongest = 4096;

    explicit MultiTextSearcher(std::vector<std::string> texts);

    [[nodiscard]] const std::vector<std::string>& texts() const { return m_texts; }

    // For each text in order, the 0-based index of its first occurrence
    // that begins at or after `from`, or -1.
    [[nodiscard]] std::vector<int64_t> findFirst(WindowedBytes& bytes, int64_t from) const;

private:
    static constexpr std::size_t kBuckets = 4096;
    [[nodiscard]] static std::size_t bucket(unsigned char first, unsigned char second) {
        return ((static_cast<std::size_t>(first) << 4) ^ second) & (kBuckets - 1);
    }

    std::vector<std::string> m_texts;
    std::size_t m_shortest = 0;
    std::size_t m_longest = 0;
    // How far the window (of the shortest text's length) may move on when
    // its last two bytes fall into a bucket; 0 where some text's pair at
    // that length ends, whose texts are then compared.
    std::array<uint16_t, kBuckets> m_shift{};
    // The texts to compare per bucket: indices m_candidates[m_first[b] ..
    // m_first[b + 1]).
    std::array<uint32_t, kBuckets + 1> m_first{};
    std::vector<uint32_t> m_candidates;
    // The rest of the bytes after the first stretch, made at the first file
    // that needs it (most files have every name in the first stretch);
    // null: the pair table goes on to the end.
    [[nodiscard]] const LiteralScanner* scanner() const;
    mutable std::once_flag m_scannerMade;
    mutable std::shared_ptr<const LiteralScanner> m_scanner;
};

}  // namespace wurlo
