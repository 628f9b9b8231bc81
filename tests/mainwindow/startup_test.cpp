// Start-up with and without a model file on the command line, and shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "form/form1.h"
#include "mainwindow/command_line.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/recording_store.h"
#include "tests/support/temp_dir.h"

namespace wurlo {
namespace {

using test::FakeFormHost;
using test::RecordingStore;
using test::TempDir;

TEST(CommandLine, ArgumentTextGivesTheModelFile) {
    struct Row {
        const char* name;
        std::string text;
        std::optional<std::string> path;
    };
    const Row rows[] = {
        {"quoted", "\"D:\\cad\\welle.prt.3\"", "D:\\cad\\welle.prt.3"},
        {"unquoted, as file managers pass it", "/home/anna/welle.prt.3", "/home/anna/welle.prt.3"},
        {"quote at one end only", "\"/home/anna/welle.prt.3", "\"/home/anna/welle.prt.3"},
        {"two quotes", "\"\"", std::nullopt},
        {"two other characters", "ab", "ab"},
        {"one quote", "\"", "\""},
        {"one character", "a", "a"},
        {"empty", "", std::nullopt},
        {"quoted with blanks", "\"/cad/Neue Welle.prt.3\"", "/cad/Neue Welle.prt.3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(modelFileFromArgument(row.text), row.path);
    }
}

TEST(CommandLine, ArgumentsAreJoinedBySingleBlanks) {
    EXPECT_EQ(joinArguments({}), "");
    EXPECT_EQ(joinArguments({"/cad/welle.prt.3"}), "/cad/welle.prt.3");
    EXPECT_EQ(joinArguments({"/cad/Neue", "Welle.prt.3"}), "/cad/Neue Welle.prt.3");
    EXPECT_EQ(joinArguments({"", "x"}), " x");
}

struct StartFixture {
    StartFixture() {
        form.store = &store;
        form.host = &host;
        // Where the window system put the window: partly beyond the screen.
        form.Me.Left = 14000;
        form.Me.Width = 3000;
        form.Me.Height = 2000;
        form.Me.ScreenWidth = 15360;
        store.put("Dir1.Path", dir.file(""));
        store.put("Dir2.Path", dir.file(""));
        store.put("txt_Pfad.Text", dir.file(""));
    }
    TempDir dir;
    RecordingStore store;
    FakeFormHost host;
    Form1 form;
};

TEST(FormLoad, WithoutArgumentPreparesTheWindowAndRunsNothing) {
    StartFixture f;
    f.form.List_ergeb.items = {"stale"};
    f.form.Form_Load("");

    EXPECT_NE(f.form.nSearch, nullptr);
    EXPECT_FALSE(f.form.img_stop.Enabled);
    EXPECT_FALSE(f.form.img_stop.Visible);
    EXPECT_TRUE(f.form.List_ergeb.items.empty());
    EXPECT_TRUE(f.form.List_ASM.items.empty());
    EXPECT_EQ(f.form.List_param.items, std::vector<std::string>{"BENENNUNG"});
    EXPECT_TRUE(f.form.Timer1.Enabled);
    EXPECT_EQ(f.form.Timer1.Interval, 1000);
    EXPECT_EQ(f.form.ProgressBar1, 0);
    EXPECT_EQ(f.form.Me.Width, 8640);
    EXPECT_EQ(f.form.Me.Height, 6885);
    EXPECT_EQ(f.form.Me.Left, 14000) << "no argument: the window keeps its place";
    EXPECT_EQ(f.form.lbl_status, "STATUS");
    EXPECT_FALSE(f.form.cmd_exec.Visible);
    EXPECT_TRUE(f.form.Image1.Visible);
    EXPECT_TRUE(f.form.lbl_File.empty());
    EXPECT_EQ(f.form.lbl_Dir, f.dir.file(""));
    EXPECT_TRUE(f.store.writes.empty());
}

TEST(FormLoad, ListsStandAtTheCurrentFolderWhenNothingIsAccepted) {
    Form1 form;  // no store at all
    form.Form_Load("");
    EXPECT_TRUE(Form1::DirExists(form.Dir1.Path));
    EXPECT_EQ(form.lbl_Dir, form.Dir1.Path);
    EXPECT_FALSE(form.Drive1.Drive.empty());
    EXPECT_FALSE(form.Drive2.Drive.empty());
}

TEST(FormLoad, WithArgumentRunsTheExtractionBeforeReturning) {
    StartFixture f;
    const std::string model = std::string(WURLO_EXAMPLES) + "/getriebe.asm.3";
    f.form.List_ASM.items = {"stale"};
    f.form.Form_Load("\"" + model + "\"");

    EXPECT_EQ(f.form.lbl_File, model);
    EXPECT_FALSE(f.form.Image1.Visible);
    EXPECT_TRUE(f.form.Frame4.Visible);
    EXPECT_TRUE(f.form.Frame2.Visible);
    EXPECT_EQ(f.form.Me.Width, 8640);
    EXPECT_EQ(f.form.Me.Left, 15360 - 8640) << "the command-line run keeps the window on the screen";
    EXPECT_FALSE(f.form.IsBusy());
    // The window is shown with everything already there: the value, the
    // assembly's components and the report in the output folder.
    EXPECT_EQ(f.form.List_ergeb.items.size(), 1u);
    EXPECT_GT(f.form.List_ASM.items.size(), 1u);
    EXPECT_NE(f.form.List_ASM.items.front(), "stale");
    EXPECT_TRUE(f.form.cmd_exec.Visible);
    EXPECT_EQ(f.form.Pfad.rfind(f.dir.file(""), 0), 0u) << f.form.Pfad;
    EXPECT_TRUE(Form1::FileExists(f.form.Pfad));
}

TEST(FormLoad, ArgumentOfTwoQuotesStartsNoRun) {
    StartFixture f;
    f.form.Form_Load("\"\"");
    EXPECT_TRUE(f.form.lbl_File.empty());
    EXPECT_TRUE(f.form.Image1.Visible);
    EXPECT_EQ(f.form.lbl_status, "STATUS");
}

TEST(FormLoad, CommandLineRunIsRefusedWhileAnExtractionRuns) {
    StartFixture f;
    const std::string model = std::string(WURLO_EXAMPLES) + "/getriebe.asm.3";
    ExtractionGuard running(f.form);
    f.form.Form_Load(model);
    EXPECT_EQ(f.form.lbl_File, model);
    EXPECT_TRUE(f.form.List_ergeb.items.empty());
    EXPECT_TRUE(f.form.Pfad.empty());
}

TEST(FormUnload, ExitButtonAndCloseSaveOnceAndCloseTheInfoWindow) {
    StartFixture f;
    f.form.Form_Load("");
    f.form.List_param.items = {"A", "B"};
    f.form.cmd_exit_Click();
    f.form.Form_Unload();  // the close event that follows the button

    EXPECT_EQ(f.host.infoWindowCloses, 1);
    EXPECT_EQ(std::count(f.store.writes.begin(), f.store.writes.end(), "lbl_cnt.Caption"), 1);
    EXPECT_EQ(f.store.get("lbl_cnt.Caption"), "2");
    EXPECT_EQ(f.store.get("1"), "B");
}

TEST(FormUnload, CloseAloneSavesToo) {
    StartFixture f;
    f.form.Form_Load("");
    f.form.txt_Pfad = "/typed/out";
    f.form.Form_Unload();
    EXPECT_EQ(f.host.infoWindowCloses, 1);
    EXPECT_EQ(f.store.get("txt_Pfad.Text"), "/typed/out");
}

}  // namespace
}  // namespace wurlo
