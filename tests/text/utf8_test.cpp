#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace wurlo {
namespace {

using namespace std::string_view_literals;

// The window, the reports, the JSON and CSV writers and the settings store
// all walk text with this one decoder, so each malformed form that one of
// them once let through stands here beside the well-formed sequences.
TEST(Utf8, SequenceLengthAtAPosition) {
    struct Row {
        const char* name;
        std::string_view text;
        std::size_t at;
        std::size_t expected;
    };
    const Row rows[] = {
        {"ascii", "a"sv, 0, 1},
        {"nul byte", "\0"sv, 0, 1},
        {"two bytes", "\xC3\xA4"sv, 0, 2},
        {"three bytes", "\xE2\x82\xAC"sv, 0, 3},
        {"four bytes", "\xF0\x9F\x98\x80"sv, 0, 4},
        {"highest code point", "\xF4\x8F\xBF\xBF"sv, 0, 4},
        {"after other text", "ab\xC3\xA4"sv, 2, 2},
        {"continuation byte as lead", "\x80"sv, 0, 0},
        {"lead byte of no sequence", "\xF8\x80\x80\x80\x80"sv, 0, 0},
        {"cut by the end of the text", "\xE2\x82"sv, 0, 0},
        {"cut by a plain character", "\xE2\x82x"sv, 0, 0},
        {"overlong slash", "\xC0\xAF"sv, 0, 0},
        {"overlong three bytes", "\xE0\x80\xAF"sv, 0, 0},
        {"surrogate", "\xED\xA0\x80"sv, 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"sv, 0, 0},
        {"Windows-1252 umlaut", "\xE4"sv, 0, 0},
        {"past the end", "a"sv, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(validUtf8SequenceAt(row.text, row.at), row.expected);
        const std::string_view rest = row.text.substr(std::min(row.at, row.text.size()));
        // Every row is one sequence from `at` on, so the rest is UTF-8
        // exactly when the sequence is.
        if (!rest.empty()) {
            EXPECT_EQ(isValidUtf8(rest), row.expected == rest.size());
        }
    }
}

TEST(Utf8, DecodingLeavesThePositionOnAFailure) {
    std::size_t i = 1;
    EXPECT_EQ(decodeUtf8At("a\xE2\x82\xAC"sv, i), U'\u20AC');
    EXPECT_EQ(i, 4U);
    i = 1;
    EXPECT_FALSE(decodeUtf8At("a\xE2\x82"sv, i).has_value());
    EXPECT_EQ(i, 1U);
}

TEST(Utf8, WholeTexts) {
    EXPECT_TRUE(isValidUtf8(""sv));
    EXPECT_TRUE(isValidUtf8("BENENNUNG ÄÖÜ € 精"sv));
    EXPECT_FALSE(isValidUtf8("BENENNUNG \xC4"sv));  // a Windows-1252 name
}

}  // namespace
}  // namespace wurlo
