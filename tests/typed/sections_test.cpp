#include "typed/sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/real_data.h"
#include "text/cp1252.h"
#include "text/utf8.h"

namespace wurlo::typed {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// A section header as the file has it: "#Name\n" and a declaration's E0.
std::string header(const std::string& name) {
    return "#" + name + "\n\xE0"s;
}

// Filler of `n` bytes with a '#' every 100 bytes that starts no header, as
// binary data and the padded tables of contents have them.
std::string fillerWithHashes(std::size_t n) {
    std::string out(n, 'x');
    for (std::size_t i = 0; i < n; i += 100) out[i] = '#';
    return out;
}

// The section that holds a byte is found however far back its header lies,
// past any number of '#' that start no header, and never one that begins
// after the byte.
TEST(SectionAround, FindsTheHeaderInFrontOfTheByte) {
    const std::string data = "#UGC:2 PART 1836\n" + fillerWithHashes(300) + header("First") +
                             fillerWithHashes(5000) + header("Second") + fillerWithHashes(2500) +
                             "#END_OF_UGC\n";
    const std::size_t first = data.find("#First");
    const std::size_t second = data.find("#Second");
    struct Row {
        const char* what;
        std::size_t pos;
        const char* section;  // nullptr: none
    } rows[] = {
        {"before the first section", 50, nullptr},
        {"on the first header's '#'", first, "First"},
        {"just after the first header", first + 8, "First"},
        {"more than a kilobyte after the header", first + 3000, "First"},
        {"the last byte before the next header", second - 1, "First"},
        {"on the second header's '#'", second, "Second"},
        {"two kilobytes into the second section", second + 2100, "Second"},
        {"the file's last byte", data.size() - 1, "Second"},
        {"past the end", data.size(), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto s = sectionAround(data, row.pos);
        if (!row.section) {
            EXPECT_FALSE(s.has_value());
            continue;
        }
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->name, row.section);
        // The stream starts right after "#Name\n".
        EXPECT_EQ(s->begin, data.find("#"s + row.section + "\n") + std::string(row.section).size() + 2);
    }
}

// A '#' on the very first byte can be a header too.
TEST(SectionAround, HeaderAtTheFileStart) {
    const std::string data = header("Only") + fillerWithHashes(2048);
    const auto s = sectionAround(data, data.size() - 1);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->name, "Only");
    EXPECT_EQ(s->begin, 6u);
}

// The rule of a header, byte by byte: '#', a letter, up to 64 bytes of
// letters, digits, '_' and '#' in all, the line end and E0.
bool headerStartsAt(const std::string& d, std::size_t p) {
    if (p + 1 >= d.size() || d[p] != '#' || !std::isalpha(static_cast<unsigned char>(d[p + 1]))) return false;
    std::size_t i = p + 1;
    while (i < d.size() && i - p <= 64 &&
           (std::isalnum(static_cast<unsigned char>(d[i])) || d[i] == '_' || d[i] == '#'))
        ++i;
    return i + 1 < d.size() && d[i] == '\n' && d[i + 1] == '\xE0';
}

// The next header is found as the rule finds it, from every place: among
// '#' that start none, names of every length up to and past the longest,
// headers inside the names of others, and line ends with E0 after no header.
TEST(NextSectionHeader, FindsWhatTheRuleFindsFromEveryPlace) {
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    auto pick = [&](std::string_view from) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return from[state % from.size()];
    };
    std::vector<std::string> datas = {"",
                                      "#",
                                      "#A\n\xE0"s,
                                      "##A\n\xE0"s,
                                      "#A#B\n\xE0"s,
                                      "x\n\xE0#A\n"s,
                                      "#" + std::string(64, 'N') + "\n\xE0",
                                      "#" + std::string(65, 'N') + "\n\xE0",
                                      "#" + std::string(63, 'N') + "#B\n\xE0"};
    for (int i = 0; i < 300; ++i) {
        std::string d;
        const std::size_t size = 1 + static_cast<std::size_t>(i) % 150;
        for (std::size_t k = 0; k < size; ++k) d += pick("##AAb_0 \n\n\xE0\xE0\xE3x"sv);
        datas.push_back(d);
    }
    for (const std::string& d : datas) {
        SCOPED_TRACE(::testing::PrintToString(d));
        std::size_t expected = std::string::npos;
        for (std::size_t from = d.size() + 1; from-- > 0;) {
            if (from < d.size() && headerStartsAt(d, from)) expected = from;
            ASSERT_EQ(nextSectionHeader(d, from), expected) << "from " << from;
        }
    }
}

