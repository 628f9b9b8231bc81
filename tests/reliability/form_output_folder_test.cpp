// Reports that cannot be written, through Form1: the status line says why
// in German, the open button stays hidden, no half-written or temporary
// file is left, and the previous report of that name survives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "form/form1.h"
#include "tests/reliability/model_fixture.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_privileges.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;

// Each test points Form1 at a model whose BENENNUNG is NEU and gives it an output folder that is
// unusable in its own way: absent, a plain file, without write permission, or full. expectRefused
// does the run and the common checks, and the tests then compare what lies in the folder through
// namesIn and against kOldReport. Two tests depend on the rights of the user and skip themselves:
// one needs a user whom folder permissions bind, the other one who may mount a tmpfs.
constexpr const char* kOldReport = "alter Bericht\r\n";

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they can be compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class OutputFolder : public ::testing::Test {
protected:
    void SetUp() override {
        model = dir.file("welle.prt.1");
        test::writeBytes(model, test::partWithValue("NEU"));
        form.host = &host;
        form.List_param.Clear();
        form.List_param.AddItem("BENENNUNG");
        form.lbl_File = model;
        form.chk_Tabelle = false;  // the fixture has no table; its status would say so
    }

    // Runs the extraction into folder and checks what every refused write
    // must leave behind.
    void expectRefused(const fs::path& folder, const std::string& reason) {
        form.txt_Pfad = folder.string();
        form.cmd_exec.Visible = true;
        form.Parametersuche();
        const std::string report = (folder / "welle__Parameter.txt").string();
        EXPECT_FALSE(form.LastReportSaved());
        EXPECT_FALSE(form.cmd_exec.Visible);
        EXPECT_EQ(form.lastReportPath, report);
        EXPECT_EQ(form.Pfad, "") << "no path shown for a report that was never written";
        EXPECT_EQ(form.lbl_status, "Datei nicht gespeichert (" + reason + "): " + report);
        // The values were found all the same; only the report is missing.
        EXPECT_EQ(form.List_ergeb.items, std::vector<std::string>{"NEU"});
    }

    test::TempDir dir;
    std::string model;
    test::FakeFormHost host;
    Form1 form;
};

TEST_F(OutputFolder, MissingOrAFile) {
    test::writeBytes(dir.path() / "datei", "x");
    expectRefused(dir.path() / "fehlt", "Ordner nicht gefunden");
    expectRefused(dir.path() / "datei", "Ordner nicht gefunden");
    EXPECT_EQ(test::readBytes(dir.path() / "datei"), "x");
}

TEST_F(OutputFolder, ReadOnlyKeepsThePreviousReport) {
    const fs::path folder = dir.path() / "nurlesen";
    fs::create_directories(folder);
    test::writeBytes(folder / "welle__Parameter.txt", kOldReport);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    test::runWithoutPrivileges(dir.path(), [&] {
        if (std::ofstream(folder / "probe").is_open()) {
            fs::remove(folder / "probe");
            GTEST_SKIP() << "this user writes into read-only folders";
        }
        expectRefused(folder, "keine Schreibberechtigung");
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"welle__Parameter.txt"});
        EXPECT_EQ(test::readBytes(folder / "welle__Parameter.txt"), kOldReport);
    });
    fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(OutputFolder, FullFileSystemKeepsThePreviousReport) {
    const fs::path folder = dir.path() / "voll";
    fs::create_directories(folder);
    const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + folder.string() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "mounting a small file system needs root";
    // Written while there is still room; the filler takes the rest.
    test::writeBytes(folder / "welle__Parameter.txt", kOldReport);
    {
        // The flush after each block makes a full disk show at once instead of staying in the
        // stream's buffer. At most 128 blocks of 512 bytes fit into 64k, so the loop ends soon.
        std::ofstream filler(folder / "fueller", std::ios::binary);
        const std::string block(512, '\0');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    expectRefused(folder, "kein Platz auf dem Datenträger");
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"fueller", "welle__Parameter.txt"}));
    EXPECT_EQ(test::readBytes(folder / "welle__Parameter.txt"), kOldReport);
    // The next write, once there is room again, succeeds and says so.
    fs::remove(folder / "fueller");
    form.Parametersuche();
    EXPECT_TRUE(form.LastReportSaved());
    EXPECT_EQ(form.lbl_status, "Datei gespeichert");
    EXPECT_NE(test::readBytes(folder / "welle__Parameter.txt").find("NEU"), std::string::npos);
    const std::string umount = "umount '" + folder.string() + "'";
    EXPECT_EQ(std::system(umount.c_str()), 0);
}

}  // namespace
}  // namespace wurlo
