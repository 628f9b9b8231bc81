#include "engine/search_file_for_text.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/cp1252.h"
#include "engine/model_file.h"
#include "engine/text_searcher.h"

namespace wurlo {
namespace {

// The tables of this text from the calling thread's cache of the texts it
// searched for last, built when the text is not among them. Entries are
// shared, so one that leaves the cache lives on while a search holds it.
std::shared_ptr<const TextSearcher> cachedSearcher(std::string_view text) {
    constexpr std::size_t kCachedTexts = 32;
    thread_local std::vector<std::shared_ptr<const TextSearcher>> cache;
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

// Texts longer than a block: the carried tail is then the whole window while
// the window is still shorter than the text, so windows grow from the start
// position and the result formula no longer reduces to p. Walk the block
// geometry exactly; each step costs only a look at the remembered occurrence.
int64_t searchLongText(NextOccurrence& next, int64_t offset) {
    const auto n = static_cast<int64_t>(next.haystack().size());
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
    : m_haystack(haystack), m_needle(needle) {}

int64_t NextOccurrence::from(int64_t from) {
    if (from < 0) from = 0;
    if (m_knownFrom >= 0 && from >= m_knownFrom && (m_knownAt == npos || from <= m_knownAt)) return m_knownAt;
    if (!m_searcher) m_searcher = cachedSearcher(m_needle);
    const int64_t at = m_searcher->find(m_haystack, from);
    m_knownFrom = from;
    m_knownAt = at;
    return at;
}

int64_t searchBytes(NextOccurrence& next, int64_t lngStart) {
    const auto n = static_cast<int64_t>(next.haystack().size());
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
    const ModelFile file = readModelFile(sFile);
    if (file.state != ModelFileState::Read) return 0;
    return searchBytes(file.bytes, text, lngStart);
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
