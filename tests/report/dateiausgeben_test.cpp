#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/extraction.h"
#include "form/form1.h"
#include "report/report_text.h"
#include "report/short_date.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_privileges.h"
#include "text/path_text.h"
#include "version/version.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

const std::string kHyphens(50, '-');
// "BENENNUNG", 10 fill blanks and the colon in column 22.
const std::string kBenennung = "BENENNUNG" + std::string(10, ' ') + "  :  ";

class Dateiausgeben : public ::testing::Test {
protected:
    void SetUp() override {
        clock.now = std::chrono::system_clock::from_time_t(1735041600);
        form.host = &clock;
        form.txt_Pfad = dir.path().string();
        form.lbl_File = "/m/x.prt.29";
        form.List_param.items = {"BENENNUNG", "AB", "ABC"};
        form.List_ergeb.items = {"Welle", "- nicht belegt -", "42"};
    }
    [[nodiscard]] std::string reportFile() const { return dir.file("x__Parameter.txt"); }
    [[nodiscard]] std::string dateLine() { return shortDate(clock.now) + "\r\n"; }

    TempDir dir;
    test::FakeFormHost clock;
    Form1 form;
};

TEST_F(Dateiausgeben, PartReportBytes) {
    form.Dateiausgeben();
    const std::string expected =
        "Parameter zu Datei\r\n"
        "/m/x.prt.29\r\n" +
        kHyphens + "\r\n" + kBenennung +
        "Welle\r\n"
        "AB  :  - nicht belegt -\r\n"
        "ABC                  :  42\r\n" +
        kHyphens + "\r\n" + "WURLO " + std::string(wurlo::kVersion) + "\r\n" + dateLine();
    EXPECT_EQ(readBytes(reportFile()), expected);
    EXPECT_EQ(form.Pfad, reportFile());
    EXPECT_EQ(form.lbl_status, "Datei gespeichert");
    EXPECT_TRUE(form.cmd_exec.Visible);
    EXPECT_TRUE(form.LastReportSaved());
}

TEST_F(Dateiausgeben, AssemblyComponentsFollowACarriageReturnLine) {
    form.lbl_File = "/m/x.asm.3";
    form.List_ASM.items = {"folgende Teile sind in diese Baugruppe eingebaut:", "WELLE", "", "ZAHNRAD_Ü"};
    form.List_ergeb.items = {"Getriebe"};
    form.Dateiausgeben();
    const std::string expected = "Parameter zu Datei\r\n/m/x.asm.3\r\n" + kHyphens + "\r\n" + kBenennung +
                                 "Getriebe\r\n"
                                 "\r\r\n"
                                 "folgende Teile sind in diese Baugruppe eingebaut:\r\n"
                                 "WELLE\r\n"
                                 "\r\n"
                                 "ZAHNRAD_Ü\r\n" +
                                 kHyphens + "\r\nWURLO " + std::string(wurlo::kVersion) + "\r\n" + dateLine();
    // In the report's code page: the UTF-8 bytes on Linux, one byte for "Ü" on Windows.
    EXPECT_EQ(readBytes(reportFile()), toReportEncoding(expected));
}