// A model file of a later release: line 1 giving where the text header
// ends, the header, a line of its own, the table of contents in lines of
// 81 bytes and the sections it lists. The third section holds a '#' run
// ending in a line end and E0 that reads like a header.
struct ListedFile {
    std::string data;
    std::size_t tableAt = 0;         // where the table of contents begins
    std::size_t largeTextBegin = 0;  // the stream after "#LargeText\n"
    std::size_t largeTextEnd = 0;    // in front of the "#\n" before "#Notes"
    std::size_t fakeHeader = 0;      // the '#' of the run inside it
};

std::string paddedLine(std::string text) {
    text.resize(80, '#');
    return text + "\n";
}

std::string hex(std::size_t n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%zx", n);
    return buffer;
}

ListedFile listedFile() {
    const std::string largeText =
        "\xE0\x01"
        "count\0\x05\x23"
        "Fake\n\xE0\x01"
        "more\0\x07"s;
    const std::vector<std::pair<std::string, std::string>> sections = {
        {"BasicData",
         "\xE0\x01"
         "a\0\x01"s +
             fillerWithHashes(700)},
        {"LargeText", largeText + fillerWithHashes(300)},
        {"Notes",
         "\xE0\x01"
         "n\0\x02"s},
    };
    const std::string headerLines =
        paddedLine("#- VERS 0 0 \\") + paddedLine("#- HOST \\") + "#-END_OF_UGC_HEADER\n";
    std::string tail = "#Written by hand\n";
    const std::size_t tableInTail = tail.size();
    // Each section's place, counted from the end of the text header.
    const std::size_t tableSize = 81 * (sections.size() + 1);
    std::size_t at = tail.size() + tableSize;
    std::vector<std::size_t> places;
    std::string body;
    for (const auto& [name, stream] : sections) {
        places.push_back(at);
        const std::string section = "#" + name + "\n" + stream + "#\n";
        body += section;
        at += section.size();
    }
    tail += paddedLine("#UGC_TOC 2 " + std::to_string(sections.size()) + " 81 17");
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::size_t length = sections[i].first.size() + 2 + sections[i].second.size();
        tail += paddedLine(sections[i].first + " " + hex(places[i]) + " " + hex(length) + " " + hex(length) +
                           " 1869 9 -1 0000 0000");
    }
    tail += body + "#END_OF_UGC\n";
    // Line 1 holds its own length's worth of the header's end, which is fixed
    // once the line is: pad the number to eight digits like the files do.
    std::string line1 = "#UGC:2 PART 1869 1260 810 1 1 15 3500 2016510 00000000 \\\n";
    const std::size_t headerEnd = line1.size() + headerLines.size();
    const std::string number = hex(headerEnd);
    line1.replace(line1.find("00000000") + 8 - number.size(), number.size(), number);
    ListedFile f;
    f.data = line1 + headerLines + tail;
    f.tableAt = headerEnd + tableInTail;
    f.largeTextBegin = f.data.find("#LargeText\n") + 11;
    f.largeTextEnd = f.data.find("#\n#Notes\n");
    f.fakeHeader = f.data.find("#Fake\n");
    return f;
}

