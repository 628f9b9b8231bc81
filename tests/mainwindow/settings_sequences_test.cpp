// The restoring and saving sequences against an in-memory store.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "form/form1.h"
#include "mainwindow/platform_folders.h"
#include "tests/support/recording_store.h"
#include "tests/support/temp_dir.h"

namespace wurlo {
namespace {

using test::RecordingStore;
using test::TempDir;

// A record as start-up leaves it just before the restore: the lists at a
// known initial folder and the name list emptied.
struct RestoreFixture {
    explicit RestoreFixture(const std::string& initialFolder) {
        form.store = &store;
        form.Drive1.Drive = form.Drive2.Drive = "/";
        form.Dir1.Path = form.Dir2.Path = initialFolder;
        form.Dir1_Change();
        form.List_param.Clear();
    }
    RecordingStore store;
    Form1 form;
};

std::string makeFolder(const TempDir& dir, const std::string& name) {
    std::filesystem::create_directories(dir.path() / name);
    return dir.file(name);
}

TEST(RestoreSettings, EmptyStoreGivesTheFirstRunState) {
    TempDir dir;
    RestoreFixture f(dir.file(""));
    f.form.RestoreSettings();

    // The folder lists start at the home folder (the test run provides one).
    if (Form1::DirExists(defaultFolder())) {
        EXPECT_EQ(f.form.Dir1.Path, defaultFolder());
        EXPECT_EQ(f.form.Dir2.Path, defaultFolder());
    }
    EXPECT_EQ(f.form.lbl_Dir, f.form.Dir1.Path);
    // The first-run marker opens the output panel at the platform's default folder.
    EXPECT_EQ(f.form.txt_Pfad, defaultFolder());
    EXPECT_TRUE(f.form.Frame5.Visible);
    EXPECT_EQ(f.form.txt_file, "test.prt.1");
    EXPECT_EQ(f.form.lbl_cnt, "1");
    EXPECT_EQ(f.form.List_param.items, std::vector<std::string>{"BENENNUNG"});
    EXPECT_TRUE(f.store.writes.empty()) << "restoring writes nothing";
}

TEST(RestoreSettings, StoredValuesWinOverWhatTheDriveAndFolderChangesSet) {
    TempDir dir;
    const std::string parts = makeFolder(dir, "parts");
    const std::string out = makeFolder(dir, "out");
    RestoreFixture f(dir.file(""));
    f.store.put("Drive1.Drive", "/");
    f.store.put("Drive2.Drive", "/");
    f.store.put("Dir1.Path", parts);
    f.store.put("Dir2.Path", out);
    f.store.put("txt_Pfad.Text", "typed elsewhere");
    f.store.put("txt_file.Text", "welle.prt.3");
    f.store.put("lbl_cnt.Caption", "3");
    f.store.put("0", "A");
    f.store.put("1", "");
    f.store.put("2", "C");
    f.form.RestoreSettings();

    EXPECT_EQ(f.form.Drive1.Drive, "/");
    EXPECT_EQ(f.form.Dir1.Path, parts);
    EXPECT_EQ(f.form.File1.Path, parts);
    EXPECT_EQ(f.form.lbl_Dir, parts);
    EXPECT_EQ(f.form.Dir2.Path, out);
    // The change of Dir2 wrote the folder into txt_Pfad; the stored text came after it.
    EXPECT_EQ(f.form.txt_Pfad, "typed elsewhere");
    EXPECT_FALSE(f.form.Frame5.Visible);
    EXPECT_EQ(f.form.txt_file, "welle.prt.3");
    // An empty name comes back empty, not as the default name.
    EXPECT_EQ(f.form.List_param.items, (std::vector<std::string>{"A", "", "C"}));
}

TEST(RestoreSettings, RejectedDrivesAndFoldersLeaveTheInitialFolder) {
    TempDir dir;
    const std::string initial = makeFolder(dir, "initial");
    const std::string gone = makeFolder(dir, "gone");
    std::filesystem::remove(dir.path() / "gone");
    RestoreFixture f(initial);
    f.store.put("Drive1.Drive", dir.file("no such drive"));
    f.store.put("Dir1.Path", gone);
    f.store.put("Dir2.Path", dir.file("missing"));
    f.form.RestoreSettings();

    EXPECT_EQ(f.form.Drive1.Drive, "/");
    EXPECT_EQ(f.form.Dir1.Path, initial);
    EXPECT_EQ(f.form.lbl_Dir, initial);
    EXPECT_EQ(f.form.File1.Path, initial);
}

TEST(RestoreSettings, RejectedDriveAndAcceptedFolderAreNotBroughtIntoLine) {
    TempDir dir;
    const std::string parts = makeFolder(dir, "parts");
    RestoreFixture f(dir.file(""));
    f.store.put("Drive1.Drive", "c:");  // no such folder here
    f.store.put("Dir1.Path", parts);
    f.form.RestoreSettings();
    EXPECT_EQ(f.form.Drive1.Drive, "/");
    EXPECT_EQ(f.form.Dir1.Path, parts);
}

TEST(RestoreSettings, OnlyTheExactFirstRunMarkerOpensTheOutputPanel) {
    struct Row {
        const char* stored;
        bool panelOpens;
    };
    const Row rows[] = {{"C::", true}, {"c::", false}, {"C:: ", false}, {"", false}, {"/tmp/out/", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        TempDir dir;
        RestoreFixture f(dir.file(""));
        f.store.put("txt_Pfad.Text", row.stored);
        f.form.RestoreSettings();
        EXPECT_EQ(f.form.Frame5.Visible, row.panelOpens);
        EXPECT_EQ(f.form.txt_Pfad, row.panelOpens ? defaultFolder() : std::string(row.stored));
    }
}

TEST(RestoreSettings, StoredCountsGiveTheListLength) {
    struct Row {
        const char* count;
        std::size_t entries;
        const char* lbl_cnt;  // what lbl_cnt holds afterwards
    };
    const Row rows[] = {
        {"0", 0, "0"},
        {"1", 1, "1"},
        {"4", 4, "4"},
        {" 2 ", 2, " 2 "},
        {"2.5", 3, "2.5"},  // 1.5 rounds to 2
        {"3.5", 3, "3.5"},  // 2.5 rounds to 2
        {"-5", 0, "-5"},    // nothing to read
        // Texts that are no count are treated as if no count were stored.
        {"abc", 1, "1"},
        {"", 1, "1"},
        {"99999", 1, "1"},
        {"1e9", 1, "1"},
        {"0x10", 1, "1"},
        {"nan", 1, "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        TempDir dir;
        RestoreFixture f(dir.file(""));
        f.store.put("lbl_cnt.Caption", row.count);
        f.store.put("0", "ERSTER");
        f.store.put("1", "ZWEITER");
        f.form.RestoreSettings();
        EXPECT_EQ(f.form.List_param.items.size(), row.entries);
        EXPECT_EQ(f.form.lbl_cnt, row.lbl_cnt);
        // Keys below the count that are missing yield the default name.
        for (std::size_t i = 2; i < f.form.List_param.items.size(); ++i)
            EXPECT_EQ(f.form.List_param.items[i], "BENENNUNG");
        if (row.entries > 0) {
            EXPECT_EQ(f.form.List_param.items[0], "ERSTER");
        }
    }
}

// A form with folders to save, and a list of names.
struct SaveFixture {
    SaveFixture() {
        form.store = &store;
        form.Drive1.Drive = "/";
        form.Dir1.Path = dir.file("");
        form.Drive2.Drive = "/";
        form.Dir2.Path = dir.file("");
        form.txt_Pfad = "out/";
    }
    TempDir dir;
    RecordingStore store;
    Form1 form;
};

TEST(SaveSettings, WritesTheKeysInOrder) {
    SaveFixture f;
    f.form.List_param.items = {"A", "B"};
    f.form.SaveSettings();
    EXPECT_EQ(f.store.writes,
              (std::vector<std::string>{"Drive1.Drive", "Dir1.Path", "Drive2.Drive", "Dir2.Path",
                                        "txt_Pfad.Text", "lbl_cnt.Caption", "0", "1", "Werte"}));
    EXPECT_EQ(f.store.get("txt_Pfad.Text"), "out/");
    EXPECT_EQ(f.store.get("Dir1.Path"), f.form.Dir1.Path);
}

TEST(SaveSettings, CountComesFromTheListNotFromASelectedIndex) {
    SaveFixture f;
    f.form.List_param.items = {"A", "B", "C"};
    f.form.lbl_cnt = "1";  // the index of the entry clicked last
    f.form.SaveSettings();
    EXPECT_EQ(f.form.lbl_cnt, "3");
    EXPECT_EQ(f.store.get("lbl_cnt.Caption"), "3");
    EXPECT_EQ(f.store.get("2"), "C");
}

TEST(SaveSettings, ShrunkenListKeepsOldKeysButRestoresOnlyTheCurrentNames) {
    SaveFixture f;
    f.form.List_param.items = {"A", "B", "C", "D", "E"};
    f.form.SaveSettings();
    f.form.List_param.items = {"X", "Y"};
    f.form.SaveSettings();

    EXPECT_EQ(f.store.get("lbl_cnt.Caption"), "2");
    EXPECT_EQ(f.store.get("0"), "X");
    EXPECT_EQ(f.store.get("1"), "Y");
    EXPECT_EQ(f.store.get("2"), "C");
    EXPECT_EQ(f.store.get("4"), "E");

    RestoreFixture next(f.dir.file(""));
    next.form.store = &f.store;
    next.form.RestoreSettings();
    EXPECT_EQ(next.form.List_param.items, (std::vector<std::string>{"X", "Y"}));
}

TEST(SaveSettings, EmptiedListStoresCountZeroAndComesBackEmpty) {
    SaveFixture f;
    f.form.List_param.items = {"A"};
    f.form.SaveSettings();
    f.form.cmd_clear_Click();
    f.form.SaveSettings();
    EXPECT_EQ(f.store.get("lbl_cnt.Caption"), "0");

    RestoreFixture next(f.dir.file(""));
    next.form.store = &f.store;
    next.form.RestoreSettings();
    EXPECT_TRUE(next.form.List_param.items.empty());
}

TEST(SaveSettings, FailingStoreIsReportedAndNothingElseHappens) {
    SaveFixture f;
    f.store.setWritable(false);
    f.form.List_param.items = {"A"};
    f.form.SaveSettings();
    EXPECT_FALSE(f.store.writeStatus());
    EXPECT_EQ(f.store.size(), 0u);
    EXPECT_EQ(f.form.lbl_cnt, "1");
}

TEST(ValueSourceSetting, RestoredFromWerteWhereOnlyTextMeansTheByteCut) {
    struct Row {
        const char* name;
        std::optional<std::string> stored;
        bool table;
    } rows[] = {
        // Only a stored "Text" chooses the byte cut; no choice, or one that
        // names nothing known, gives the table values.
        {"missing", std::nullopt, true},
        {"Tabelle", "Tabelle", true},
        {"Text", "Text", false},
        {"garbage", "ja bitte", true},
        {"empty", "", true},
        {"other case", "TABELLE", true},
        {"with a blank", " Tabelle", true},
        {"Text in upper case", "TEXT", false},
        {"Text with a blank", "Text ", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        RestoreFixture f(dir.file(""));
        f.form.chk_Tabelle = !row.table;
        if (row.stored) f.store.put("Werte", *row.stored);
        f.form.RestoreSettings();
        EXPECT_EQ(f.form.chk_Tabelle, row.table);
    }
}

TEST(ValueSourceSetting, KeptAtOnceWhenTickedAndAgainAtShutdown) {
    SaveFixture f;
    f.form.chk_Tabelle = true;
    f.form.chk_Tabelle_Click();
    EXPECT_EQ(f.store.writes, std::vector<std::string>{"Werte"});
    EXPECT_EQ(f.store.get("Werte"), "Tabelle");
    f.form.chk_Tabelle = false;
    f.form.SaveSettings();
    EXPECT_EQ(f.store.get("Werte"), "Text");

    // And read back as written.
    RestoreFixture back(f.dir.file(""));
    back.store.put("Werte", f.store.get("Werte"));
    back.form.chk_Tabelle = true;
    back.form.RestoreSettings();
    EXPECT_FALSE(back.form.chk_Tabelle);
}

TEST(SettingsSequences, WorkWithoutAStore) {
    TempDir dir;
    Form1 form;
    form.Dir1.Path = form.Dir2.Path = dir.file("");
    form.List_param.Clear();
    form.RestoreSettings();
    EXPECT_EQ(form.List_param.items, std::vector<std::string>{"BENENNUNG"});
    form.SaveSettings();
    EXPECT_EQ(form.lbl_cnt, "1");
}

}  // namespace
}  // namespace wurlo
