#include "cli/file_output.h"

#include <gtest/gtest.h>

#include "form/form1.h"

namespace wurlo::cli {
namespace {

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsUtf8) {
    struct Row {
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {"a\"b\\c/d", R"("a\"b\\c/d")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\x01\x1f\x00", 3), R"("\u0001\u001f\u0000")"},
        {"\x7f", "\"\x7f\""},
        {"ÖLSCHRAUBE €", "\"ÖLSCHRAUBE €\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        // Bytes that are not UTF-8: a lone byte, a cut sequence, an overlong
        // form and an encoded surrogate each become U+FFFD per byte.
        {"a\xFF"
         "b",
         R"("a\ufffdb")"},
        {"x\xC3", R"("x\ufffd")"},
        {"\xC0\xAF", R"("\ufffd\ufffd")"},
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
        {"\xE2\x82", R"("\ufffd\ufffd")"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.out);
        EXPECT_EQ(jsonString(row.in), row.out);
    }
}

TEST(FileOutput, PairsValuesWithNamesAndDropsTheAssemblyHeader) {
    Form1 form;
    form.chk_Tabelle = false;  // the byte cut's output has no source and no types
    form.lbl_File = "m/x.asm.3";
    form.lastReportPath = "out/x__Parameter.txt";
    form.lbl_status = "Datei gespeichert";
    form.List_param.items = {"BENENNUNG", "", "MATERIAL"};
    form.List_ergeb.items = {"Getriebe"};
    form.List_ASM.items = {"folgende Teile sind in diese Baugruppe eingebaut:", "WELLE", ""};

    const FileResult r = collectResult(form);
    EXPECT_EQ(r.parameters, (std::vector<std::pair<std::string, std::string>>{{"BENENNUNG", "Getriebe"}}));
    EXPECT_EQ(r.components, (std::vector<std::string>{"WELLE", ""}));
    EXPECT_FALSE(r.read);  // there is no such model file
    EXPECT_EQ(r.readProblem, "no such file");

    EXPECT_EQ(textOutput(r),
              "m/x.asm.3\n"
              "report: out/x__Parameter.txt (not written)\n"
              "BENENNUNG  :  Getriebe\n"
              "components:\n"
              "  WELLE\n"
              "  \n");
    EXPECT_EQ(
        jsonLine(r),
        R"({"file":"m/x.asm.3","report":"out/x__Parameter.txt","saved":false,"status":"Datei gespeichert",)"
        R"("parameters":[{"name":"BENENNUNG","value":"Getriebe"}],"components":["WELLE",""]})"
        "\n");
}

TEST(FileOutput, DefaultNameListIsBenennung) {
    CliArgs args;
    EXPECT_EQ(parameterNames(args), std::vector<std::string>{"BENENNUNG"});
    args.namesGiven = true;
    args.names = {""};
    EXPECT_EQ(parameterNames(args), std::vector<std::string>{""});
}

}  // namespace
}  // namespace wurlo::cli
