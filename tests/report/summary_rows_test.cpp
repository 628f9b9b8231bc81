#include "form/summary_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/extraction.h"
#include "form/form1.h"

namespace wurlo {
namespace {

std::vector<std::string> texts(const std::vector<TableCell>& row) {
    std::vector<std::string> out;
    for (const TableCell& cell : row) out.push_back(cell.text);
    return out;
}

TEST(SummaryTable, HeaderFramesTheNamesInListOrder) {
    EXPECT_EQ(summaryHeader({"BENENNUNG", "MATERIAL"}),
              (std::vector<std::string>{"Datei", "BENENNUNG", "MATERIAL", "Bauteile"}));
    EXPECT_EQ(summaryHeader({}), (std::vector<std::string>{"Datei", "Bauteile"}));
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
        {"empty line under the heading names nothing",
         {"G", "B"},
         {header, ""},
         true,
         {"f", "G", "B", "0"},
         true},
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
        const std::vector<TableCell> cells = summaryCells(form, names, row.read);
        EXPECT_EQ(texts(cells), row.expected);
        ASSERT_EQ(cells.size(), 4U);
        EXPECT_EQ(cells.back().kind == TableCell::Kind::Number, row.countIsNumber);
        if (row.countIsNumber) {
            EXPECT_EQ(cells.back().number, std::stod(row.expected.back()));
        }
    }
}

}  // namespace
}  // namespace wurlo
