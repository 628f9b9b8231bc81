#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "index/index_query.h"

namespace wurlo::index {
namespace {

TEST(ValueCondition, SplitsAtTheFirstSign) {
    const auto eq = parseValueCondition("MATERIAL=St 37=2");
    ASSERT_TRUE(eq);
    EXPECT_EQ(eq->name, "MATERIAL");
    EXPECT_FALSE(eq->contains);
    EXPECT_EQ(eq->value, "St 37=2");
    const auto contains = parseValueCondition("BENENNUNG~welle");
    ASSERT_TRUE(contains);
    EXPECT_TRUE(contains->contains);
    EXPECT_EQ(contains->value, "welle");
    const auto empty = parseValueCondition("BENENNUNG=");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->value, "");
    EXPECT_FALSE(parseValueCondition("=x"));
    EXPECT_FALSE(parseValueCondition("BENENNUNG"));
}

TEST(Moment, UtcFormsGiveTheirSecondsAndBadOnesNothing) {
    const struct {
        const char* text;
        int64_t seconds;  // -1: refused
    } cases[] = {
        {"1970-01-01Z", 0},
        {"2026-12-22T10:05Z", 1797933900},
        {"2026-12-22 10:05:07Z", 1797933907},
        {"2000-02-29T00:00:00Z", 951782400},
        {"2026-13-01Z", -1},
        {"2026-12-22T25:00Z", -1},
        {"2026-12-22T10Z", -1},
        {"yesterday", -1},
        {"2026-12-22T10:05:07+01", -1},
        {"2026-02-29Z", -1},
        {"2026-04-31Z", -1},
        {"2026-1-1Z", -1},
        {"0000-01-01Z", -1},
        {"10000-01-01Z", -1},
        {"2026-12-22T10:05:61Z", -1},
        {"2026-12-22T10:05:07ZZ", -1},
    };
    for (const auto& c : cases) {
        const auto ns = parseMoment(c.text);
        if (c.seconds < 0) {
            EXPECT_FALSE(ns) << c.text;
        } else {
            ASSERT_TRUE(ns) << c.text;
            EXPECT_EQ(*ns, c.seconds * 1'000'000'000) << c.text;
        }
    }
}

TEST(Moment, MomentsBeyondTheStoredRangeAreHeldAtItsEnds) {
    constexpr int64_t kLatest = std::numeric_limits<int64_t>::max();
    constexpr int64_t kEarliest = std::numeric_limits<int64_t>::min();
    const struct {
        const char* text;
        int64_t ns;
    } cases[] = {
        {"2262-04-11T23:47:16Z", int64_t{9223372036} * 1'000'000'000},
        {"2262-04-11T23:47:17Z", kLatest},
        {"2262-04-12Z", kLatest},
        {"3000-01-01Z", kLatest},
        {"9999-12-31T23:59:59Z", kLatest},
        {"1677-09-21T00:12:44Z", int64_t{-9223372036} * 1'000'000'000},
        {"1677-09-21T00:12:43Z", kEarliest},
        {"0001-01-01Z", kEarliest},
    };
    for (const auto& c : cases) {
        const auto ns = parseMoment(c.text);
        ASSERT_TRUE(ns) << c.text;
        EXPECT_EQ(*ns, c.ns) << c.text;
    }
    // A day beyond the end, so that it is beyond it in every zone.
    for (const char* local : {"2262-04-13", "3000-01-01", "9999-12-31 23:59"}) {
        const auto ns = parseMoment(local);
        ASSERT_TRUE(ns) << local;
        EXPECT_EQ(*ns, kLatest) << local;
    }
    for (const char* local : {"1677-09-20", "1601-01-01", "0001-01-01"}) {
        const auto ns = parseMoment(local);
        ASSERT_TRUE(ns) << local;
        EXPECT_EQ(*ns, kEarliest) << local;
    }
}

// Local moments within the stored range but outside the years the C
// library's own conversion takes on some systems (on Windows 1970 to 3000).
TEST(Moment, LocalMomentsOfEveryStoredYearAreTaken) {
    constexpr int64_t kDayNs = int64_t{86400} * 1'000'000'000;
    for (const std::string text : {"1678-01-01T12:00", "1800-06-01", "1969-12-31T23:00", "2100-03-01T02:30",
                                   "3001-01-01", "2262-04-10T12:00"}) {
        const auto local = parseMoment(text);
        const auto utc = parseMoment(text + "Z");
        ASSERT_TRUE(local) << text;
        ASSERT_TRUE(utc) << text;
        EXPECT_LE(std::abs(*local - *utc), kDayNs) << text;
    }
}

TEST(Moment, WithoutZoneItIsLocalTime) {
    const auto ns = parseMoment("2026-06-01T12:00");
    ASSERT_TRUE(ns);
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 5;
    local.tm_mday = 1;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    EXPECT_EQ(*ns, static_cast<int64_t>(std::mktime(&local)) * 1'000'000'000);
}

}  // namespace
}  // namespace wurlo::index
