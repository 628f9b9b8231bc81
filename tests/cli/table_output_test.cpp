#include "cli/table_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
        // breaks and tabs of a value shown as escapes, no blanks at a line's end.
        {"text", tableText(sample()),
         "Datei          BENENNUNG                     Bauteile\n"
         "gehäuse.prt.1  Deckel\n"
         "a.asm.1        zwei\\nZeilen\\tund \"mehr\", ja  12\n"
         "b.prt.1                                      01\n"},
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

TEST(TableOutput, ALargeTableIsWrittenInRowOrderWithTheWidestCellOfAnyRow) {
    // Thousands of rows are written in runs on several threads: the widest
    // cell of the first column lies in the last row, of the second in the
    // first, and every line must still be padded to both and in its place.
    constexpr int kRows = 9001;
    ResultTable table;
    table.header = {"Datei", "Wert", "Bauteile"};
    for (int i = 0; i < kRows; ++i) {
        const std::string name = i + 1 == kRows ? std::string(30, 'z') : "f" + std::to_string(i);
        const std::string value = i == 0 ? std::string(12, 'w') : "v\n" + std::to_string(i);
        table.rows.push_back(
            {TableCell::ofText(name), TableCell::ofText(value), TableCell::ofNumber(i, std::to_string(i))});
    }
    auto padded = [](std::string text, std::size_t width) {
        return text + std::string(width - text.size(), ' ');
    };
    std::string text = padded("Datei", 32) + padded("Wert", 14) + "Bauteile\n";
    std::string json;
    std::string csv =
        "\xEF\xBB\xBF"
        "Datei,Wert,Bauteile\r\n";
    for (int i = 0; i < kRows; ++i) {
        const std::string& name = table.rows[i][0].text;
        const std::string& value = table.rows[i][1].text;
        const std::string n = std::to_string(i);
        const std::string shown = i > 0 ? "v\\n" + n : value;
        text += padded(name, 32) + padded(shown, 14) + n + "\n";
        std::string escaped = value;
        if (i > 0) escaped = "v\\n" + n;
        json += "{\"Datei\": \"" + name + "\", \"Wert\": \"" + escaped + "\", \"Bauteile\": " + n + "}\n";
        csv += name + "," + (i > 0 ? "\"" + value + "\"" : value) + "," + n + "\r\n";
    }
    EXPECT_EQ(tableText(table), text);
    EXPECT_EQ(tableJsonLines(table), json);
    EXPECT_EQ(tableCsv(table), csv);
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
