#include "text/cp1252.h"

#include <gtest/gtest.h>

namespace wurlo {
namespace {

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const auto back = utf8ToCp1252(cp1252ToUtf8(byte));
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, byte) << b;
    }
}

TEST(Cp1252, UmlautsAndEuroHaveTheirCodes) {
    EXPECT_EQ(utf8ToCp1252("ÄÖÜäöü€"), std::string("\xC4\xD6\xDC\xE4\xF6\xFC\x80"));
    EXPECT_EQ(cp1252ToUtf8("\xC4\xD6\xDC\xE4\xF6\xFC"), "ÄÖÜäöü");
}

TEST(Cp1252, TextOutsideTheCodePageIsRefused) {
    EXPECT_FALSE(utf8ToCp1252("精").has_value());
    EXPECT_FALSE(utf8ToCp1252("\xFF\xFE").has_value());  // not UTF-8
    EXPECT_FALSE(utf8ToCp1252("\xC3").has_value());      // cut sequence
}

TEST(Cp1252, UpperCasesTheLettersOfTheCodePageOnly) {
    EXPECT_EQ(upperCaseCp1252Letters("benennung äöü ß œ ÿ 1-_"), "BENENNUNG ÄÖÜ ß Œ Ÿ 1-_");
    EXPECT_EQ(upperCaseCp1252Letters("÷"), "÷");
    EXPECT_EQ(upperCaseCp1252Letters("精a"), "精A");
}

}  // namespace
}  // namespace wurlo
