#include "text/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace wurlo {
namespace {

// The record's text and the file system's names, both ways: UTF-8 whole on
// every system; bytes that are no UTF-8 kept on Linux and read as
// Windows-1252 on Windows, where every name is UTF-16.
TEST(PathText, RecordTextAndFileNamesBothWays) {
    struct Row {
        const char* name;
        std::string text;
        std::string back;  // what the name reads as after the trip
    } rows[] = {
        {"plain", "teile/welle.prt.2", "teile/welle.prt.2"},
        {"UTF-8 beyond every code page",
         "\xC3\x96l \xC4\x8C"
         "ech \xF0\x9F\x94\xA9.prt.1",
         "\xC3\x96l \xC4\x8C"
         "ech \xF0\x9F\x94\xA9.prt.1"},
#ifdef _WIN32
        {"Windows-1252 bytes", "geh\xE4use \x80.prt.1", "geh\xC3\xA4use \xE2\x82\xAC.prt.1"},
#else
        {"bytes that are no UTF-8", "geh\xE4use \x80.prt.1", "geh\xE4use \x80.prt.1"},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fromFsPath(toFsPath(row.text)), row.back);
    }
}

#ifdef _WIN32
// NTFS takes any 16-bit units as a name, also half of a surrogate pair; such
// a name must not end the listing of its folder with an exception.
TEST(PathText, HalfASurrogatePairReadsAsTheReplacementCharacter) {
    EXPECT_EQ(fromFsPath(std::filesystem::path(L"a\xD800"
                                               L"b.prt.1")),
              "a\xEF\xBF\xBD"
              "b.prt.1");
    EXPECT_EQ(fromFsPath(std::filesystem::path(L"\xDC00")), "\xEF\xBF\xBD");
    EXPECT_EQ(fromFsPath(std::filesystem::path(L"\xD83D\xDD29")), "\xF0\x9F\x94\xA9");
}
#endif

}  // namespace
}  // namespace wurlo
