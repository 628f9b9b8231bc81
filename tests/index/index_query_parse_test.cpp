#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "index/index_query.h"

namespace wurlo::index {
namespace {

TEST(ValueCondition, SplitsAtTheFirstSignAndKnowsTheFacts) {
    const struct {
        const char* text;
        const char* name;
        ValueTest test;
        const char* value;
        std::optional<ModelFact> fact;
    } conditions[] = {
        {"MATERIAL=St 37=2", "MATERIAL", ValueTest::Equal, "St 37=2", std::nullopt},
        {"BENENNUNG~welle", "BENENNUNG", ValueTest::Contains, "welle", std::nullopt},
        {"BENENNUNG=", "BENENNUNG", ValueTest::Equal, "", std::nullopt},
        {"LAENGE<12.5", "LAENGE", ValueTest::Below, "12.5", std::nullopt},
        {"LAENGE<=12", "LAENGE", ValueTest::AtMost, "12", std::nullopt},
        {"LAENGE>-3", "LAENGE", ValueTest::Above, "-3", std::nullopt},
        {"LAENGE>=1e3", "LAENGE", ValueTest::AtLeast, "1e3", std::nullopt},
        {"model.mass>0.5", "model.mass", ValueTest::Above, "0.5", ModelFact::Mass},
        {"MODEL.Density=1", "MODEL.Density", ValueTest::Equal, "1", ModelFact::Density},
        {"model.material=STEEL", "model.material", ValueTest::Equal, "STEEL", ModelFact::Material},
        {"model.units~mmNs", "model.units", ValueTest::Contains, "mmNs", ModelFact::Units},
    };
    for (const auto& c : conditions) {
        const std::optional<ValueCondition> parsed = parseValueCondition(c.text);
        ASSERT_TRUE(parsed) << c.text << ": " << conditionProblem(c.text);
        EXPECT_EQ(parsed->name, c.name) << c.text;
        EXPECT_EQ(parsed->test, c.test) << c.text;
        EXPECT_EQ(parsed->value, c.value) << c.text;
        EXPECT_EQ(parsed->fact, c.fact) << c.text;
    }
    const struct {
        const char* text;
        const char* problem;  // part of the message
    } refused[] = {
        {"=x", "NAME=VALUE"},
        {"BENENNUNG", "NAME=VALUE"},
        {"LAENGE>zwölf", "compares with a number"},
        {"LAENGE<", "compares with a number"},
        {"model.weight>1", "no fact of the index"},
        {"model.mass~1", "is a number"},
        {"model.mass=viel", "is a number"},
        {"model.material>1", "is a text"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(parseValueCondition(r.text)) << r.text;
        EXPECT_NE(conditionProblem(r.text).find(r.problem), std::string::npos) << conditionProblem(r.text);
    }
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
