#include "engine/search_file_for_text.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/per_thread.h"
#include "engine/model_file.h"
#include "engine/multi_text_searcher.h"
#include "engine/text_searcher.h"
#include "text/cp1252.h"

namespace wurlo {
namespace {

// The tables of this text from the calling thread's cache of the texts it
// searched for last, built when the text is not among them. Entries are
// shared, so one that leaves the cache lives on while a search holds it.
std::shared_ptr<const TextSearcher> cachedSearcher(std::string_view text) {
    constexpr std::size_t kCachedTexts = 32;
    auto& cache = perThread<std::vector<std::shared_ptr<const TextSearcher>>, struct SearcherCacheTag>();
    thread_local std::size_t nextVictim = 0;
    for (const auto& entry : cache) {
        if (entry->text() == text) return entry;
    }
    auto made = std::make_shared<const TextSearcher>(text);
    if (cache.size() < kCachedTexts) {
        cache.push_back(made);
    } else {
        cache[nextVictim] = made;
        nextVictim = (nextVictim + 1) % kCachedTexts;
    }
    return made;
}

// The multi-text searcher of these texts, kept for the next file of a batch,
// which searches for the same names.
std::shared_ptr<const MultiTextSearcher> cachedMultiSearcher(const std::vector<std::string>& texts) {
    auto& last = perThread<std::shared_ptr<const MultiTextSearcher>, struct MultiSearcherTag>();
    if (!last || last->texts() != texts) last = std::make_shared<const MultiTextSearcher>(texts);
    return last;
}

// How many texts make the pass over all of them pay in bytes in memory.
constexpr std::size_t kTextsGroupedInMemory = 8;

// Texts longer than a block: the carried tail is then the whole window while
// the window is still shorter than the text, so windows grow from the start
// position and the result formula no longer reduces to p. Walk the block
// geometry exactly; each step costs only a look at the remembered occurrence.
int64_t searchLongText(NextOccurrence& next, int64_t offset) {
    const int64_t n = next.haystackSize();
    const auto len = static_cast<int64_t>(next.needle().size());
    int64_t windowStart = offset;
    int64_t result = 0;
    while (offset < n && result == 0) {
        const int64_t windowEnd = offset + std::min(kSearchBlockSize, n - offset);
        const int64_t at = next.from(windowStart);
        if (at != NextOccurrence::npos && at + len <= windowEnd) {
            const int64_t posInWindow = at - windowStart + 1;
            result = offset + posInWindow - len;
            if (result < 0) result = -result;
        }
        offset = windowEnd;
        windowStart = std::max(windowStart, windowEnd - len);
    }
    return result;
}

}  // namespace

NextOccurrence::NextOccurrence(std::string_view haystack, std::string_view needle)
    : m_own(std::in_place, haystack), m_source(&*m_own), m_needle(needle) {}

NextOccurrence::NextOccurrence(WindowedBytes& haystack, std::string_view needle)
    : m_source(&haystack), m_needle(needle) {}

const TextSearcher& NextOccurrence::searcher() {
    if (!m_searcher) m_searcher = cachedSearcher(m_needle);
    return *m_searcher;
}

int64_t NextOccurrence::from(int64_t from) {
    if (from < 0) from = 0;
    if (m_knownFrom >= 0 && from >= m_knownFrom && (m_knownAt == npos || from <= m_knownAt)) return m_knownAt;
    const int64_t at = findInWindowedBytes(*m_source, searcher(), from);
    m_knownFrom = from;
    m_knownAt = at;
    return at;
}

int64_t findInWindowedBytes(WindowedBytes& bytes, const TextSearcher& searcher, int64_t from) {
    if (bytes.isWhole()) return searcher.find(bytes.whole(), from);
    const auto m = static_cast<int64_t>(searcher.text().size());
    if (m == 0) return -1;
    // A window holds the whole text and as much again, so that each window
    // moves the search on by at least the text's length.
    if (!bytes.reserve(2 * m)) return -1;
    for (int64_t pos = std::max<int64_t>(from, 0); pos + m <= bytes.size();) {
        const std::string_view window = bytes.from(pos, 2 * m);
        const auto length = static_cast<int64_t>(window.size());
        if (length < m) return -1;  // the read failed; the caller sees it
        const int64_t at = searcher.find(window, 0);
        if (at >= 0) return pos + at;
        if (pos + length >= bytes.size()) return -1;
        pos += length - (m - 1);
    }
    return -1;
}

void searchAllFrom(std::vector<NextOccurrence*>& next, int64_t from) {
    std::vector<std::string> texts;
    std::vector<NextOccurrence*> grouped;
    for (NextOccurrence* n : next) {
        const std::size_t length = n->needle().size();
        if (length < MultiTextSearcher::kShortest || length > MultiTextSearcher::kLongest) continue;
        texts.emplace_back(n->needle());
        grouped.push_back(n);
    }
    // One text alone is searched as well by its own tables. In bytes wholly
    // in memory a few texts are found faster one by one, each skipping by
    // its own length (the shared skip is that of the shortest text); the
    // pass over all of them pays off with many texts, and always where the
    // bytes come off the disk window by window.
    if (grouped.size() < 2) return;
    if (grouped.front()->source().isWhole() && grouped.size() < kTextsGroupedInMemory) return;
    const std::vector<int64_t> found = cachedMultiSearcher(texts)->findFirst(grouped.front()->source(), from);
    for (std::size_t i = 0; i < grouped.size(); ++i)
        grouped[i]->remember(from, found[i] < 0 ? NextOccurrence::npos : found[i]);
}

int64_t searchBytes(NextOccurrence& next, int64_t lngStart) {
    const int64_t n = next.haystackSize();
    const auto len = static_cast<int64_t>(next.needle().size());
    if (len == 0) return 0;
    const int64_t offset = lngStart > 1 ? lngStart - 1 : 0;
    if (offset >= n) return 0;
    if (len > kSearchBlockSize) return searchLongText(next, offset);

    const int64_t firstBlockEnd = offset + std::min(kSearchBlockSize, n - offset);
    const int64_t at = next.from(offset);
    if (at == NextOccurrence::npos) return 0;
    if (at + len > firstBlockEnd) return at + 1;  // found in a later block: the true position

    // Found in the first block: the window has no carried tail in front.
    const int64_t p = at + 1;
    const int64_t result = p > len ? p - len : len - p;
    if (result != 0) return result;
    // A result of 0 counts as no find. The search goes on with the next
    // block, and of the first block only its carried tail is looked at again.
    if (firstBlockEnd >= n) return 0;
    const int64_t later = next.from(firstBlockEnd - len);
    return later == NextOccurrence::npos ? 0 : later + 1;
}

int64_t searchBytes(std::string_view bytes, std::string_view text, int64_t lngStart) {
    NextOccurrence next(bytes, text);
    return searchBytes(next, lngStart);
}

int64_t searchFileBytes(const std::string& sFile, std::string_view text, int64_t lngStart) {
    if (text.empty()) return 0;
    OpenedModelFile file = openModelFile(sFile);
    if (file.state != ModelFileState::Read) return 0;
    NextOccurrence next(*file.bytes, text);
    const int64_t found = searchBytes(next, lngStart);
    return file.bytes->failure() ? 0 : found;
}

int64_t SearchFileForText(const std::string& sFile, const std::string& sText, int64_t lngStart) {
    const auto text = utf8ToCp1252(sText);
    if (!text) return 0;
    return searchFileBytes(sFile, *text, lngStart);
}

bool FileExists(const std::string& sFile) {
    if (sFile.empty()) return false;
    try {
        std::error_code ec;
        const auto path = toFsPath(sFile);
        if (!std::filesystem::is_regular_file(path, ec) || ec) return false;
        (void)std::filesystem::file_size(path, ec);
        return !ec;
    } catch (...) {
        return false;  // a name the platform cannot even represent
    }
}

bool DirExists(const std::string& Path) {
    if (Path.empty()) return false;
    try {
        std::error_code ec;
        return std::filesystem::is_directory(toFsPath(Path), ec) && !ec;
    } catch (...) {
        return false;
    }
}

}  // namespace wurlo
