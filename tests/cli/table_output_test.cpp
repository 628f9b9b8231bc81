#include "cli/table_output.h"

#include <gtest/gtest.h>

namespace wurlo::cli {
namespace {

ResultTable sample() {
    ResultTable table;
    table.header = {"Datei", "BENENNUNG", "Bauteile"};
    table.rows = {
        {TableCell::ofText("gehäuse.prt.1"), TableCell::ofText("Deckel"), TableCell::empty()},
        {TableCell::ofText("a.asm.1"), TableCell::ofText("zwei\nZeilen\tund \"mehr\", ja"),
         TableCell::ofNumber(12, "12")},
        {TableCell::ofText("b.prt.1"), TableCell::empty(), TableCell::ofNumber(1, "01")},
    };
    return table;
}

TEST(TableOutput, EachFormWritesEveryCellAsItMustAppear) {
    const struct {
        const char* form;
        std::string written;
        std::string expected;
    } cases[] = {
        // Columns padded by what is shown (an umlaut is one place), line
        // breaks and tabs of a value shown as blanks, no blanks at a line's end.
        {"text", tableText(sample()),
         "Datei          BENENNUNG                   Bauteile\n"
         "gehäuse.prt.1  Deckel\n"
         "a.asm.1        zwei Zeilen und \"mehr\", ja  12\n"
         "b.prt.1                                    01\n"},
        // Numbers as numbers where JSON allows them, empty cells as null.
        {"json", tableJsonLines(sample()),
         "{\"Datei\": \"gehäuse.prt.1\", \"BENENNUNG\": \"Deckel\", \"Bauteile\": null}\n"
         "{\"Datei\": \"a.asm.1\", \"BENENNUNG\": \"zwei\\nZeilen\\tund \\\"mehr\\\", ja\", \"Bauteile\": "
         "12}\n"
         "{\"Datei\": \"b.prt.1\", \"BENENNUNG\": null, \"Bauteile\": \"01\"}\n"},
        // Quoted where needed, quotes doubled, CRLF, behind a byte-order mark.
        {"csv", tableCsv(sample()),
         "\xEF\xBB\xBF"
         "Datei,BENENNUNG,Bauteile\r\n"
         "gehäuse.prt.1,Deckel,\r\n"
         "a.asm.1,\"zwei\nZeilen\tund \"\"mehr\"\", ja\",12\r\n"
         "b.prt.1,,01\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected) << c.form;
}

TEST(TableOutput, AnEmptyTableIsItsHeader) {
    ResultTable table;
    table.header = {"Datei", "Bauteile"};
    EXPECT_EQ(tableText(table), "Datei  Bauteile\n");
    EXPECT_EQ(tableJsonLines(table), "");
    EXPECT_EQ(tableCsv(table),
              "\xEF\xBB\xBF"
              "Datei,Bauteile\r\n");
}

}  // namespace
}  // namespace wurlo::cli
