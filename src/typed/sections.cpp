#include "typed/sections.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "text/cp1252.h"
#include "text/utf8.h"
#include "typed/byte_search.h"

namespace wurlo::typed {
namespace {

constexpr std::size_t kMaxSectionName = 64;

// The bytes of a section's name, looked up instead of compared in a row:
// every header found or passed over asks for each byte of its name.
constexpr std::array<bool, 256> kNameChars = [] {
    std::array<bool, 256> chars{};
    for (unsigned c = 0; c < 256; ++c)
        chars[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '#';
    return chars;
}();

bool isNameChar(char c) {
    return kNameChars[static_cast<unsigned char>(c)];
}

unsigned char byteAt(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Where the ASCII run from `i` ends: eight bytes are looked at at once.
std::size_t asciiRunEnd(std::string_view s, std::size_t i) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    for (; i + sizeof(std::uint64_t) <= s.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, s.data() + i, sizeof word);
        if ((word & kHighBits) != 0) break;
    }
    while (i < s.size() && byteAt(s, i) < 0x80) ++i;
    return i;
}

// The bytes of the well-formed two- or three-byte character at `i` (no
// overlong form, no surrogate), 0 where there is none; four-byte and
// malformed characters are left to the full decode.
std::size_t shortCharacterAt(std::string_view s, std::size_t i) {
    const unsigned char lead = byteAt(s, i);
    if (lead >= 0xC2 && lead <= 0xDF) return i + 1 < s.size() && isContinuation(byteAt(s, i + 1)) ? 2 : 0;
    if (lead < 0xE0 || lead > 0xEF || i + 2 >= s.size()) return 0;
    const unsigned char second = byteAt(s, i + 1);
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return second >= low && second <= high && isContinuation(byteAt(s, i + 2)) ? 3 : 0;
}

// Whether the bytes from `i` on are valid UTF-8; the same answer as
// isValidUtf8, but runs of ASCII are passed a word at a time and the
// usual characters decoded in line.
bool isValidUtf8From(std::string_view s, std::size_t i) {
    while (i < s.size()) {
        if (byteAt(s, i) < 0x80) {
            i = asciiRunEnd(s, i);
            continue;
        }
        const std::size_t n = shortCharacterAt(s, i);
        if (n > 0)
            i += n;
        else if (!decodeUtf8At(s, i))
            return false;
    }
    return true;
}

}  // namespace

std::string storedTextToUtf8(std::string_view bytes) {
    // Most stored names and texts are plain ASCII, which reads the same
    // either way; the rest is decoded only from its first other byte.
    const std::size_t firstHigh = asciiRunEnd(bytes, 0);
    if (firstHigh == bytes.size() || isValidUtf8From(bytes, firstHigh)) return std::string(bytes);
    return cp1252ToUtf8(bytes);
}

namespace {

// The length of the header "#Name\n" that starts at `pos`, or 0.
std::size_t headerAt(std::string_view data, std::size_t pos) {
    if (pos >= data.size() || data[pos] != '#') return 0;
    if (pos + 1 >= data.size() || !std::isalpha(static_cast<unsigned char>(data[pos + 1]))) return 0;
    std::size_t i = pos + 1;
    while (i < data.size() && i - pos <= kMaxSectionName && isNameChar(data[i])) ++i;
    if (i + 1 < data.size() && data[i] == '\n' && static_cast<std::uint8_t>(data[i + 1]) == 0xE0)
        return i + 1 - pos;
    return 0;
}

// The first header at or after `from` (its '#'), or npos: the same answer
// as trying headerAt at every '#' from there. Where '#' is rare the library's
// search for it is the fastest; once it has stopped a few times, the line end
// and E0 that end a header, and stand together rarely anywhere else, are
// searched for instead and the header's '#' is looked for in front of them.
std::size_t firstHeaderFrom(std::string_view data, std::size_t from) {
    constexpr int kHashStops = 8;
    for (int stops = 0; stops < kHashStops; ++stops, ++from) {
        from = data.find('#', from);
        if (from == std::string_view::npos || headerAt(data, from) != 0) return from;
    }
    constexpr PairNeedle kHeaderEnd{"\n\xE0", 1};
    for (std::size_t q = findBytesByPair(data, kHeaderEnd, from); q != std::string_view::npos;
         q = findBytesByPair(data, kHeaderEnd, q + 1)) {
        // The '#' of a header ending at q stands at most kMaxSectionName + 1
        // bytes in front, and every byte after it up to q is a name's.
        const std::size_t lowest = std::max(from, q > kMaxSectionName + 1 ? q - kMaxSectionName - 1 : 0);
        std::size_t runStart = q;
        while (runStart > lowest && isNameChar(data[runStart - 1])) --runStart;
        for (std::size_t p = runStart; p + 2 <= q; ++p) {
            if (data[p] == '#' && std::isalpha(static_cast<unsigned char>(data[p + 1]))) return p;
        }
    }
    return std::string_view::npos;
}

// Where a section whose stream begins at `begin` ends, when the next header
// begins at `next`: in front of the "#\n" that some releases put there.
std::size_t endInFrontOf(std::string_view data, std::size_t begin, std::size_t next) {
    return next >= begin + 2 && data.substr(next - 2, 2) == "#\n" ? next - 2 : next;
}

Section sectionFrom(std::string_view data, std::size_t headerPos, std::size_t headerLength) {
    Section s{std::string(data.substr(headerPos + 1, headerLength - 2)), headerPos + headerLength,
              data.size()};
    if (const std::size_t p = firstHeaderFrom(data, s.begin); p != std::string_view::npos)
        s.end = endInFrontOf(data, s.begin, p);
    return s;
}

// The number at `pos` in this base (10 or 16), with `pos` moved past it;
// nullopt where no digit stands there or the number has more digits than
// any place in a file can need.
std::optional<std::uint64_t> numberAt(std::string_view data, std::size_t& pos, int base) {
    constexpr std::size_t kMaxDigits = 15;
    if (pos >= data.size()) return std::nullopt;
    // One digit more than allowed is read, so that a longer number shows.
    const char* const first = data.data() + pos;
    const char* const last = first + std::min(data.size() - pos, kMaxDigits + 1);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, base);
    if (ec != std::errc() || static_cast<std::size_t>(end - first) > kMaxDigits) return std::nullopt;
    pos += static_cast<std::size_t>(end - first);
    return value;
}

// The number at `pos` and the blank behind it, with `pos` moved past both.
std::optional<std::uint64_t> fieldAt(std::string_view data, std::size_t& pos, int base) {
    const auto n = numberAt(data, pos, base);
    if (!n || pos >= data.size() || data[pos] != ' ') return std::nullopt;
    ++pos;
    return n;
}

// Where the text header ends: line 1's last number gives it in hex, and the
// header's last line must stand right in front of it (in the files that
// still carry the text block of dependency records, that block's last
// line).
std::optional<std::size_t> textHeaderEnd(std::string_view data) {
    constexpr std::size_t kMaxFirstLine = 200;
    constexpr std::string_view kLastLine = "#-END_OF_UGC_HEADER\n";
    constexpr std::string_view kLastLineOfBlock = "#END_OF_P_OBJECT\n";
    std::size_t lineEnd = firstByteOrEnd(data, '\n', 0, std::min(data.size(), kMaxFirstLine));
    while (lineEnd > 0 &&
           (data[lineEnd - 1] == ' ' || data[lineEnd - 1] == '\\' || data[lineEnd - 1] == '\r'))
        --lineEnd;
    std::size_t p = lineEnd;
    while (p > 0 && data[p - 1] != ' ') --p;
    const auto end = numberAt(data, p, 16);
    if (!end || p != lineEnd || *end < kLastLine.size() || *end > data.size()) return std::nullopt;
    const auto at = static_cast<std::size_t>(*end);
    if (data.substr(at - kLastLine.size(), kLastLine.size()) != kLastLine &&
        data.substr(at - kLastLineOfBlock.size(), kLastLineOfBlock.size()) != kLastLineOfBlock)
        return std::nullopt;
    return at;
}

// The length of the line "#Name\n" at `pos` whatever byte follows it, or 0:
// a section the table of contents lists may hold bytes of its own (a
// picture, a compressed stream) instead of a field declaration.
std::size_t headerLineAt(std::string_view data, std::size_t pos) {
    if (pos >= data.size() || data[pos] != '#') return 0;
    if (pos + 1 >= data.size() || !std::isalpha(static_cast<unsigned char>(data[pos + 1]))) return 0;
    std::size_t i = pos + 1;
    while (i < data.size() && i - pos <= kMaxSectionName && isNameChar(data[i])) ++i;
    return i < data.size() && data[i] == '\n' ? i + 1 - pos : 0;
}

// Whether what stands at `pos` may follow a listed section: the next
// section's header (with or without a declaration), a further table of
// contents, or the file's end mark.
bool sectionMayEndAt(std::string_view data, std::size_t pos) {
    if (headerLineAt(data, pos) != 0) return true;
    return data.compare(pos, 9, "#UGC_TOC ") == 0 || data.compare(pos, 11, "#END_OF_UGC") == 0;
}

// A table of contents' line: the fields behind the name, in hex where they
// are numbers.
struct ContentsLine {
    std::uint64_t offset = 0;
    std::uint64_t storedLength = 0;
    std::uint64_t dataLength = 0;
    std::string_view kind;
};

// The fields of the line at `p` (just behind the name and its blank), or
// nullopt where they are not numbers.
std::optional<ContentsLine> contentsLineAt(std::string_view data, std::size_t p, std::size_t lineEnd) {
    ContentsLine out;
    const auto offset = fieldAt(data, p, 16);
    const auto stored = fieldAt(data, p, 16);
    if (!offset || !stored) return std::nullopt;
    out.offset = *offset;
    out.storedLength = *stored;
    // The data length, the release and the kind are read where present;
    // the oldest tables give no more than the first two numbers.
    if (const auto length = fieldAt(data, p, 16)) {
        out.dataLength = *length;
        if (fieldAt(data, p, 10)) {
            std::size_t k = p;
            while (k < lineEnd && data[k] != ' ' && data[k] != '#' && data[k] != '\n') ++k;
            out.kind = data.substr(p, k - p);
        }
    }
    return out;
}

// The line of the file's tables of contents that lists `name`, found as
// cheaply as the first table allows. From about release 1458 the text
// header is followed by a line of its own and "#UGC_TOC <form> <lines>
// <line length> ...", then one line of that length per section,
// "<name> <offset> <stored length> <data length> <release> <kind> ..." in
// hex, the offset counted from the end of the text header. A line
// "NEXT_TOC_ENTRY <offset> ..." points to a further table of the same form;
// the tables are followed only forward, so that a damaged chain cannot turn
// in a circle.
std::optional<ListedSection> listedLine(std::string_view data, std::string_view name) {
    if (name.empty()) return std::nullopt;
    const auto base = textHeaderEnd(data);
    if (!base) return std::nullopt;
    constexpr std::string_view kMark = "#UGC_TOC ";
    constexpr std::string_view kNext = "NEXT_TOC_ENTRY";
    constexpr std::size_t kReach = 1024;  // the line in front of the first table is short
    constexpr int kMaxTables = 64;
    std::size_t table = findBytes(data.substr(0, std::min(data.size(), *base + kReach)), kMark, *base);
    for (int tables = 0; tables < kMaxTables; ++tables) {
        // The first table stands on a line of its own; a further one may
        // follow the last section's bytes without a line end.
        if (table == std::string_view::npos || table == 0 || (tables == 0 && data[table - 1] != '\n') ||
            data.compare(table, kMark.size(), kMark) != 0)
            return std::nullopt;
        std::size_t p = table + kMark.size();
        const auto form = fieldAt(data, p, 10);
        const auto lines = fieldAt(data, p, 10);
        const auto width = fieldAt(data, p, 10);
        constexpr std::uint64_t kMaxWidth = 4096;
        if (!form || !lines || !width || *width <= std::max(name.size(), kNext.size()) + 1 ||
            *width > kMaxWidth)
            return std::nullopt;
        const auto lineLength = static_cast<std::size_t>(*width);
        if (data.size() - table < lineLength) return std::nullopt;
        const char first = name[0];
        std::size_t line = table;
        std::size_t nextTable = std::string_view::npos;
        for (std::uint64_t i = 0; i < *lines; ++i) {
            line += lineLength;
            // Only lines that lie wholly in the data, each after the line end
            // of the one before.
            if (data.size() - line < lineLength || data[line - 1] != '\n') return std::nullopt;
            if (data[line] == first && data.compare(line, name.size(), name) == 0 &&
                data[line + name.size()] == ' ') {
                const auto fields = contentsLineAt(data, line + name.size() + 1, line + lineLength);
                if (!fields || fields->offset > data.size() - *base ||
                    fields->storedLength > data.size() - *base - fields->offset)
                    return std::nullopt;
                ListedSection out;
                out.header = *base + static_cast<std::size_t>(fields->offset);
                out.end = out.header + static_cast<std::size_t>(fields->storedLength);
                out.dataLength = fields->dataLength;
                out.kind = std::string(fields->kind);
                return out;
            }
            if (data[line] == 'N' && data.compare(line, kNext.size(), kNext) == 0 &&
                data[line + kNext.size()] == ' ') {
                const auto fields = contentsLineAt(data, line + kNext.size() + 1, line + lineLength);
                if (fields && fields->offset < data.size() - *base)
                    nextTable = *base + static_cast<std::size_t>(fields->offset);
            }
        }
        if (nextTable == std::string_view::npos || nextTable <= line) return std::nullopt;
        table = nextTable;
    }
    return std::nullopt;
}

// The tagged section where the file's table of contents places it, if the
// bytes agree: its header (with the declaration behind it) stands at the
// offset and the next header, table or end mark (or the "#\n" in front of
// it) at its end, so that the answer is the search's on every file seen.
// It is asked first because it costs a few lines instead of a search
// through the sections in front.
std::optional<Section> sectionByContents(std::string_view data, std::string_view name) {
    const auto listed = listedLine(data, name);
    if (!listed) return std::nullopt;
    const std::size_t start = listed->header;
    const std::size_t end = listed->end;
    const std::size_t headerLength = name.size() + 2;
    if (headerAt(data, start) != headerLength || data.compare(start + 1, name.size(), name) != 0 ||
        end < start + headerLength)
        return std::nullopt;
    // The end the search would give: the next header, less the "#\n" in
    // front of it (a "#\n" at the end leaves the header behind it).
    const std::size_t next = data.compare(end, 2, "#\n") == 0 ? end + 2 : end;
    if (!sectionMayEndAt(data, next) || endInFrontOf(data, start + headerLength, next) != end)
        return std::nullopt;
    return Section{std::string(name), start + headerLength, end};
}

}  // namespace

