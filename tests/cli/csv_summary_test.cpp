#include "cli/csv_summary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "engine/extraction.h"
#include "form/form1.h"
#include "report/csv_table.h"

namespace wurlo::cli {
namespace {

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    struct Row {
        const char* name;
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {"plain", "Welle_12 (A)", "Welle_12 (A)"},
        {"empty", "", ""},
        {"comma", "a,b", "\"a,b\""},
        {"quote doubled", "7\" Rad", "\"7\"\" Rad\""},
        {"line feed", "a\nb", "\"a\nb\""},
        {"carriage return", "a\rb", "\"a\rb\""},
        {"blanks kept as they are", " a ", " a "},
        {"umlauts pass as UTF-8", "Gehäuse", "Gehäuse"},
        {"bytes that are not UTF-8", "Geh\xE4use", "Geh\xEF\xBF\xBDuse"},
        {"cut sequence at the end", "ab\xC3", "ab\xEF\xBF\xBD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(csvField(row.in), row.out);
    }
    EXPECT_EQ(csvRow({"a", "b,c", ""}), "a,\"b,c\",\r\n");
}

struct SummaryRow : ::testing::Test {
    SummaryRow() { form.lbl_File = "d/x.asm.3"; }
    Form1 form;
    const std::vector<std::string> names{"BENENNUNG", "WERKSTOFF", "GEWICHT"};
};

TEST_F(SummaryRow, PartAssemblyAndUnreadableFile) {
    form.List_ergeb.items = {"Welle", "- nicht belegt -", "1,5"};
    EXPECT_EQ(summaryRow(form, names, true), "d/x.asm.3,Welle,'- nicht belegt -,\"1,5\",\r\n")
        << "part: no count";

    form.List_ASM.items = {std::string(kAssemblyHeader), "LAGER", "", "LAGER"};
    EXPECT_EQ(summaryRow(form, names, true), "d/x.asm.3,Welle,'- nicht belegt -,\"1,5\",2\r\n")
        << "every component name counts, a repeated one too, an empty line not";

    form.List_ASM.items = {std::string(kAssemblyHeader), ""};
    EXPECT_EQ(summaryRow(form, names, true), "d/x.asm.3,Welle,'- nicht belegt -,\"1,5\",0\r\n")
        << "an assembly without components";

    form.List_ergeb.items.clear();
    form.List_ASM.items = {std::string(kAssemblyHeader), ""};
    EXPECT_EQ(summaryRow(form, names, false), "d/x.asm.3,,,,\r\n") << "a file that was not read";
}

TEST_F(SummaryRow, ValuesMissingAfterAnEmptyNameLeaveEmptyCells) {
    const std::vector<std::string> list{"BENENNUNG", "", "GEWICHT"};
    form.List_ergeb.items = {"Welle"};
    EXPECT_EQ(summaryHeader(list), "Datei,BENENNUNG,,GEWICHT,Bauteile\r\n");
    EXPECT_EQ(summaryRow(form, list, true), "d/x.asm.3,Welle,,,\r\n");
}

TEST(ProgressLine, DrawsInPlaceAndWipesItself) {
    std::ostringstream shown;
    {
        ProgressLine line(true, shown);
        line.update(1, 10);
        line.update(2, 10);   // too soon after the first: not drawn
        line.update(10, 10);  // the last one always is
    }
    const std::string text = shown.str();
    EXPECT_EQ(text.find("2 of 10"), std::string::npos);
    EXPECT_EQ(text.rfind("\r1 of 10 files, ", 0), 0U);
    const std::size_t last = text.find("\r10 of 10 files, ");
    ASSERT_NE(last, std::string::npos);
    const std::size_t width = text.find('\r', last + 1) - last - 1;
    EXPECT_EQ(text.substr(text.size() - width - 2), "\r" + std::string(width, ' ') + "\r")
        << "wiped at the end";

    std::ostringstream silent;
    {
        ProgressLine line(false, silent);
        line.update(10, 10);
        line.clear();
    }
    EXPECT_EQ(silent.str(), "");
}

}  // namespace
}  // namespace wurlo::cli
