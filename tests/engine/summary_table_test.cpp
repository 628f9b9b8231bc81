/*
 * Checks how the results for one model file become a row of typed cells: the file path, one cell
 * for each requested name, and the number of components. Values and types are matched to the names
 * by index, and the type decides whether a value may become a number. The header test ties the row
 * to its columns, which follow the same order.
 */
#include "engine/summary_table.h"

#include <gtest/gtest.h>

#include "engine/extraction.h"

namespace wurlo {
namespace {

TEST(SummaryCells, NumbersOnlyWhereTheTableSaysSo) {
    const std::vector<std::string> values{"0815", "18.4", "12", "YES", "1e400", "- nicht belegt -"};
    // The last type is blank, belonging to a name without a value in the model.
    const std::vector<std::string> types{"string", "real", "integer", "yes/no", "real", ""};
    // The heading is not counted, but a repeated part is: four lines give 3 components, WELLE
    // twice and DECKEL once.
    const std::vector<std::string> lines{std::string(kAssemblyHeader), "WELLE", "WELLE", "DECKEL"};
    const std::vector<std::string> names{"NR", "GEWICHT", "ANZAHL", "OK", "GROSS", "FEHLT", "NICHT_GELESEN"};

    const auto cells = summaryCells(names, "d/x.asm.3", values, types, lines, true);
    // Seven names and the two outer cells make 9. This must be fatal, because the loop below
    // indexes the expected rows by the number of cells.
    ASSERT_EQ(cells.size(), names.size() + 2);
    struct Expect {
        TableCell::Kind kind;
        std::string text;
        double number;
    } expected[] = {
        {TableCell::Kind::Text, "d/x.asm.3", 0},
        {TableCell::Kind::Text, "0815", 0},  // a string keeps its leading zero
        {TableCell::Kind::Number, "18.4", 18.4},
        {TableCell::Kind::Number, "12", 12},
        {TableCell::Kind::Text, "YES", 0},
        {TableCell::Kind::Text, "1e400", 0},  // out of range: kept as text
        {TableCell::Kind::Text, "- nicht belegt -", 0},
        {TableCell::Kind::Empty, "", 0},  // fewer values than names
        {TableCell::Kind::Number, "3", 3},
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i].kind, expected[i].kind);
        EXPECT_EQ(cells[i].text, expected[i].text);
        // The number is compared only for number cells; the zeros in the other rows are
        // placeholders.
        if (expected[i].kind == TableCell::Kind::Number) {
            EXPECT_EQ(cells[i].number, expected[i].number);
        }
    }
}

TEST(SummaryCells, ByteCutValuesAreTextAndUnreadFilesCountNoComponents) {
    const auto cells = summaryCells({"NR"}, "d/x.asm.3", {"42"}, {}, {std::string(kAssemblyHeader)}, false);
    ASSERT_EQ(cells.size(), 3U);
    EXPECT_EQ(cells[1].kind, TableCell::Kind::Text);
    // The count stays empty instead of showing 0, so a file without a component count differs from
    // an assembly with no components.
    EXPECT_EQ(cells[2].kind, TableCell::Kind::Empty);
    EXPECT_EQ(summaryTable({"NR"}).header, (std::vector<std::string>{"Datei", "NR", "Bauteile"}));
}

}  // namespace
}  // namespace wurlo