TEST_F(Dateiausgeben, EmptyRunWritesSixLinesWithTheDateLast) {
    form.List_param.items.clear();
    form.List_ergeb.items.clear();
    form.Dateiausgeben();
    const std::string text = readBytes(reportFile());
    EXPECT_EQ(text, "Parameter zu Datei\r\n/m/x.prt.29\r\n" + kHyphens + "\r\n" + kHyphens + "\r\nWURLO " +
                        std::string(wurlo::kVersion) + "\r\n" + dateLine());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(Dateiausgeben, LinesFollowTheValuesNotTheNames) {
    // After an empty name the run stops, so there are fewer values than names.
    form.List_param.items = {"BENENNUNG", "", "MATERIAL"};
    form.List_ergeb.items = {"Welle"};
    form.Dateiausgeben();
    const std::string text = readBytes(reportFile());
    EXPECT_NE(text.find(kBenennung + "Welle\r\n" + kHyphens), std::string::npos);
    EXPECT_EQ(text.find("MATERIAL"), std::string::npos);
}

TEST_F(Dateiausgeben, ReplacesTheReportOfTheSameBaseName) {
    writeBytes(reportFile(),
               "old report that is longer than the new one ......................................"
               "...............................................................................");
    form.lbl_File = "/m/x.asm.5";
    form.List_ergeb.items = {"neu"};
    form.Dateiausgeben();
    const std::string text = readBytes(reportFile());
    EXPECT_EQ(text.rfind("Parameter zu Datei\r\n/m/x.asm.5\r\n", 0), 0u);
    EXPECT_EQ(text.find("old report"), std::string::npos);
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(Dateiausgeben, FolderTextEndingInASeparatorKeepsBothSeparators) {
    form.txt_Pfad = dir.path().string() + "/";
    form.Dateiausgeben();
    EXPECT_EQ(form.Pfad, dir.path().string() + "/" + kNativeSeparator + "x__Parameter.txt");
    EXPECT_TRUE(fs::exists(reportFile()));
}

// A model file that is there but cannot be opened keeps its problem in the
// status line; the report is still written and can be opened.
TEST_F(Dateiausgeben, UnreadableModelFileStaysVisibleInTheStatus) {
    const std::string model = dir.file("locked.prt.1");
    writeBytes(model, "#BasicData");
    fs::permissions(model, fs::perms::none);
    test::runWithoutPrivileges(dir.path(), [&] {
        if (std::ifstream(model).is_open()) GTEST_SKIP() << "permissions do not apply to this user";
        form.lbl_File = model;
        // What the run says of a file it cannot read.
        const std::string unreadable = std::string(kStatusUnreadablePrefix) + model;
        form.lbl_status = unreadable;
        form.Dateiausgeben();
        EXPECT_TRUE(form.LastReportSaved());
        EXPECT_EQ(form.lbl_status, unreadable);
        EXPECT_TRUE(form.cmd_exec.Visible);
    });
}

// Where the report cannot be written, the old report survives, nothing claims
// success and the status names the path.
TEST_F(Dateiausgeben, FailedWriteKeepsTheOldReportAndSaysSo) {
    struct Row {
        const char* name;
        std::function<std::string(const TempDir&)> prepare;  // returns txt_Pfad
    };
    const Row rows[] = {
        {"missing folder", [](const TempDir& d) { return d.file("no/such/folder"); }},
        {"folder is a file",
         [](const TempDir& d) {
             writeBytes(d.path() / "plain", "x");
             return d.file("plain");
         }},
        {"report name is a folder",
         [](const TempDir& d) {
             fs::create_directory(d.path() / "out");
             fs::create_directory(d.path() / "out" / "x__Parameter.txt");
             return d.file("out");
         }},
        {"read-only folder",
         [](const TempDir& d) {
             fs::create_directory(d.path() / "ro");
             writeBytes(d.path() / "ro" / "x__Parameter.txt", "old report");
             fs::permissions(d.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
             return d.file("ro");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir d;
        Form1 f;
        f.host = &clock;
        f.lbl_File = "/m/x.prt.29";
        f.List_ergeb.items = {"v"};
        f.List_param.items = {"BENENNUNG"};
        f.txt_Pfad = row.prepare(d);
        const std::string target = f.txt_Pfad + kNativeSeparator + "x__Parameter.txt";
        if (std::string(row.name) == "read-only folder" && std::ofstream(f.txt_Pfad + "/probe").is_open())
            continue;  // the superuser writes anyway
        const std::string before = fs::is_regular_file(target) ? readBytes(target) : std::string();

        f.cmd_exec.Visible = true;  // left from an earlier report
        f.Dateiausgeben();

        EXPECT_FALSE(f.LastReportSaved());
        EXPECT_FALSE(f.cmd_exec.Visible);
        EXPECT_EQ(f.lastReportPath, target);
        EXPECT_EQ(f.Pfad, "") << "no path shown for a report that was never written";
        EXPECT_EQ(f.lbl_status.find("Datei gespeichert"), std::string::npos) << f.lbl_status;
        EXPECT_NE(f.lbl_status.find(target), std::string::npos) << f.lbl_status;
        EXPECT_EQ(f.lbl_status.rfind("Datei nicht gespeichert", 0), 0u) << f.lbl_status;
        if (!before.empty()) {
            EXPECT_EQ(readBytes(target), before);
        }
    }
}

TEST_F(Dateiausgeben, ASuccessAfterAFailureClaimsSuccessAgain) {
    form.txt_Pfad = dir.file("missing");
    form.Dateiausgeben();
    ASSERT_FALSE(form.LastReportSaved());
    form.txt_Pfad = dir.path().string();
    form.Dateiausgeben();
    EXPECT_TRUE(form.LastReportSaved());
    EXPECT_EQ(form.lbl_status, "Datei gespeichert");
}

}  // namespace
}  // namespace wurlo
