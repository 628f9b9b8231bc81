// The in-memory search against the block-wise reference, on generated files
// with the text placed around every block boundary seen from the start
// position, for text lengths 1 to 40 and a few texts longer than a block.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/search_file_for_text.h"
#include "tests/reference/block_search_reference.h"
#include "tests/support/temp_dir.h"

namespace wurlo {
namespace {

constexpr int64_t kBlock = 4096;

struct Generator {
    std::mt19937 rng{20240611u};

    // Mostly a two-letter alphabet, so that partial and self-overlapping
    // matches abound; sometimes arbitrary bytes.
    std::string text(int64_t length, bool binary) {
        std::string s;
        std::uniform_int_distribution<int> any(0, 255);
        std::uniform_int_distribution<int> ab(0, 1);
        for (int64_t i = 0; i < length; ++i)
            s += binary ? static_cast<char>(any(rng)) : static_cast<char>('a' + ab(rng));
        return s;
    }

    // Filler either from the text's own alphabet (accidental occurrences
    // happen) or from bytes the text never holds.
    std::string filler(int64_t length, bool sameAlphabet) {
        std::string s;
        std::uniform_int_distribution<int> abc(0, 2);
        std::uniform_int_distribution<int> other(0, 9);
        for (int64_t i = 0; i < length; ++i)
            s += sameAlphabet ? static_cast<char>('a' + abc(rng)) : static_cast<char>('0' + other(rng));
        return s;
    }
};

class SearchDifferential : public ::testing::Test {
protected:
    test::TempDir dir;
    Generator gen;
    int64_t compared = 0;

    void compareAll(const std::string& bytes, const std::string& text, const std::vector<int64_t>& starts) {
        const std::string file = dir.file("model.prt.1");
        test::writeBytes(file, bytes);
        for (const int64_t start : starts) {
            const int64_t expected = reference::blockSearchFile(file, text, start);
            ASSERT_EQ(searchBytes(bytes, text, start), expected)
                << "text length " << text.size() << ", file length " << bytes.size() << ", start " << start;
            ASSERT_EQ(searchFileBytes(file, text, start), expected) << "start " << start;
            ++compared;
        }
    }

    static std::vector<int64_t> startsAround(int64_t s0, int64_t at, int64_t size) {
        return {s0,       0,    1,        -1,          -4096,       s0 + 1,
                s0 - 1,   at,   at + 1,   at + 2,      at - kBlock, at - kBlock + 1,
                size - 1, size, size + 1, size + 5000, INT64_MAX,   INT64_MIN};
    }
};

TEST_F(SearchDifferential, OneOccurrenceAroundEveryBlockBoundary) {
    for (int64_t len = 1; len <= 40; ++len) {
        const bool binary = len % 3 == 0;
        const std::string text = gen.text(len, binary);
        for (const int64_t s0 : {int64_t{1}, int64_t{100}, kBlock + 37}) {
            for (int64_t k = 0; k <= 2; ++k) {
                const int64_t boundary = (s0 - 1) + k * kBlock;  // 0-based first byte of block k+1
                for (const int64_t d :
                     {-len - 2, -len, -len + 1, -len / 2, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{7}}) {
                    const int64_t size = s0 + 3 * kBlock + 100;
                    std::string bytes = gen.filler(size, len % 2 == 0);
                    const int64_t at = boundary + d;
                    if (at < 0 || at + len > size) continue;
                    bytes.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(len), text);
                    compareAll(bytes, text, startsAround(s0, at, size));
                }
            }
        }
    }
    EXPECT_GT(compared, 0);
}

TEST_F(SearchDifferential, ZeroResultAndRepeatedOccurrences) {
    for (int64_t len = 1; len <= 40; ++len) {
        const std::string text = gen.text(len, false);
        const int64_t size = 3 * kBlock + 50;
        // The text begins exactly at position len, so the first block gives 0;
        // then a second occurrence inside the first block (skipped), in the
        // carried tail, across the boundary, in a later block, or none.
        for (const int64_t second : {int64_t{-1}, int64_t{2 * len + 3}, kBlock - len, kBlock - len / 2 - 1,
                                     kBlock + 9, 2 * kBlock + 1}) {
            std::string bytes = gen.filler(size, false);
            bytes.replace(static_cast<std::size_t>(len - 1), static_cast<std::size_t>(len), text);
            if (second >= len && second + len <= size)
                bytes.replace(static_cast<std::size_t>(second), static_cast<std::size_t>(len), text);
            compareAll(bytes, text, {0, 1, -7, 2, len, len + 1, kBlock, size});
        }
        // Three occurrences in a row and back to back.
        std::string bytes = gen.filler(size, true);
        for (const int64_t at : {int64_t{10}, 10 + len, 10 + 2 * len, kBlock - 3, kBlock + 700})
            if (at + len <= size)
                bytes.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(len), text);
        compareAll(bytes, text, {1, 11, 12, 11 + len, kBlock - 2, kBlock + 1});
    }
}

TEST_F(SearchDifferential, ShortFilesAndTextsLongerThanTheFile) {
    for (const int64_t size : {0, 1, 3, 39, 40, 41, 4095, 4096, 4097}) {
        for (const int64_t len : {1, 2, 5, 40}) {
            const std::string text = gen.text(len, false);
            std::string bytes = gen.filler(size, true);
            if (len <= size)
                bytes.replace(static_cast<std::size_t>(size - len), static_cast<std::size_t>(len), text);
            compareAll(bytes, text, {0, 1, 2, size - len, size - len + 1, size, size + 1});
        }
    }
}

TEST_F(SearchDifferential, TextsLongerThanABlock) {
    // The carried tail is then the whole window for a while, so windows
    // grow from the start position and the result is no true position.
    for (const int64_t len : {kBlock - 1, kBlock, kBlock + 1, int64_t{5000}, int64_t{9000}}) {
        const std::string text = gen.text(len, false);
        for (const int64_t at : {int64_t{0}, len - 1, int64_t{300}, kBlock - 5, 2 * kBlock + 11}) {
            const int64_t size = at + len + 3 * kBlock;
            std::string bytes = gen.filler(size, false);
            bytes.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(len), text);
            compareAll(bytes, text, {0, 1, 2, at, at + 1, at + 2, 2 * len - kBlock - 1, size});
        }
    }
}

}  // namespace
}  // namespace wurlo
