#include "text/visible_text.h"

#include <gtest/gtest.h>

#include "text/cp1252.h"

namespace wurlo {
namespace {

TEST(VisibleText, ControlCharactersBecomeTextAndOrdinaryTextStaysByteForByte) {
    struct Row {
        const char* what;
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {"line feed forging a line", "a\nMATERIAL  :  forged", "a\\nMATERIAL  :  forged"},
        {"tab and carriage return", "a\tb\rc", "a\\tb\\rc"},
        {"NUL", std::string("nul\0x", 5), "nul\\x00x"},
        {"clear screen and DEL", "\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"title-setting OSC", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"C1 CSI as UTF-8",
         "a\xC2\x9B"
         "2Jb",
         "a\\u009b2Jb"},
        {"Windows-1252 bytes without a character", cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"),
         "\\u0081\\u008d\\u008f\\u0090\\u009d"},
        {"Windows path", "C:\\vault\\teil.prt.1", "C:\\vault\\teil.prt.1"},
        {"UTF-8 and stray bytes", "Geh\xC3\xA4use \xE4 \xC2\xA0\xC2", "Geh\xC3\xA4use \xE4 \xC2\xA0\xC2"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(visibleText(row.in), row.out);
        EXPECT_EQ(hasControlCharacters(row.in), row.in != row.out);
    }
}

}  // namespace
}  // namespace wurlo