std::optional<Section> findSection(std::string_view data, std::string_view name) {
    if (auto listed = sectionByContents(data, name)) return listed;
    // The name is searched without its '#': the tables of contents pad
    // their lines with '#', which would make every candidate start there.
    // The pair searched for is the name's first byte and the line end
    // behind it, which stand together rarely anywhere but in a header.
    std::string needle(name);
    needle += "\n\xE0";
    const PairNeedle byPair{needle, name.size()};
    for (std::size_t p = findBytesByPair(data, byPair, 1); p != std::string_view::npos;
         p = findBytesByPair(data, byPair, p + 1)) {
        if (data[p - 1] == '#' && headerAt(data, p - 1) == needle.size())
            return sectionFrom(data, p - 1, needle.size());
    }
    return std::nullopt;
}

std::optional<ListedSection> findListedSection(std::string_view data, std::string_view name) {
    auto listed = listedLine(data, name);
    if (!listed) return std::nullopt;
    // The name as the table gives it: the packed sections' names ("ND:0:...")
    // hold bytes that no header the search finds does.
    const std::size_t headerLength = name.size() + 2;
    if (listed->end < listed->header + headerLength || data[listed->header] != '#' ||
        data.compare(listed->header + 1, name.size(), name) != 0 ||
        data[listed->header + 1 + name.size()] != '\n')
        return std::nullopt;
    listed->begin = listed->header + headerLength;
    return listed;
}