// The table of contents places a section without a search through the
// sections in front; it is taken where the bytes agree with it, and any
// table that does not fit the file leaves the search to decide. The search
// ends the section at the first run that reads like a header, the table at
// the section's true end, which tells the two answers apart. Where the two
// differ the table is right: it is the file's own account of its sections.
TEST(FindSection, TakesTheTableOfContentsWhereTheBytesAgree) {
    const ListedFile f = listedFile();
    const std::size_t lineOfLargeText = f.data.find("\nLargeText ", f.tableAt) + 1;
    auto edited = [&](std::size_t at, std::size_t count, const std::string& with) {
        std::string d = f.data;
        d.replace(at, count, with);
        return d;
    };
    // The LargeText line's offset and length, given anew in as many digits.
    const std::size_t offsetAt = f.data.find(' ', lineOfLargeText) + 1;
    const std::size_t lengthAt = f.data.find(' ', offsetAt) + 1;
    auto withField = [&](std::size_t at, long change) {
        const std::size_t digits = f.data.find(' ', at) - at;  // the fields end in a blank
        const std::size_t value = std::stoul(f.data.substr(at, digits), nullptr, 16);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%0*zx", static_cast<int>(digits),
                      static_cast<std::size_t>(static_cast<long>(value) + change));
        return edited(at, digits, buffer);
    };
    struct Row {
        const char* what;
        std::string data;
        bool byTable;  // false: the search's answer
    } rows[] = {
        {"the table agrees", f.data, true},
        // The search would take the first header of the name, which the
        // table shows to lie in the section in front.
        {"a stray header of the name in front",
         edited(f.data.find("#BasicData\n") + 50, 18, "#LargeText\n\xE0\x01z\0\x01\x02\x03"s), true},
        {"the offset one byte late", withField(offsetAt, 1), false},
        {"the offset one byte early", withField(offsetAt, -1), false},
        {"the length one byte short", withField(lengthAt, -1), false},
        {"the length one byte long", withField(lengthAt, 1), false},
        {"a length past the file's end", withField(lengthAt, 0x1000), false},
        {"line 1's number not the header's end", withField(f.data.find(" \\\n") - 8, 1), false},
        {"the section not listed", edited(lineOfLargeText, 1, "X"), false},
        {"more lines announced than there are, none of them the section's",
         edited(lineOfLargeText, 1, "X").replace(f.tableAt + 11, 1, "9"), false},
        {"lines of another length", edited(f.tableAt + 13, 2, "80"), false},
        {"an offset of twenty digits", edited(offsetAt, 0, std::string(17, '0')), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto s = findSection(row.data, "LargeText");
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->name, "LargeText");
        const std::size_t shift =
            row.data.size() - f.data.size();  // edits that insert come before the sections
        EXPECT_EQ(s->begin, f.largeTextBegin + shift);
        EXPECT_EQ(s->end, row.byTable ? f.largeTextEnd + shift : f.fakeHeader + shift);
    }
    // Cut short anywhere, the file gives what the search finds in what is
    // left, and no read past its end.
    for (std::size_t size = 0; size < f.largeTextEnd + 3; size += 7) {
        const std::string cut = f.data.substr(0, size);
        const auto s = findSection(cut, "LargeText");
        if (size < f.largeTextBegin + 1) {
            EXPECT_FALSE(s.has_value()) << size;
        } else {
            ASSERT_TRUE(s.has_value()) << size;
            const bool fakeWhole = cut.size() >= f.fakeHeader + "#Fake\n\xE0"s.size();
            EXPECT_EQ(s->end, fakeWhole ? f.fakeHeader : cut.size()) << size;
        }
    }
}

// A file whose sections are listed in two tables, the second reached by
// the first one's NEXT_TOC_ENTRY: a tagged section in the first, then in
// the second a picture whose header no declaration follows, as the later
// releases write them; the second table follows the last section's bytes
// without a line end.
struct ChainedFile {
    std::string data;
    std::size_t secondTable = 0;
    std::size_t pictureHeader = 0;
    std::string picture;
};

