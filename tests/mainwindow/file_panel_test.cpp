// The file selection panel's handlers and the window's width rule.
#include <gtest/gtest.h>

#include <string>

#include "form/form1.h"
#include "report/report_path.h"
#include "tests/support/temp_dir.h"

namespace wurlo {
namespace {

// The separator as a string, so that it can be joined to the expected paths.
const std::string kSep(1, kNativeSeparator);

TEST(FilePanel, OpensAtItsOwnPlaceAndClosesToTheStandardWidth) {
    Form1 form;
    form.Me.Width = 12000;
    // Start values differ from what closing must produce: Frame4 is hidden and the width is not
    // 8640, so both changes can be seen.
    form.Frame4.Visible = false;
    form.cmd_file_Click();
    EXPECT_TRUE(form.Frame3.Visible);
    EXPECT_EQ(form.Frame3.Left, 1000);
    EXPECT_EQ(form.Me.Width, 12000) << "opening leaves the window's size";

    form.cmd_close_Click();
    EXPECT_FALSE(form.Frame3.Visible);
    EXPECT_TRUE(form.Frame4.Visible);
    EXPECT_EQ(form.Me.Width, 8640);
}

TEST(FilePanel, FolderChangeIsFollowedByFileListAndLabel) {
    Form1 form;
    form.Dir1.Path = "/data/cad";
    // Setting Path does not run the handler here, so the test calls it as the event would. The
    // same holds for the other controls.
    form.Dir1_Change();
    EXPECT_EQ(form.File1.Path, "/data/cad");
    EXPECT_EQ(form.lbl_Dir, "/data/cad");
}

TEST(FilePanel, DriveThatCannotBeReadKeepsTheFolder) {
    test::TempDir dir;
    Form1 form;
    form.Dir1.Path = dir.file("");
    form.Drive1.Drive = dir.file("not mounted");
    form.Drive1_Change();
    EXPECT_EQ(form.Dir1.Path, dir.file(""));
    // The drive box must not go on naming a drive that the folder list does not show.
    EXPECT_NE(form.Drive1.Drive, dir.file("not mounted"));
}

TEST(FilePanel, DriveChangeMovesTheFolderListToThatDrive) {
    test::TempDir dir;
    Form1 form;
    form.Dir1.Path = dir.file("");
    form.Drive1.Drive = kSep;  // the root is on every system
    form.Drive1_Change();
    EXPECT_TRUE(Form1::DirExists(form.Dir1.Path));
    // Dir1_Change is not called by the test, so the drive handler itself has to see to it that the
    // label follows.
    EXPECT_EQ(form.lbl_Dir, form.Dir1.Path);
}

TEST(FilePanel, PickedNameIsJoinedToTheFolderOnce) {
    struct Row {
        std::string folder;
        std::string expected;
    };
    // A folder that already ends in a separator gets no second one, and a backslash counts as such
    // on every system: "C:\" stays as it is, while "C:\cad" is followed by kSep.
    const Row rows[] = {
        {"C:\\", "C:\\welle.prt.3"},
        {"/", "/welle.prt.3"},
        {"C:\\cad", "C:\\cad" + kSep + "welle.prt.3"},
        {"/home/anna/cad", "/home/anna/cad" + kSep + "welle.prt.3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        Form1 form;
        form.Dir1.Path = row.folder;
        form.Frame3.Visible = true;
        form.cmd_exec.Visible = true;
        form.Frame4.Visible = false;
        form.Me.Width = 12000;
        form.File1.FileName = "welle.prt.3";
        form.File1_Click();
        EXPECT_EQ(form.lbl_File, row.expected);
        EXPECT_EQ(form.txt_file, "welle.prt.3");
        EXPECT_FALSE(form.Frame3.Visible);
        EXPECT_TRUE(form.Frame4.Visible);
        EXPECT_EQ(form.Me.Width, 8640);
    }
}

TEST(FilePanel, PickRunsTheExtractionOfThatFile) {
    test::TempDir dir;
    Form1 form;
    form.Dir1.Path = dir.file("");
    form.txt_Pfad = dir.file("");
    form.File1.FileName = "welle.prt.3";
    // A marker that the extraction overwrites, which shows that picking a file also starts the
    // run.
    form.lbl_status = "unchanged";
    form.File1_Click();
    // The file does not exist; the extraction ran and said so in the status line.
    EXPECT_NE(form.lbl_status, "unchanged");
    // The busy state has to end with a failed run too, or later picks would be refused.
    EXPECT_FALSE(form.IsBusy());
}

TEST(FilePanel, PickOrEnterWhileAnExtractionRunsIsRefused) {
    Form1 form;
    form.Dir1.Path = "/cad";
    form.lbl_File = "/cad/running.prt.1";
    form.Frame3.Visible = true;
    form.File1.FileName = "other.prt.1";
    form.txt_file = "typed.prt.1";
    // Marks the form as busy for as long as it lives, which stands in for a running extraction. A
    // pick would otherwise replace both lbl_File and txt_file and close the panel.
    ExtractionGuard running(form);
    form.File1_Click();
    int key = 13;
    form.txt_file_KeyPress(key);
    EXPECT_EQ(form.lbl_File, "/cad/running.prt.1");
    EXPECT_EQ(form.txt_file, "typed.prt.1");
    EXPECT_TRUE(form.Frame3.Visible);
}

TEST(FilePanel, EnterSetsTheCurrentFileWithoutARun) {
    struct Row {
        const char* name;
        int key;
        std::string text;
        // Decides all the expectations below: if true the panel closes and lbl_File is set, if
        // false both stay as they were.
        bool takesEffect;
    };
    const Row rows[] = {
        {"Enter with a name", 13, "test.prt.1", true},
        {"Enter with nothing typed", 13, "", false},
        {"another key", 'a', "test.prt.1", false},
        {"line feed is not Enter", 10, "test.prt.1", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Form1 form;
        form.Dir1.Path = "D:\\cad";
        form.txt_file = row.text;
        form.Frame3.Visible = true;
        form.cmd_exec.Visible = true;
        // Leftovers of an earlier run: a new extraction would change the list or the status, so
        // finding both untouched shows that Enter only chose the file.
        form.List_ergeb.items = {"from the previous run"};
        form.lbl_status = "previous status";
        // A copy, because the handler takes the key by reference and could change it.
        int key = row.key;
        form.txt_file_KeyPress(key);
        EXPECT_EQ(key, row.key) << "the key goes on unchanged";
        EXPECT_EQ(form.lbl_File, row.takesEffect ? "D:\\cad" + kSep + "test.prt.1" : "");
        EXPECT_EQ(form.Frame3.Visible, !row.takesEffect);
        EXPECT_EQ(form.cmd_exec.Visible, !row.takesEffect);
        EXPECT_EQ(form.List_ergeb.items.size(), 1u);
        EXPECT_EQ(form.lbl_status, "previous status");
    }
}

TEST(ResetWindowWidth, KeepsTheRightEdgeOnTheScreen) {
    struct Row {
        const char* name;
        int left, width, height;
        bool minimized, maximized;
        int screenWidth;
        int expectedLeft, expectedWidth;
    };
    // The room is judged with the new width of 8640, not the old one: at 6720 with 9000 the window
    // reached 15720, yet it stays, as 6720 + 8640 = 15360 fits. From 9000 it would end at 17640
    // and moves to 6720. On a screen of 6000 the right edge still wins and the left becomes -2640.
    // A minimised or maximised window keeps both place and width.
    const Row rows[] = {
        {"widened window inside the screen", 1000, 12000, 7000, false, false, 15360, 1000, 8640},
        {"right edge beyond the screen", 9000, 12000, 7000, false, false, 15360, 15360 - 8640, 8640},
        {"right edge exactly at the screen's", 6720, 9000, 7000, false, false, 15360, 6720, 8640},
        {"one twip beyond", 6721, 9000, 7000, false, false, 15360, 6720, 8640},
        {"screen narrower than the window", 100, 9000, 7000, false, false, 6000, 6000 - 8640, 8640},
        {"minimised", 9000, 12000, 7000, true, false, 15360, 9000, 12000},
        {"maximised", 0, 15360, 11000, false, true, 15360, 0, 15360},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Form1 form;
        form.Me.Left = row.left;
        // An arbitrary value that must come through unchanged, like the height: the reset concerns
        // left and width.
        form.Me.Top = 333;
        form.Me.Width = row.width;
        form.Me.Height = row.height;
        form.Me.Minimized = row.minimized;
        form.Me.Maximized = row.maximized;
        form.Me.ScreenWidth = row.screenWidth;
        form.ResetWindowWidth();
        EXPECT_EQ(form.Me.Left, row.expectedLeft);
        EXPECT_EQ(form.Me.Width, row.expectedWidth);
        EXPECT_EQ(form.Me.Top, 333);
        EXPECT_EQ(form.Me.Height, row.height);
    }
}

}  // namespace
}  // namespace wurlo
