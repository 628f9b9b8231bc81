#pragma once

// The text search of the extraction and the two existence tests.
//
// Position convention. The search behaves as if the file were read in blocks
// of 4096 bytes from the start position on, each block searched together with
// the last Len(text) bytes carried over from the previous one. What it returns
// depends on where the first occurrence p (1-based) lies:
//   - inside the first block: |p - Len(text)|, that is Len(text) less than
//     the true position (a 10-byte text at position 3 gives 7);
//   - in a later block, or across the first block boundary: p itself;
//   - inside the first block with |p - Len(text)| = 0 (it begins exactly at
//     position Len(text)): no find; the search goes on, but of the first block
//     only the carried tail is looked at again, so a later occurrence that
//     lies wholly in the first block is skipped;
//   - nowhere, an empty text, or a start beyond the end: 0.
// Starts of 1 or less mean the start of the file. The extraction adds fixed
// amounts to these values, so they must be exactly these and no "true"
// positions. Everything is computed directly on bytes in memory; no blocks are
// copied and the search runs once over the bytes it has to look at.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/windowed_bytes.h"

namespace wurlo {

// The block length the position convention is built on.
inline constexpr int64_t kSearchBlockSize = 4096;

// Where the next occurrence of one text lies in one byte buffer, remembered
// between calls: a query from a position at or after an earlier query, up to
// the occurrence that one found, gets the same answer without searching again,
// and once the text is known to be absent after a position it is absent after
// every later one. This keeps scans that ask again and again from a moving
// position linear in the size of the buffer.
class TextSearcher;

class NextOccurrence {
public:
    static constexpr int64_t npos = -1;

    NextOccurrence(std::string_view haystack, std::string_view needle);
    // Over the bytes of a model file, which must outlive this object.
    NextOccurrence(WindowedBytes& haystack, std::string_view needle);
    NextOccurrence(const NextOccurrence&) = delete;
    NextOccurrence& operator=(const NextOccurrence&) = delete;

    // 0-based index of the first occurrence that begins at or after `from`
    // (0-based), or npos.
    [[nodiscard]] int64_t from(int64_t from);

    // Tells what a search from `from` would find, learnt by a search of
    // several texts at once (searchAllFrom).
    void remember(int64_t from, int64_t at) {
        m_knownFrom = from < 0 ? 0 : from;
        m_knownAt = at;
    }

    [[nodiscard]] std::string_view needle() const { return m_needle; }
    [[nodiscard]] int64_t haystackSize() const { return m_source->size(); }
    [[nodiscard]] WindowedBytes& source() const { return *m_source; }
    [[nodiscard]] const TextSearcher& searcher();

private:
    std::optional<WindowedBytes> m_own;
    WindowedBytes* m_source;
    std::string_view m_needle;
    // Known: no occurrence begins in [m_knownFrom, m_knownAt), and one begins
    // at m_knownAt (npos: none at all from m_knownFrom on). m_knownFrom < 0
    // means nothing is known yet.
    int64_t m_knownFrom = -1;
    int64_t m_knownAt = npos;
    // The searcher of the text, taken at the first search from the thread's
    // cache of recently used texts: a batch searches every file for the same
    // names, and building the tables costs more than searching a small file.
    std::shared_ptr<const TextSearcher> m_searcher;
};

// The search result by the position convention above, for `text` in `bytes`
// from the 1-based position `lngStart`.
[[nodiscard]] int64_t searchBytes(std::string_view bytes, std::string_view text, int64_t lngStart);

// The same, reusing what `next` already knows about its text in its buffer.
[[nodiscard]] int64_t searchBytes(NextOccurrence& next, int64_t lngStart);

// 0-based index of the first occurrence of `searcher`'s text at or after
// `from` in the bytes, or -1; reads the file window by window.
[[nodiscard]] int64_t findInWindowedBytes(WindowedBytes& bytes, const TextSearcher& searcher, int64_t from);

// Finds, for every text of `next` at once, its first occurrence at or after
// the 0-based `from`, in one pass over the bytes (all share one haystack),
// and lets each remember it; searchBytes(next[i], from + 1) then costs no
// further scan in all but rare cases. Texts that are empty or longer than
// a search block are left to their own searches.
void searchAllFrom(std::vector<NextOccurrence*>& next, int64_t from);

// The search on a named file: the file is read once and searched as above.
// `text` is Windows-1252 bytes. 0 when the path names no regular file (a
// hidden file is searched like any other; a folder is no file) or when the
// file cannot be read.
[[nodiscard]] int64_t searchFileBytes(const std::string& sFile, std::string_view text, int64_t lngStart);

// As searchFileBytes, with the text given as UTF-8 and encoded to
// Windows-1252 first; a text that Windows-1252 cannot hold is never found.
[[nodiscard]] int64_t SearchFileForText(const std::string& sFile, const std::string& sText, int64_t lngStart);

// The path names an existing regular file (hidden or not, also behind a link)
// whose length can be read. Never fails.
[[nodiscard]] bool FileExists(const std::string& sFile);

// The path names an existing folder. Never fails.
[[nodiscard]] bool DirExists(const std::string& Path);

}  // namespace wurlo