ChainedFile chainedFile() {
    const std::string headerLines = paddedLine("#- VERS 0 0 \\") + "#-END_OF_UGC_HEADER\n";
    std::string line1 = "#UGC:2 PART 1836 1160 800 1 1 15 3400 2015480 00000000 \\\n";
    const std::size_t base = line1.size() + headerLines.size();
    const std::string number = hex(base);
    line1.replace(line1.find("00000000") + 8 - number.size(), number.size(), number);

    ChainedFile f;
    f.picture = "\xFF\xD8\xFF\xE0 picture bytes #Fake\n\xE0 \xFF\xD9"s;
    const std::string basicText = "#BasicText\n\xE0\x01n\0\x02"s + fillerWithHashes(200);
    const std::string picture = "#THMB_IMG_MAIN\n" + f.picture;
    std::string tail = "#Written by hand\n";
    const std::size_t firstTable = tail.size();
    const std::size_t basicAt = firstTable + 81 * 3;
    const std::size_t secondAt = basicAt + basicText.size();
    const std::size_t pictureAt = secondAt + 81 * 2;
    tail += paddedLine("#UGC_TOC 2 2 81 17");
    tail += paddedLine("BasicText " + hex(basicAt) + " " + hex(basicText.size()) + " " +
                       hex(basicText.size() - 11) + " 1836 9 -1 0000 0000");
    tail += paddedLine("NEXT_TOC_ENTRY " + hex(secondAt) + " a2 0 1836 1 -1 0000 0000");
    tail += basicText;
    tail += paddedLine("#UGC_TOC 2 1 81 17");
    tail += paddedLine("THMB_IMG_MAIN " + hex(pictureAt) + " " + hex(picture.size()) + " " +
                       hex(f.picture.size()) + " 1836 11 -1 0000 0000");
    tail += picture + "#\n#END_OF_UGC\n";
    f.data = line1 + headerLines + tail;
    f.secondTable = base + secondAt;
    f.pictureHeader = base + pictureAt;
    return f;
}

// The picture is found through the second table, its bytes exactly; a
// chain that turns back, points past the file or to no table ends the
// search, and a name in no table is not found.
TEST(FindListedSection, FollowsTheChainOfTablesAndTakesHeadersWithoutADeclaration) {
    const ChainedFile f = chainedFile();
    ASSERT_EQ(f.data.compare(f.secondTable, 9, "#UGC_TOC "), 0);
    ASSERT_EQ(f.data.compare(f.pictureHeader, 15, "#THMB_IMG_MAIN\n"), 0);
    const auto picture = findListedSection(f.data, "THMB_IMG_MAIN");
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->header, f.pictureHeader);
    EXPECT_EQ(f.data.substr(picture->begin, picture->end - picture->begin), f.picture);
    EXPECT_EQ(picture->kind, "11");
    EXPECT_EQ(picture->dataLength, f.picture.size());
    // No search finds a header that no declaration follows.
    EXPECT_FALSE(findSection(f.data, "THMB_IMG_MAIN").has_value());
    // The tagged section ends where the table says, not at the next
    // header with a declaration (inside the picture).
    const auto basic = findSection(f.data, "BasicText");
    ASSERT_TRUE(basic.has_value());
    EXPECT_EQ(basic->end, f.secondTable);

    const std::size_t nextLine = f.data.find("NEXT_TOC_ENTRY ");
    const std::size_t nextOffset = nextLine + 15;
    const std::size_t digits = f.data.find(' ', nextOffset) - nextOffset;
    auto withNext = [&](std::size_t offset) {
        std::string d = f.data;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%0*zx", static_cast<int>(digits), offset);
        d.replace(nextOffset, digits, buffer);
        return d;
    };
    const std::size_t base = f.data.find("#-END_OF_UGC_HEADER\n") + 20;
    const std::size_t firstTable = f.data.find("#UGC_TOC ");
    struct Row {
        const char* what;
        std::string data;
    } rows[] = {
        {"back to the first table", withNext(firstTable - base)},
        {"to the table itself", withNext(f.data.find("#UGC_TOC ") - base)},
        {"past the file's end", withNext(f.data.size())},
        {"to bytes that are no table", withNext(f.secondTable - base + 3)},
        {"the second table's lines cut short", f.data.substr(0, f.secondTable + 100)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(findListedSection(row.data, "THMB_IMG_MAIN").has_value());
        EXPECT_TRUE(findListedSection(row.data, "BasicText").has_value());
    }
    EXPECT_FALSE(findListedSection(f.data, "Missing").has_value());
    // Cut short anywhere, nothing is read past the end and no section is
    // found that does not lie wholly in what is left.
    for (std::size_t size = 0; size <= f.data.size(); ++size) {
        const std::string cut = f.data.substr(0, size);
        const auto s = findListedSection(cut, "THMB_IMG_MAIN");
        if (s) {
            EXPECT_LE(s->end, cut.size());
        }
    }
}

