#include "cli/line_text.h"

#include <gtest/gtest.h>

namespace wurlo::cli {
namespace {

TEST(LineText, ControlCharactersBecomeEscapesAndNothingElseChanges) {
    struct Row {
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {"zwei\nzeilen.prt.1", "zwei\\nzeilen.prt.1"},
        {"a\tb\rc", "a\\tb\\rc"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"C:\\vault\\teil.prt.1", "C:\\vault\\teil.prt.1"},  // backslashes of Windows paths stay
        {"Geh\xC3\xA4use \xE4", "Geh\xC3\xA4use \xE4"},      // UTF-8 and stray bytes stay
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.out);
        EXPECT_EQ(lineText(row.in), row.out);
    }
}

}  // namespace
}  // namespace wurlo::cli
