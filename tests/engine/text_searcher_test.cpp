// The searcher's answer against the standard library's find, on buffers made
// to trouble its skip table: few distinct bytes, so texts and buffers repeat
// themselves, and bytes whose pairs share a table bucket.

#include "engine/text_searcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace wurlo {
namespace {

std::string randomBytes(std::mt19937& rng, std::size_t length, std::string_view alphabet) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string out(length, '\0');
    for (char& c : out) c = alphabet[pick(rng)];
    return out;
}

int64_t expected(std::string_view haystack, std::string_view text, int64_t from) {
    const auto at = haystack.find(text, static_cast<std::size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<int64_t>(at);
}

TEST(TextSearcher, FindsWhatFindFindsForEveryLengthAndAlphabet) {
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    struct Alphabet {
        const char* what;
        std::string bytes;
    };
    // 0x00 0x10 and 0x01 0x00 fall into one bucket of the pair table, as do
    // many other pairs of these four bytes.
    const std::vector<Alphabet> alphabets = {
        {"two letters", "ab"},
        {"colliding pairs", std::string("\x00\x01\x10\x11", 4)},
        {"blank runs", "  x"},
        {"every byte", everyByte},
    };
    const std::size_t lengths[] = {1, 3, 4, 5, 7, 16, 41, 100, 255, 256, 257, 300, 1000};
    std::mt19937 rng(20261222);
    for (const Alphabet& alphabet : alphabets) {
        for (const std::size_t length : lengths) {
            for (int round = 0; round < 40; ++round) {
                const std::string haystack = randomBytes(rng, 200 + rng() % 6000, alphabet.bytes);
                // Half the texts are cut from the buffer, so that they occur.
                std::string text;
                if (round % 2 == 0 && haystack.size() >= length) {
                    text = haystack.substr(rng() % (haystack.size() - length + 1), length);
                } else {
                    text = randomBytes(rng, length, alphabet.bytes);
                }
                const TextSearcher searcher(text);
                for (const int64_t from :
                     {int64_t{-3}, int64_t{0}, static_cast<int64_t>(rng() % haystack.size()),
                      static_cast<int64_t>(haystack.size()) - static_cast<int64_t>(length),
                      static_cast<int64_t>(haystack.size())}) {
                    ASSERT_EQ(searcher.find(haystack, from),
                              expected(haystack, text, std::max<int64_t>(from, 0)))
                        << alphabet.what << ", text length " << length << ", buffer length "
                        << haystack.size() << ", from " << from;
                }
            }
        }
    }
}

// Texts of one repeated byte, or nearly so, against buffers that match them
// almost everywhere: a search that compares each start anew takes the square
// of the text's length here (hours for these sizes); the two-way search
// takes a moment.
TEST(TextSearcher, LongRepetitiveTextsAreFoundInLinearTime) {
    constexpr std::size_t kLength = 131071;
    struct Row {
        const char* what;
        std::string text;
        std::string haystack;
        int64_t at;
    };
    const std::string run(kLength, 'a');
    std::string almost;
    for (int i = 0; i < 8; ++i) almost += std::string(kLength - 1, 'a') + 'b';
    std::string periodicText;
    while (periodicText.size() < kLength) periodicText += "ab";
    std::string periodicHaystack;
    for (int i = 0; i < 8; ++i) periodicHaystack += periodicText.substr(0, kLength - 1) + "c";
    const Row rows[] = {
        {"one byte, found at the end", run, almost + run, static_cast<int64_t>(almost.size())},
        {"one byte, absent", run, almost, -1},
        {"a period of two, found at the end", periodicText, periodicHaystack + periodicText,
         static_cast<int64_t>(periodicHaystack.size())},
        {"a period of two, absent", periodicText, periodicHaystack, -1},
        {"one byte different at the start", "b" + run.substr(1), run + run + "b" + run.substr(1),
         static_cast<int64_t>(2 * kLength)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(TextSearcher(row.text).find(row.haystack, 0), row.at);
    }
}

TEST(TextSearcher, EdgesOfTheBuffer) {
    const TextSearcher searcher("BENENNUNG");
    EXPECT_EQ(searcher.find("BENENNUNG", 0), 0);
    EXPECT_EQ(searcher.find("xBENENNUNG", 0), 1);
    EXPECT_EQ(searcher.find("xBENENNUNG", 2), -1);
    EXPECT_EQ(searcher.find("BENENNUN", 0), -1);
    EXPECT_EQ(searcher.find("", 0), -1);
    EXPECT_EQ(searcher.find("BENENNUNGBENENNUNG", 1), 9);
    EXPECT_EQ(TextSearcher("").find("abc", 0), -1);
}

}  // namespace
}  // namespace wurlo
