#include "table/table_xlsx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "table/xlsx_table_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xlsx_cells.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::sheetCells;
using test::TempDir;
using test::writeBytes;
using test::zipEntry;

ResultTable summary() {
    ResultTable t;
    t.header = {"Datei", "BENENNUNG", "GEWICHT", "Bauteile"};
    t.rows.push_back({TableCell::ofText("a/getriebe.asm.3"), TableCell::ofText("Stirnradgetriebe 2-stufig"),
                      TableCell::ofNumber(18.4, "18.4"), TableCell::ofNumber(12, "12")});
    t.rows.push_back({TableCell::ofText("a/welle.prt.5"), TableCell::ofText("0815"), TableCell::empty(),
                      TableCell::empty()});
    return t;
}

// Files in the folder other than the ones named, such as a temporary left behind.
std::vector<std::string> strayFiles(const fs::path& folder, const std::vector<std::string>& expected) {
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) stray.push_back(name);
    }
    return stray;
}

TEST(TableXlsx, CellsKeepTheirKindAndTheHeaderIsFrozen) {
    TempDir dir;
    const fs::path target = dir.path() / "summary.xlsx";
    ASSERT_TRUE(writeTableXlsx(summary(), target).ok());

    const auto cells = sheetCells(target);
    ASSERT_TRUE(cells);
    const auto& c = *cells;
    for (const auto& [ref, text] : std::vector<std::pair<std::string, std::string>>{
             {"A1", "Datei"},
             {"B1", "BENENNUNG"},
             {"D1", "Bauteile"},
             {"B2", "Stirnradgetriebe 2-stufig"},
             // A number-like text stays text: a drawing number keeps its leading zero.
             {"B3", "0815"}}) {
        SCOPED_TRACE(ref);
        ASSERT_TRUE(c.count(ref));
        EXPECT_NE(c.at(ref).type, "n");
        EXPECT_EQ(c.at(ref).text, text);
    }
    ASSERT_TRUE(c.count("C2") && c.count("D2"));
    EXPECT_EQ(c.at("C2").type, "n");
    EXPECT_EQ(std::stod(c.at("C2").text), 18.4);
    EXPECT_EQ(c.at("D2").type, "n");
    EXPECT_EQ(c.at("D2").text, "12");
    // Empty cells are not written at all.
    EXPECT_FALSE(c.count("C3"));
    EXPECT_FALSE(c.count("D3"));

    const auto sheet = zipEntry(target, "xl/worksheets/sheet1.xml");
    ASSERT_TRUE(sheet);
    EXPECT_NE(sheet->find("ySplit=\"1\""), std::string::npos) << *sheet;
    EXPECT_NE(sheet->find("state=\"frozen\""), std::string::npos) << *sheet;
    EXPECT_NE(sheet->find("topLeftCell=\"A2\""), std::string::npos) << *sheet;
}

TEST(TableXlsx, ColumnsAreAsWideAsTheirLongestEntry) {
    TempDir dir;
    const fs::path target = dir.path() / "widths.xlsx";
    ResultTable t;
    t.header = {"Datei", "X"};
    t.rows.push_back({TableCell::ofText(std::string(40, 'w')), TableCell::ofText("ä")});
    t.rows.push_back({TableCell::ofText(std::string(500, 'l')), TableCell::empty()});
    ASSERT_TRUE(writeTableXlsx(t, target).ok());
    const auto sheet = zipEntry(target, "xl/worksheets/sheet1.xml");
    ASSERT_TRUE(sheet);
    // The long path is capped; the one-letter column keeps a readable minimum.
    EXPECT_NE(sheet->find("<col min=\"1\" max=\"1\" width=\"80"), std::string::npos) << *sheet;
    EXPECT_NE(sheet->find("<col min=\"2\" max=\"2\" width=\"6"), std::string::npos) << *sheet;
}

TEST(TableXlsx, TextThatXmlCannotCarryBecomesValidText) {
    TempDir dir;
    const fs::path target = dir.path() / "odd.xlsx";
    ResultTable t;
    t.header = {"Datei"};
    t.rows.push_back({TableCell::ofText("teil\xE4.prt.1")});  // a Latin-1 file name byte
    t.rows.push_back(
        {TableCell::ofText("a\x01"
                           "b\x7F"
                           "c")});  // control characters
    t.rows.push_back({TableCell::ofText("<&>\"'")});
    t.rows.push_back({TableCell::ofText(std::string(40000, 'x') + "\xC3\xA4")});
    // Readers take "_xHHHH_" for a character; a literal one keeps its text.
    t.rows.push_back({TableCell::ofText("_x0041_ _x00e4__x1_ _X0041_ _x004G_")});
    t.rows.push_back({TableCell::ofText("_x0041_")});
    // The C1 controls where the unassigned Windows-1252 bytes land stay.
    t.rows.push_back({TableCell::ofText("\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D")});
    ASSERT_TRUE(writeTableXlsx(t, target).ok());
    const auto cells = sheetCells(target);
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->at("A2").text, "teil\xEF\xBF\xBD.prt.1");
    EXPECT_EQ(cells->at("A3").text, "a b c");
    EXPECT_EQ(cells->at("A4").text, "<&>\"'");
    // A cell holds at most 32767 characters.
    EXPECT_EQ(cells->at("A5").text, std::string(32767, 'x'));
    EXPECT_EQ(cells->at("A6").text, "_x005F_x0041_ _x005F_x00e4__x1_ _X0041_ _x004G_");
    EXPECT_EQ(cells->at("A7").text, "_x005F_x0041_");
    EXPECT_EQ(cells->at("A8").text, "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
}

