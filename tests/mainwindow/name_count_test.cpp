// The last index of the name list for a stored count text.
#include "mainwindow/name_count.h"

#include <gtest/gtest.h>

#include <optional>

namespace wurlo {
namespace {

TEST(LastNameIndex, RoundsCountMinusOneHalfToEven) {
    struct Row {
        const char* text;
        std::optional<int32_t> last;
    };
    const Row rows[] = {
        {"1", 0},
        {"0", -1},
        {"17", 16},
        {"+3", 2},
        {"-5", -6},
        {"1.5", 0},
        {"2.5", 2},
        {"3.5", 2},
        {"4.5", 4},
        {"2.6", 2},
        {"2.4", 1},
        {"-0.5", -2},
        {"\t7 ", 6},
        {"1e1", 9},
        {"32768", 32767},
        {"-32767", -32768},
        // Outside the 16-bit range or no number at all.
        {"32769", std::nullopt},
        {"-32768", std::nullopt},
        {"99999", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"3x", std::nullopt},
        {"--3", std::nullopt},
        {"+-3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(lastNameIndex(row.text), row.last);
    }
}

}  // namespace
}  // namespace wurlo
