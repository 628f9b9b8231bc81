#include <gtest/gtest.h>

#include <string>

#include "form/form1.h"

namespace wurlo {
namespace {

struct SplitCase {
    const char* path;
    const char* ext;
    const char* base;
};

// Both folder separators take the same part; every row with "\" is also
// checked with "/" in its place.
const SplitCase kCases[] = {
    {"C:\\ab\\x.prt.29", ".prt", "x"},
    {"C:\\ab\\x.asm.3", ".asm", "x"},
    {"x.prt.29", ".prt", "x"},
    {"C:x.prt", ".prt", "x"},
    {"C:\\ab\\x.y.asm.3", ".y", "x"},
    {"C:\\ab\\x..29", ".29", "x"},
    {"C:\\ab\\x.", "", "x"},
    {"C:\\ab\\x", "", "x"},
    {"C:\\a.b\\x", "", "x"},
    {"C:\\ab\\", "", "ab\\"},
    // A dot that begins the file name belongs to the name (hidden files).
    {"C:\\ab\\.x", "", ".x"},
    {"C:\\parts\\.bracket.prt.1", ".prt", ".bracket"},
    {"C:\\parts\\.gear.asm.2", ".asm", ".gear"},
    {".bracket.prt.1", ".prt", ".bracket"},
    {"C:\\ab\\x.y\\.z.prt.1", ".prt", ".z"},
    {"C:", "", ""},
    {"", "", ""},
    // A colon elsewhere is no drive; without a separator the whole text
    // counts, cut before its first dot.
    {"ab:c.prt.1", ".prt", "ab:c"},
    {"C", "", "C"},
    {"..", "", ""},
    {"x.prt.1", ".prt", "x"},
    {"x.asm.5", ".asm", "x"},
    {"\\\\server\\share\\GETRIEBE.ASM.12", ".ASM", "GETRIEBE"},
};

std::string slashed(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

TEST(PathSplit, ExamplesWithEitherSeparator) {
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(Form1::GetExt(row.path), row.ext);
        EXPECT_EQ(Form1::Zerlege(row.path), row.base);
        EXPECT_EQ(Form1::GetExt(slashed(row.path)), slashed(row.ext));
        EXPECT_EQ(Form1::Zerlege(slashed(row.path)), slashed(row.base));
    }
}

TEST(PathSplit, MixedSeparatorsStopAtTheLastOne) {
    EXPECT_EQ(Form1::Zerlege("/home/m\\x.prt.2"), "x");
    EXPECT_EQ(Form1::Zerlege("C:\\m/sub.d/x.asm.2"), "x");
    EXPECT_EQ(Form1::GetExt("C:\\m/sub.d/x.asm.2"), ".asm");
}

TEST(PathSplit, PathsBeyondSixteenBitLengthsWork) {
    const std::string folder(40000, 'a');
    const std::string path = "/" + folder + ".d/" + std::string(33000, 'n') + ".asm.3";
    EXPECT_EQ(Form1::GetExt(path), ".asm");
    EXPECT_EQ(Form1::Zerlege(path), std::string(33000, 'n'));

    const std::string noFolder = std::string(70000, 'x') + ".prt.1";
    EXPECT_EQ(Form1::Zerlege(noFolder), std::string(70000, 'x'));
    EXPECT_EQ(Form1::GetExt(std::string(70000, '.')), "");
}

}  // namespace
}  // namespace wurlo
