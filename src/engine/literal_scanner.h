#pragma once

// The first occurrence of each of several texts from a position to the end
// of the bytes, found in one streaming pass by Vectorscan's SIMD literal
// matcher. The multi-text searcher hands it the rest of a file once the
// first window did not hold every text: in a real vault most files lack
// most of the asked-for names, and those are searched to the file's end.
// The pattern database is built once per list of texts; each thread keeps
// its own scratch space.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/windowed_bytes.h"

namespace wurlo {

class LiteralScanner {
public:
    // nullptr where the build has no Vectorscan, the processor lacks what
    // it needs, or the texts cannot be compiled; the caller then searches
    // on its own.
    [[nodiscard]] static std::shared_ptr<const LiteralScanner> make(const std::vector<std::string>& texts);
    // Whether the build has one at all.
    [[nodiscard]] static bool built();

    ~LiteralScanner();
    LiteralScanner(const LiteralScanner&) = delete;
    LiteralScanner& operator=(const LiteralScanner&) = delete;

    // For each text i whose found[i] is still -1: its first occurrence that
    // begins at or after `from`, and `open` counts down for each. A read
    // that fails ends the scan early; the caller sees bytes.failure().
    void findRemaining(WindowedBytes& bytes, int64_t from, std::vector<int64_t>& found,
                       std::size_t& open) const;

private:
    struct Database;
    class PieceScan;
    // The same over a long rest, in one stretch for each of `scans`,
    // scanned at once.
    void findInParts(WindowedBytes& bytes, int64_t from, std::vector<std::unique_ptr<PieceScan>>& scans,
                     std::vector<int64_t>& found, std::size_t& open) const;
    explicit LiteralScanner(std::unique_ptr<Database> database, std::vector<std::string> texts);

    std::unique_ptr<Database> m_database;
    std::vector<std::string> m_texts;
    std::vector<int64_t> m_lengths;  // per text
    int64_t m_longest = 0;
};

}  // namespace wurlo
