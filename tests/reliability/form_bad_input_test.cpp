// Bad model files and parameter names through Form1, as the window runs
// them: what the status line says, which values come out, what the report
// holds and whether the open button shows.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "form/form1.h"
#include "tests/reliability/model_fixture.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_privileges.h"
#include "text/visible_text.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;

class FormRun : public ::testing::Test {
protected:
    void SetUp() override {
        out = dir.path() / "out";
        fs::create_directories(out);
        form.host = &host;
        form.txt_Pfad = out.string();
        form.List_param.Clear();
        form.List_param.AddItem("BENENNUNG");
        // The byte cut's way through bad input; the table's fallback on
        // the same files is the value source's test.
        form.chk_Tabelle = false;
    }

    void run(const std::string& modelFile) {
        form.lbl_File = modelFile;
        form.Parametersuche();
    }

    [[nodiscard]] std::string report(const std::string& baseName) const {
        return test::readBytes(out / (baseName + "__Parameter.txt"));
    }

    test::TempDir dir;
    fs::path out;
    test::FakeFormHost host;
    Form1 form;
};

TEST_F(FormRun, ModelFilesThatCannotBeRead) {
    fs::create_directories(dir.path() / "ordner.prt.1");
    test::writeBytes(dir.path() / "leer.prt.1", "");
    struct Row {
        const char* name;
        std::string file;
        std::string status;
        std::vector<std::string> values;
    };
    const std::vector<Row> rows = {
        // The report is written, but the status line keeps saying that
        // there was no file to read.
        {"folder", dir.file("ordner.prt.1"), "Bitte zuerst eine Datei wählen !!! ", {}},
        {"missing", dir.file("fehlt.prt.1"), "Bitte zuerst eine Datei wählen !!! ", {}},
        // An empty file is read, but it is no model file: the status says so.
        {"empty file",
         dir.file("leer.prt.1"),
         "Keine Modelldatei: Datei gespeichert, ohne Werte",
         {"- nicht belegt -"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        run(row.file);
        EXPECT_EQ(form.List_ergeb.items, row.values);
        EXPECT_EQ(form.lbl_status, row.status);
        EXPECT_TRUE(form.LastReportSaved());
        const std::string text = report(Form1::Zerlege(row.file));
        EXPECT_EQ(text.find("BENENNUNG            :  ") != std::string::npos, !row.values.empty());
    }
}

TEST_F(FormRun, UnreadableFileIsNamedInTheStatusLine) {
    const std::string locked = dir.file("gesperrt.prt.1");
    test::writeBytes(locked, test::partWithValue("WELLE_40"));
    fs::permissions(locked, fs::perms::none);
    test::runWithoutPrivileges(dir.path(), [&] {
        if (std::ifstream(locked).is_open()) GTEST_SKIP() << "this user reads files without read permission";
        run(locked);
        EXPECT_EQ(form.lbl_status, "Die Datei kann nicht gelesen werden: " + locked);
        EXPECT_TRUE(form.List_ergeb.items.empty());
        EXPECT_EQ(report("gesperrt").find("WELLE"), std::string::npos);
    });
}

TEST_F(FormRun, NamesThatCannotBeFoundOrAreUnusual) {
    const std::string longName = std::string(4999, 'B') + "X";
    const std::string withNul("BENE\0NNUNG", 10);
    const std::string afterMarker = "\xF7\x13" + std::string(5001, '\x01');
    // The long name ends a long run of its own first letter, where a skip
    // table alone falls back to comparing almost every position.
    const std::string bytes = test::partWithValue("WELLE_40") + std::string(200000, 'B') + "X" +
                              std::string("\0xLANG_1", 8) + afterMarker + withNul +
                              std::string("\0xNUL_2", 7) + afterMarker;
    const std::string file = dir.file("namen.prt.1");
    test::writeBytes(file, bytes);
    form.List_param.Clear();
    for (const std::string& name : {std::string("BENENNUNG"), std::string("BENENNUNG\u4e2d"),
                                    std::string("BENENNUNG\xff"), longName, withNul})
        form.List_param.AddItem(name);
    run(file);
    ASSERT_EQ(form.List_ergeb.ListCount(), 5);
    EXPECT_EQ(form.List_ergeb.items[0], "WELLE_40");
    EXPECT_EQ(form.List_ergeb.items[1], "- nicht belegt -");  // no Windows-1252 form
    EXPECT_EQ(form.List_ergeb.items[2], "- nicht belegt -");  // not UTF-8
    EXPECT_EQ(form.List_ergeb.items[3], "LANG_1");
    EXPECT_EQ(form.List_ergeb.items[4], "NUL_2");
    EXPECT_EQ(form.lbl_status, "Datei gespeichert");
    // Every name reaches the report, its NUL shown as text so the line stays
    // one line of plain text.
    EXPECT_NE(report("namen").find(visibleText(withNul)), std::string::npos);
}

TEST_F(FormRun, FileThatGrowsAndShrinksWhileItIsRead) {
    const std::string file = dir.file("wandert.prt.1");
    const std::string full = test::partWithValue("WELLE_40");
    test::writeBytes(file, full);
    std::atomic<bool> done{false};
    // Appends behind the value and cuts back into the padding in front of the
    // name, so that every state a reader can meet is whole up to its end.
    std::thread writer([&] {
        for (int round = 0; !done; ++round) {
            std::error_code ec;
            switch (round % 3) {
                case 0: {
                    std::ofstream grow(file, std::ios::binary | std::ios::app);
                    grow << std::string(70000, 'z');
                    break;
                }
                case 1:
                    fs::resize_file(file, 1000, ec);
                    break;
                default:
                    test::writeBytes(file, full);
            }
        }
    });
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        run(file);
        for (const std::string& value : form.List_ergeb.items) seen.insert(value);
        ASSERT_TRUE(form.List_ergeb.ListCount() <= 1);
        ASSERT_TRUE(form.LastReportSaved());
    }
    done = true;
    writer.join();
    for (const std::string& value : seen)
        EXPECT_TRUE(value == "WELLE_40" || value == "- nicht belegt -") << value;
}

TEST_F(FormRun, PathOfFortyThousandCharacters) {
    const std::string file =
        (dir.path() / std::string(200, 'a') / (std::string(39800, 'b') + ".prt.1")).string();
    run(file);
    EXPECT_TRUE(form.List_ergeb.items.empty());
    EXPECT_FALSE(form.LastReportSaved());
    EXPECT_FALSE(form.cmd_exec.Visible);
    EXPECT_EQ(form.lbl_status.rfind("Datei nicht gespeichert (", 0), 0u) << form.lbl_status;
}

}  // namespace
}  // namespace wurlo
