/*
 * Checks how cells become tab-separated text: a field is quoted when it holds a tab or line break
 * or begins with a quote, and a row is its fields joined by tabs plus a line feed.
 */
#include "table/tab_separated.h"

#include <gtest/gtest.h>

namespace wurlo {
namespace {

TEST(TabSeparated, QuotesOnlyWhatWouldSplitACell) {
    struct Row {
        const char* name;
        const char* field;
        const char* expected;
    };
    // Inside a quoted field each quote is doubled, so a\t"b" turns into "a\t""b""", while Zoll 1"
    // stays bare.
    const Row rows[] = {
        {"plain", "Welle 30", "Welle 30"},
        {"empty", "", ""},
        {"comma and semicolon stay", "a,b;c", "a,b;c"},
        {"quote inside stays", "Zoll 1\"", "Zoll 1\""},
        {"tab", "a\tb", "\"a\tb\""},
        {"line feed", "a\nb", "\"a\nb\""},
        {"carriage return", "a\rb", "\"a\rb\""},
        {"leading quote", "\"x\" y", "\"\"\"x\"\" y\""},
        {"tab and quote", "a\t\"b\"", "\"a\t\"\"b\"\"\""},
        {"umlaut", "Ölschraube", "Ölschraube"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tabSeparatedField(row.field), row.expected);
    }
}

TEST(TabSeparated, RowJoinsByTabsAndEndsInLineFeed) {
    EXPECT_EQ(tabSeparatedRow({"Datei", "", "a\tb", "12"}), "Datei\t\t\"a\tb\"\t12\n");
    EXPECT_EQ(tabSeparatedRow({}), "\n");
}

}  // namespace
}  // namespace wurlo
