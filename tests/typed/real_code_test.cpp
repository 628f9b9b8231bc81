#include "typed/real_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace wurlo::typed {
namespace {

std::string bytesOf(const std::vector<int>& list) {
    std::string s;
    for (const int b : list) s += static_cast<char>(b);
    return s;
}

// Byte sequences as they stand in real files, with the value the file's
// own context fixes (a unit vector, a thread, a density).
TEST(DecodeReal, KnownCodes) {
    struct Row {
        const char* name;
        std::vector<int> bytes;
        double value;
    } rows[] = {
        {"zero", {0x18}, 0.0},
        {"one", {0x0F}, 1.0},
        {"minus one", {0x10}, -1.0},
        {"half", {0x0E}, 0.5},
        {"quarter", {0x0D}, 0.25},
        {"top byte 40, two bytes, zeros", {0x2F, 0x08, 0x00}, 3.0},
        {"top byte 3F, two bytes, zeros", {0x2A, 0xE8, 0x00}, 0.75},
        {"negative, two bytes, zeros", {0x43, 0xE0, 0x00}, -0.5},
        {"negative 40 form", {0x48, 0x34, 0x00}, -20.0},
        {"repeat that rounds down", {0x2E, 0x19, 0x66}, 6.35},
        {"repeat that rounds up", {0x2E, 0x09, 0x99}, 3.2},
        {"repeat below one", {0x29, 0xD9, 0x99}, 0.4},
        {"whole double below 3F", {0x28, 0x94, 0x28, 0x50, 0xA1, 0x42, 0x85, 0x0A}, 0.5 / 25.4},
        {"two top bytes, six low", {0x76, 0xB6, 0x7A, 0xE8, 0x58, 0x4C, 0xAA}, std::sqrt(3.0) / 2},
        {"the same negated", {0xBE, 0xB6, 0x7A, 0xE8, 0x58, 0x4C, 0xAA}, -std::sqrt(3.0) / 2},
        {"six low bytes, 1.06", {0x7B, 0xF5, 0xC2, 0x8F, 0x5C, 0x28, 0xF6}, 1.06},
        {"six low bytes, 0.27", {0x5C, 0x47, 0xAE, 0x14, 0x7A, 0xE1, 0x48}, 0.27},
        {"all eight bytes", {0xED, 0x40, 0x49, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66}, 50.8},
        // The off-diagonal terms of a quarter-turn placement: cos(pi/2) as
        // the double rounds it, once with each sign.
        {"whole double, top byte 3C",
         {0x19, 0x91, 0xA6, 0x26, 0x33, 0x14, 0x5C, 0x07},
         6.123233995736766e-17},
        {"whole double, top byte BC",
         {0x32, 0x91, 0xA6, 0x26, 0x33, 0x14, 0x5C, 0x07},
         -6.123233995736766e-17},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string s = bytesOf(row.bytes);
        const RealCode rc = decodeReal(s, 0);
        EXPECT_EQ(rc.length, s.size());
        ASSERT_TRUE(rc.value.has_value());
        EXPECT_EQ(*rc.value, row.value);
    }
}

// Codes whose length the files fix (the value ends where the next field is
// declared) but whose value nobody has established.
TEST(DecodeReal, CodesOfKnownLengthAndUnknownValue) {
    struct Row {
        const char* name;
        std::vector<int> bytes;
    } rows[] = {
        {"00, two bytes follow", {0x00, 0x0F, 0x02}},
        {"02, four bytes follow", {0x02, 0x04, 0x8A, 0x21, 0x62}},
        {"six bytes after a top byte", {0x1D, 0x36, 0xE2, 0xEB, 0x1C, 0x43, 0x2D}},
        {"six bytes below the two-byte tops", {0x53, 0xC2, 0x8F, 0x5C, 0x28, 0xF5, 0xC3}},
        {"EA, three bytes follow", {0xEA, 0x01, 0x02, 0x03}},
        {"EB, four bytes follow", {0xEB, 0xBA, 0x41, 0xA9, 0x84}},
        // In a placement's transform, between two values of known length.
        {"EC, seven bytes follow", {0xEC, 0x3B, 0xBC, 0xEA, 0x89, 0x21, 0xA5, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string s = bytesOf(row.bytes);
        const RealCode rc = decodeReal(s, 0);
        EXPECT_EQ(rc.length, s.size());
        EXPECT_FALSE(rc.value.has_value());
        EXPECT_EQ(decodeReal(s.substr(0, s.size() - 1), 0).length, 0u) << "cut by one byte";
    }
}

TEST(DecodeReal, PitchTimesThreadsPerInchIsOne) {
    // A hole feature's pitch (inch) and threads per inch, as stored.
    const RealCode pitch = decodeReal(bytesOf({0x28, 0x94, 0x28, 0x50, 0xA1, 0x42, 0x85, 0x0A}), 0);
    const RealCode tpi = decodeReal(bytesOf({0x2E, 0x49, 0x66}), 0);
    ASSERT_TRUE(pitch.value && tpi.value);
    EXPECT_NEAR(*pitch.value * *tpi.value, 1.0, 1e-15);
}

TEST(DecodeReal, UnknownCodesAndCutValuesHaveNoLength) {
    struct Row {
        const char* name;
        std::vector<int> bytes;
    } rows[] = {
        {"code 00 cut", {0x00, 0x0E}},
        {"code 01", {0x01, 0x15, 0x27, 0xE0}},
        {"unseen form 2B", {0x2B, 0x10, 0x00}},
        {"token byte", {0xE3}},
        {"whole double cut", {0x28, 0x94, 0x28}},
        {"six bytes cut", {0x76, 0xB6, 0x7A}},
        {"eight bytes cut", {0xED, 0x40, 0x49}},
        {"two bytes cut", {0x2F, 0x08}},
        {"nothing", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RealCode rc = decodeReal(bytesOf(row.bytes), 0);
        EXPECT_EQ(rc.length, 0u);
        EXPECT_FALSE(rc.value.has_value());
    }
}

TEST(DecodeReal, NonFiniteDoublesKeepTheirLengthButGetNoValue) {
    struct Row {
        const char* name;
        std::vector<int> bytes;
    } rows[] = {
        {"infinity", {0xED, 0x7F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"minus infinity", {0xED, 0xFF, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"NaN", {0xED, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {"NaN, every bit set", {0xED, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RealCode rc = decodeReal(bytesOf(row.bytes), 0);
        EXPECT_EQ(rc.length, 9u);
        EXPECT_FALSE(rc.value.has_value());
    }
}

TEST(DecodeReal, OneByteConstantsOfUnknownValueAreNotGuessed) {
    const RealCode rc = decodeReal(bytesOf({0x07}), 0);
    EXPECT_EQ(rc.length, 1u);
    EXPECT_FALSE(rc.value.has_value());
}

}  // namespace
}  // namespace wurlo::typed
