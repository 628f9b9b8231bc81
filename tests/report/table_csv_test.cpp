#include "report/table_csv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "report/export_failure.h"
#include "tests/support/temp_dir.h"

namespace wurlo {
namespace {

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

TEST(TableCsv, GermanDialectSeparatesBySemicolonsWithDecimalCommas) {
    ResultTable table;
    table.header = {"Datei", "MASSE", "Bauteile"};
    table.rows = {
        {TableCell::ofText("a;b.prt.1"), TableCell::ofNumber(0.5, "0.5"), TableCell::empty()},
        // Only numbers get the comma; a text keeps its points, and a field
        // with a comma needs no quotes here.
        {TableCell::ofText("x.prt.1.2"), TableCell::ofText("1,5 kg"), TableCell::ofNumber(12, "12")}};
    EXPECT_EQ(csvTableText(table, CsvDialect::German),
              "\xEF\xBB\xBF"
              "Datei;MASSE;Bauteile\r\n"
              "\"a;b.prt.1\";0,5;\r\n"
              "x.prt.1.2;1,5 kg;12\r\n");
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
