#include <gtest/gtest.h>

#include <ctime>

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
