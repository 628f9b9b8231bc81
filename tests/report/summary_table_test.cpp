#include "report/summary_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "engine/form1.h"
#include "report/export_failure.h"
#include "report/table_csv.h"
#include "support/temp_dir.h"

namespace wurlo {
namespace {

std::vector<std::string> texts(const std::vector<TableCell>& row) {
    std::vector<std::string> out;
    for (const TableCell& cell : row) out.push_back(cell.text);
    return out;
}

TEST(SummaryTable, HeaderFramesTheNamesInListOrder) {
    EXPECT_EQ(summaryTableHeader({"BENENNUNG", "MATERIAL"}),
              (std::vector<std::string>{"Datei", "BENENNUNG", "MATERIAL", "Bauteile"}));
    EXPECT_EQ(summaryTableHeader({}), (std::vector<std::string>{"Datei", "Bauteile"}));
}

TEST(SummaryTable, RowHoldsPathValuesAndComponentCount) {
    const std::string header(kAssemblyHeader);
    struct Row {
        const char* name;
        std::vector<std::string> values;
        std::vector<std::string> components;
        bool read;
        std::vector<std::string> expected;
        bool countIsNumber;
    };
    const std::vector<std::string> names = {"BENENNUNG", "MATERIAL"};
    const Row rows[] = {
        {"part", {"Welle", "42CrMo4"}, {}, true, {"f", "Welle", "42CrMo4", ""}, false},
        {"assembly",
         {"Getriebe", "Baugruppe"},
         {header, "A", "B", "A"},
         true,
         {"f", "Getriebe", "Baugruppe", "3"},
         true},
        {"assembly without components", {"G", "B"}, {header}, true, {"f", "G", "B", "0"}, true},
        {"unread assembly", {"", ""}, {header, "A"}, false, {"f", "", "", ""}, false},
        {"fewer values than names", {"Welle"}, {}, true, {"f", "Welle", "", ""}, false},
        {"more values than names", {"a", "b", "c"}, {}, true, {"f", "a", "b", ""}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Form1 form;
        form.lbl_File = "f";
        form.List_ergeb.items = row.values;
        form.List_ASM.items = row.components;
        const std::vector<TableCell> cells = summaryTableRow(form, names, row.read);
        EXPECT_EQ(texts(cells), row.expected);
        ASSERT_EQ(cells.size(), 4U);
        EXPECT_EQ(cells.back().kind == TableCell::Kind::Number, row.countIsNumber);
        if (row.countIsNumber) {
            EXPECT_EQ(cells.back().number, std::stod(row.expected.back()));
        }
    }
}

TEST(TableCsv, WritesBomQuotedFieldsAndCrlf) {
    ResultTable table;
    table.header = {"Datei", "BENENNUNG", "Bauteile"};
    table.rows = {
        {TableCell::ofText("a,b.prt.1"), TableCell::ofText("Zoll \"1\""), TableCell::empty()},
        {TableCell::ofText("Öl.asm.2"), TableCell::ofText("zwei\nZeilen"), TableCell::ofNumber(12, "12")}};
    EXPECT_EQ(csvTableText(table),
              "\xEF\xBB\xBF"
              "Datei,BENENNUNG,Bauteile\r\n"
              "\"a,b.prt.1\",\"Zoll \"\"1\"\"\",\r\n"
              "Öl.asm.2,\"zwei\nZeilen\",12\r\n");
}

TEST(TableCsv, WriteReplacesTheFileOrSaysWhyNot) {
    test::TempDir dir;
    ResultTable table{{"Datei"}, {{TableCell::ofText("x.prt.1")}}};
    const auto target = dir.path() / "tabelle.csv";
    test::writeBytes(target, "alt");
    ASSERT_TRUE(writeTableCsv(table, target).ok());
    EXPECT_EQ(test::readBytes(target),
              "\xEF\xBB\xBF"
              "Datei\r\nx.prt.1\r\n");

    struct Failure {
        const char* name;
        std::filesystem::path target;
        const char* reason;
    };
    std::filesystem::create_directory(dir.path() / "ordner.csv");
    const Failure failures[] = {
        {"missing folder", dir.path() / "fehlt" / "t.csv", "Ordner nicht gefunden"},
        {"a folder in the way", dir.path() / "ordner.csv", "ein Ordner dieses Namens ist vorhanden"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        const Status written = writeTableCsv(table, f.target);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(tableNotSavedMessage("P", written.error()),
                  "Die Tabelle wurde nicht gespeichert (" + std::string(f.reason) + "):\nP");
    }
    EXPECT_EQ(test::readBytes(target),
              "\xEF\xBB\xBF"
              "Datei\r\nx.prt.1\r\n");
}

}  // namespace
}  // namespace wurlo
