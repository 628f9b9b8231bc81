#include "typed/byte_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wurlo::typed {
namespace {

using namespace std::string_literals;

// Every place std::string_view::find gives for the needle, from `from` on.
std::vector<std::size_t> placesByFind(std::string_view data, std::string_view needle, std::size_t from) {
    std::vector<std::size_t> out;
    for (std::size_t p = data.find(needle, from); p != std::string_view::npos; p = data.find(needle, p + 1))
        out.push_back(p);
    return out;
}

// The edges where a hand-made search goes wrong: a match at the first or
// the last possible place, a needle cut off by the end, overlapping
// matches, NUL and high bytes, a start at or past the end.
TEST(FindBytes, GivesWhatTheLibrarySearchGives) {
    struct Row {
        const char* what;
        std::string data;
        std::string needle;
        std::size_t from;
    } rows[] = {
        {"at the start", "members\0rest"s, "members\0"s, 0},
        {"at the very end", "xxmembers\0"s, "members\0"s, 0},
        {"cut off by the end", "xxmembers"s, "members\0"s, 0},
        {"first byte only, many times", "mmmmmmmm"s, "members\0"s, 0},
        {"overlapping", "aaaaa", "aa", 0},
        {"from inside a match", "xxLargeText\n\xE0"s, "LargeText\n\xE0"s, 3},
        {"from exactly at a match", "xxLargeText\n\xE0"s, "LargeText\n\xE0"s, 2},
        {"from at the end", "abc", "c", 3},
        {"from past the end", "abc", "c", 7},
        {"needle longer than the data", "ab", "abc", 0},
        {"high bytes and NUL", "\xE0\x00\xE0\x00model_ptr\0\xE3"s, "\xE0\x00model_ptr\0"s, 1},
        {"empty data", "", "a", 0},
        {"anchor byte before the first match", "J\n#P_OBJECTxx\n#P_OBJECT"s, "\n#P_OBJECT"s, 0},
        {"anchor byte right at the end", "xx\n#P_OBJ"s, "\n#P_OBJECT"s, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::vector<std::size_t> expected = placesByFind(r.data, r.needle, r.from);
        std::vector<std::size_t> got;
        for (std::size_t p = findBytes(r.data, r.needle, r.from); p != std::string_view::npos;
             p = findBytes(r.data, r.needle, p + 1))
            got.push_back(p);
        EXPECT_EQ(got, expected);
        // Looking at the first byte and any other finds the same places.
        for (std::size_t second = 0; second <= r.needle.size(); ++second) {
            SCOPED_TRACE("second " + std::to_string(second));
            const PairNeedle byPair{r.needle, second};
            std::vector<std::size_t> byPairs;
            for (std::size_t p = findBytesByPair(r.data, byPair, r.from); p != std::string_view::npos;
                 p = findBytesByPair(r.data, byPair, p + 1))
                byPairs.push_back(p);
            EXPECT_EQ(byPairs, expected);
            EXPECT_EQ(findAllBytes(r.data, {byPair}, r.from)[0], expected);
        }
    }
}

// One pass for several needles finds each one's places as its own search
// would, whether the needles share their first byte or not, also where one
// needle is the start of another.
TEST(FindAllBytes, FindsEachNeedleAsItsOwnSearchWould) {
    std::string data;
    for (int i = 0; i < 200; ++i) {
        data += i % 3 == 0 ? "model_ptr\0"s : i % 3 == 1 ? "members\0"s : "mmember_"s;
        data += static_cast<char>(i);
    }
    const std::vector<std::vector<std::string>> needleSets = {
        {"model_ptr\0"s, "members\0"s},
        {"mem", "members\0"s, "m"},
        {"members\0"s, "\0r"s},
    };
    for (const auto& set : needleSets) {
        // Each needle looked for by its first and last byte, or (the one
        // byte long) by its first alone.
        std::vector<PairNeedle> needles;
        for (const std::string& n : set) needles.push_back({n, n.size() - 1});
        for (const std::size_t from : {std::size_t{0}, std::size_t{2}, std::size_t{301}, data.size()}) {
            const auto all = findAllBytes(data, needles, from);
            ASSERT_EQ(all.size(), needles.size());
            for (std::size_t i = 0; i < needles.size(); ++i) {
                SCOPED_TRACE(set[i] + " from " + std::to_string(from));
                EXPECT_EQ(all[i], placesByFind(data, set[i], from));
            }
        }
    }
}

// The pair search looks at many places at once: matches on either side of
// the edges of its blocks, pairs that stand without the rest of the needle,
// and matches in the last bytes, which it looks at one by one, must all be
// found as the library search finds them, whatever the start.
TEST(FindBytesByPair, FindsWhatTheLibrarySearchFindsAcrossItsBlocks) {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto nextByte = [&]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<char>("ab\0\xE0m"[state % 5]);
    };
    const std::vector<std::string> needles = {"ab\0"s, "a\0b"s, "m\xE0\0a"s, "mm"s, "ba\xE0\0\0b"s};
    for (int round = 0; round < 40; ++round) {
        std::string data;
        const std::size_t size = 1 + static_cast<std::size_t>(round) * 7;
        for (std::size_t i = 0; i < size; ++i) data += nextByte();
        SCOPED_TRACE("size " + std::to_string(size));
        for (const std::string& n : needles) {
            for (std::size_t second = 1; second < n.size(); ++second) {
                for (std::size_t from = 0; from <= data.size() + 1; from += 5) {
                    const std::size_t expected = std::string_view(data).find(n, from);
                    ASSERT_EQ(findBytesByPair(data, {n, second}, from), expected) << "from " << from;
                    // The search without the processor's wide compares, which
                    // machines without them use.
                    const PairNeedle byPair{n, second};
                    const std::size_t plain =
                        from > data.size()
                            ? std::string_view::npos
                            : pairsearch::scanScalar(data, &byPair, 1, from,
                                                     [](std::size_t, std::size_t) { return true; });
                    ASSERT_EQ(plain, expected) << "from " << from;
                }
            }
        }
        const std::vector<PairNeedle> pair = {{needles[0], 2}, {needles[2], 1}, {needles[3], 1}};
        const auto all = findAllBytes(data, pair, 0);
        for (std::size_t i = 0; i < pair.size(); ++i) EXPECT_EQ(all[i], placesByFind(data, pair[i].bytes, 0));
        // Without the wide compares, for needles that share their first byte
        // and needles that do not.
        for (const std::vector<PairNeedle>& set :
             {pair, std::vector<PairNeedle>(pair.begin() + 1, pair.end())}) {
            std::vector<std::vector<std::size_t>> plain(set.size());
            pairsearch::scanScalar(data, set.data(), set.size(), 0, [&](std::size_t place, std::size_t i) {
                plain[i].push_back(place);
                return false;
            });
            for (std::size_t i = 0; i < set.size(); ++i)
                EXPECT_EQ(plain[i], placesByFind(data, set[i].bytes, 0));
        }
    }
}

}  // namespace
}  // namespace wurlo::typed
