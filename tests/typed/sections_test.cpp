#include "typed/sections.h"

#include <gtest/gtest.h>

#include <string>

namespace wurlo::typed {
namespace {

using namespace std::string_literals;

// A section header as the file has it: "#Name\n" and a declaration's E0.
std::string header(const std::string& name) {
    return "#" + name + "\n\xE0"s;
}

// Filler of `n` bytes with a '#' every 100 bytes that starts no header, as
// binary data and the padded tables of contents have them.
std::string fillerWithHashes(std::size_t n) {
    std::string out(n, 'x');
    for (std::size_t i = 0; i < n; i += 100) out[i] = '#';
    return out;
}

// The section that holds a byte is found however far back its header lies,
// past any number of '#' that start no header, and never one that begins
// after the byte.
TEST(SectionAround, FindsTheHeaderInFrontOfTheByte) {
    const std::string data = "#UGC:2 PART 1836\n" + fillerWithHashes(300) + header("First") +
                             fillerWithHashes(5000) + header("Second") + fillerWithHashes(2500) +
                             "#END_OF_UGC\n";
    const std::size_t first = data.find("#First");
    const std::size_t second = data.find("#Second");
    struct Row {
        const char* what;
        std::size_t pos;
        const char* section;  // nullptr: none
    } rows[] = {
        {"before the first section", 50, nullptr},
        {"on the first header's '#'", first, "First"},
        {"just after the first header", first + 8, "First"},
        {"more than a kilobyte after the header", first + 3000, "First"},
        {"the last byte before the next header", second - 1, "First"},
        {"on the second header's '#'", second, "Second"},
        {"two kilobytes into the second section", second + 2100, "Second"},
        {"the file's last byte", data.size() - 1, "Second"},
        {"past the end", data.size(), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto s = sectionAround(data, row.pos);
        if (!row.section) {
            EXPECT_FALSE(s.has_value());
            continue;
        }
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->name, row.section);
        // The stream starts right after "#Name\n".
        EXPECT_EQ(s->begin, data.find("#"s + row.section + "\n") + std::string(row.section).size() + 2);
    }
}

// A '#' on the very first byte can be a header too.
TEST(SectionAround, HeaderAtTheFileStart) {
    const std::string data = header("Only") + fillerWithHashes(2048);
    const auto s = sectionAround(data, data.size() - 1);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->name, "Only");
    EXPECT_EQ(s->begin, 6u);
}

}  // namespace
}  // namespace wurlo::typed
