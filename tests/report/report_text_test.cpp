#include "report/report_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "report/short_date.h"

namespace wurlo {
namespace {

TEST(ParameterLine, FillBlanksPutTheColonInColumn22ForNamesOf3To19) {
    struct Row {
        std::string name;
        std::size_t blanks;
    };
    const Row rows[] = {
        {"A", 0},
        {"AB", 0},
        {"ABC", 16},
        {"BENENNUNG", 10},
        {std::string(18, 'N'), 1},
        {std::string(19, 'N'), 0},
        {std::string(25, 'N'), 0},
        // Characters count, not the bytes UTF-8 needs for them.
        {"ÄB", 0},
        {"GRÖSSE", 13},
        {"MAß", 16},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string line = parameterLine(row.name, "X");
        EXPECT_EQ(line, row.name + std::string(row.blanks, ' ') + "  :  X");
        const bool ascii = std::all_of(row.name.begin(), row.name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii && row.name.size() >= 3 && row.name.size() <= 19) {
            EXPECT_EQ(line.find(':'), 21u);
        }
    }
}

TEST(ShortDate, ClassicLocaleWritesMonthDayYear) {
    std::tm parts{};
    parts.tm_year = 2024 - 1900;
    parts.tm_mon = 11;
    parts.tm_mday = 24;
    parts.tm_hour = 12;
    parts.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&parts));
    EXPECT_EQ(shortDate(when, std::locale::classic()), "12/24/24");
}

TEST(ReportEncoding, LossyCp1252KeepsUmlautsAndMarksTheRest) {
    EXPECT_EQ(utf8ToCp1252Lossy("Zahnrad ÄÖÜäöüß €"), "Zahnrad \xC4\xD6\xDC\xE4\xF6\xFC\xDF \x80");
    EXPECT_EQ(utf8ToCp1252Lossy("a精b"), "a?b");
    EXPECT_EQ(utf8ToCp1252Lossy("a\xFF\xC3"), "a??");
    EXPECT_EQ(utf8ToCp1252Lossy(std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace wurlo
