#include "typed/sections.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cp1252.h"
#include "engine/utf8.h"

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