TEST(TableXlsx, NumbersExcelCannotHoldKeepTheirText) {
    TempDir dir;
    const fs::path target = dir.path() / "nan.xlsx";
    ResultTable t;
    t.header = {"Wert"};
    t.rows.push_back({TableCell::ofNumber(std::numeric_limits<double>::quiet_NaN(), "nan")});
    t.rows.push_back({TableCell::ofNumber(-std::numeric_limits<double>::infinity(), "-inf")});
    ASSERT_TRUE(writeTableXlsx(t, target).ok());
    const auto cells = sheetCells(target);
    ASSERT_TRUE(cells);
    EXPECT_NE(cells->at("A2").type, "n");
    EXPECT_EQ(cells->at("A2").text, "nan");
    EXPECT_EQ(cells->at("A3").text, "-inf");
}

TEST(TableXlsx, ATableLongerThanASheetGoesOnInTheNextWithItsHeader) {
    TempDir dir;
    const fs::path target = dir.path() / "long.xlsx";
    XlsxTableWriter writer(3);  // header and two rows per sheet
    ASSERT_TRUE(writer.begin(target, {"Datei", "Bauteile"}).ok());
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(writer
                        .addRow({TableCell::ofText("f" + std::to_string(i)),
                                 TableCell::ofNumber(i, std::to_string(i))})
                        .ok());
    ASSERT_TRUE(writer.finish().ok());

    const std::vector<std::vector<std::string>> expected{{"f1", "f2"}, {"f3", "f4"}, {"f5"}};
    for (std::size_t s = 0; s < expected.size(); ++s) {
        SCOPED_TRACE("sheet " + std::to_string(s + 1));
        const auto cells = sheetCells(target, static_cast<int>(s + 1));
        ASSERT_TRUE(cells);
        EXPECT_EQ(cells->at("A1").text, "Datei");
        EXPECT_EQ(cells->at("B1").text, "Bauteile");
        for (std::size_t r = 0; r < expected[s].size(); ++r)
            EXPECT_EQ(cells->at("A" + std::to_string(r + 2)).text, expected[s][r]);
        EXPECT_FALSE(cells->count("A" + std::to_string(expected[s].size() + 2)));
    }
    const auto book = zipEntry(target, "xl/workbook.xml");
    ASSERT_TRUE(book);
    EXPECT_NE(book->find("name=\"Tabelle3\""), std::string::npos);
}

TEST(TableXlsx, ReplacesAnOlderWorkbookAndLeavesNoTemporaryFile) {
    TempDir dir;
    const fs::path target = dir.path() / "summary.xlsx";
    writeBytes(target, "old");
    ASSERT_TRUE(writeTableXlsx(summary(), target).ok());
    EXPECT_EQ(readBytes(target).substr(0, 2), "PK");
    EXPECT_TRUE(strayFiles(dir.path(), {"summary.xlsx"}).empty());
}

TEST(TableXlsx, AnUnfinishedWorkbookKeepsTheOlderFile) {
    TempDir dir;
    const fs::path target = dir.path() / "summary.xlsx";
    writeBytes(target, "old");
    {
        XlsxTableWriter writer;
        ASSERT_TRUE(writer.begin(target, {"Datei"}).ok());
        ASSERT_TRUE(writer.addRow({TableCell::ofText("x")}).ok());
        EXPECT_FALSE(strayFiles(dir.path(), {"summary.xlsx"}).empty());  // being built beside it
    }
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_TRUE(strayFiles(dir.path(), {"summary.xlsx"}).empty());
}

TEST(TableXlsx, TargetsThatCannotBeWrittenAreNamedWithTheKindOfFailure) {
    TempDir dir;
    fs::create_directory(dir.path() / "folder.xlsx");
    writeBytes(dir.path() / "file", "x");
    struct Row {
        const char* name;
        fs::path target;
        ErrorKind kind;
    } rows[] = {
        {"missing folder", dir.path() / "no" / "t.xlsx", ErrorKind::NotFound},
        {"target is a folder", dir.path() / "folder.xlsx", ErrorKind::IsAFolder},
        {"file in the way of a folder", dir.path() / "file" / "t.xlsx", ErrorKind::NotAFolder},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Status s = writeTableXlsx(summary(), row.target);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind(), row.kind);
        EXPECT_NE(s.error().message().find(row.target.string()), std::string::npos) << s.error().message();
    }
    EXPECT_TRUE(strayFiles(dir.path(), {"folder.xlsx", "file"}).empty());
}

}  // namespace
}  // namespace wurlo