// On every real file, the table of contents gives the same section as the
// search through the sections: the answer is the same with the section's
// line of the table spoilt.
TEST(FindSection, TheTableOfContentsAgreesWithTheSearchOnRealFiles) {
    WURLO_REQUIRE_REALDATA();
    for (const auto& path : test::realModelFiles()) {
        SCOPED_TRACE(path.filename().string());
        std::ifstream in(path, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::string name : {"LargeText", "DEPDB_DATA", "FullMData"}) {
            SCOPED_TRACE(name);
            std::string spoilt = data;
            const std::size_t table = spoilt.find("\n#UGC_TOC ");
            const std::size_t line =
                table == std::string::npos ? table : spoilt.find("\n" + name + " ", table);
            if (line != std::string::npos) spoilt[line + 1] = '~';
            const auto listed = findSection(data, name);
            const auto searched = findSection(spoilt, name);
            ASSERT_EQ(listed.has_value(), searched.has_value());
            if (!listed) continue;
            EXPECT_EQ(listed->begin, searched->begin);
            EXPECT_EQ(listed->end, searched->end);
        }
    }
}

// Stored text is kept where it is valid UTF-8 and read as Windows-1252
// otherwise; the check that decides must agree with the full decode at the
// edges of each character's form, behind ASCII runs of every length (the
// runs are passed a word at a time) and where the text ends mid-character.
TEST(StoredText, KeptWhereValidUtf8ElseReadAsWindows1252) {
    const std::string characters[] = {
        "\xC3\xA4"s,          // ä
        "\xC2\x80"s,          // lowest two-byte
        "\xC1\xBF"s,          // overlong two-byte
        "\xDF\xBF"s,          // highest two-byte
        "\xE0\xA0\x80"s,      // lowest three-byte
        "\xE0\x9F\xBF"s,      // overlong three-byte
        "\xED\x9F\xBF"s,      // last before the surrogates
        "\xED\xA0\x80"s,      // surrogate
        "\xEF\xBF\xBF"s,      // highest three-byte
        "\xE4\xB8\xAD"s,      // a CJK character
        "\xF0\x9F\x98\x80"s,  // four-byte
        "\xF4\x90\x80\x80"s,  // beyond Unicode
        "\xE4\xB8"s,          // cut short
        "\xC3"s,              // lead alone
        "\xC3\x41"s,          // lead before ASCII
        "\x80"s,              // continuation alone
        "\xFF"s,              // never in UTF-8
        "\xE4\x41\xAD"s,      // ASCII inside a character
    };
    for (const std::string& c : characters) {
        for (std::size_t run = 0; run <= 17; ++run) {
            for (const bool trailing : {false, true}) {
                std::string text = std::string(run, 'a') + c;
                if (trailing) text += "bcdefghij";
                const std::string expected = isValidUtf8(text) ? text : cp1252ToUtf8(text);
                SCOPED_TRACE(testing::PrintToString(text));
                EXPECT_EQ(storedTextToUtf8(text), expected);
            }
        }
    }
    EXPECT_EQ(storedTextToUtf8(""), "");
    EXPECT_EQ(storedTextToUtf8("plain ASCII text of some length"), "plain ASCII text of some length");
}

}  // namespace
}  // namespace wurlo::typed