namespace {

// The last '#' at or before `pos`, or npos. The block in front is searched
// forward with the library's fast search, one block at a time: a search
// backwards goes byte by byte, and the header lies some kilobytes back.
std::size_t lastHashAtOrBefore(std::string_view data, std::size_t pos) {
    constexpr std::size_t kBlock = 1024;
    std::size_t blockEnd = std::min(pos + 1, data.size());
    while (blockEnd > 0) {
        const std::size_t blockBegin = blockEnd > kBlock ? blockEnd - kBlock : 0;
        const std::string_view upToEnd = data.substr(0, blockEnd);
        std::size_t last = std::string_view::npos;
        for (std::size_t q = upToEnd.find('#', blockBegin); q != std::string_view::npos;
             q = upToEnd.find('#', q + 1))
            last = q;
        if (last != std::string_view::npos) return last;
        blockEnd = blockBegin;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<Section> sectionAround(std::string_view data, std::size_t pos) {
    if (pos >= data.size()) return std::nullopt;
    for (std::size_t p = lastHashAtOrBefore(data, pos); p != std::string_view::npos;
         p = p == 0 ? std::string_view::npos : lastHashAtOrBefore(data, p - 1)) {
        if (const std::size_t n = headerAt(data, p)) return sectionFrom(data, p, n);
    }
    return std::nullopt;
}

std::size_t nextSectionHeader(std::string_view data, std::size_t pos) {
    return firstHeaderFrom(data, pos);
}

bool hasEndMark(std::string_view data) {
    while (!data.empty() && (data.back() == '\n' || data.back() == '\r')) data.remove_suffix(1);
    constexpr std::string_view kMark = "#END_OF_UGC";
    return data.size() >= kMark.size() && data.substr(data.size() - kMark.size()) == kMark;
}

FirstLine readFirstLine(std::string_view data) {
    FirstLine out;
    const std::string_view prefix = "#UGC:2 ";
    if (data.substr(0, prefix.size()) != prefix) return out;
    const std::size_t lineEnd = std::min(data.find('\n'), std::min<std::size_t>(data.size(), 200));
    const std::string_view line = data.substr(prefix.size(), lineEnd - prefix.size());
    const std::size_t sp = line.find(' ');
    if (sp == std::string_view::npos || sp == 0) return out;
    int release = 0;
    std::size_t i = sp + 1;
    std::size_t digits = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 9) {
        release = release * 10 + (line[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0) return out;
    out.modelType = std::string(line.substr(0, sp));
    out.release = release;
    return out;
}

}  // namespace wurlo::typed
