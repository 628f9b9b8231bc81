// The output folder panel and the button that opens the last report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/form1.h"
#include "report/report_path.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/recording_store.h"
#include "tests/support/temp_dir.h"

namespace wurlo {
namespace {

using test::FakeFormHost;
using test::RecordingStore;

struct PanelFixture {
    PanelFixture() {
        form.store = &store;
        form.host = &host;
    }
    RecordingStore store;
    FakeFormHost host;
    Form1 form;
};

TEST(OutputPanel, OpenButtonOnlyShowsThePanel) {
    PanelFixture f;
    f.form.txt_Pfad = "typed";
    f.form.cmd_opts_Click();
    f.form.cmd_opts_Click();  // again while open
    EXPECT_TRUE(f.form.Frame5.Visible);
    EXPECT_EQ(f.form.txt_Pfad, "typed");
    EXPECT_TRUE(f.store.writes.empty());
}

TEST(OutputPanel, FolderChangeWritesTheOutputFolder) {
    PanelFixture f;
    f.form.Dir2.Path = "/data/out";
    f.form.Dir2_Change();
    EXPECT_EQ(f.form.txt_Pfad, "/data/out");
}

TEST(OutputPanel, SaveAddsASeparatorExceptAtARoot) {
    struct Row {
        std::string folder;
        std::string stored;
    };
    const Row rows[] = {
        {"C:\\", "C:\\"},
        {"/", "/"},
        {"C:\\out", std::string("C:\\out") + kNativeSeparator},
        {"/home/anna/out", std::string("/home/anna/out") + kNativeSeparator},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        PanelFixture f;
        f.form.Frame5.Visible = true;
        f.form.Dir2.Path = row.folder;
        f.form.cmd_Datei_Click();
        EXPECT_EQ(f.form.txt_Pfad, row.stored);
        EXPECT_EQ(f.store.writes, std::vector<std::string>{"txt_Pfad.Text"});
        EXPECT_EQ(f.store.get("txt_Pfad.Text"), row.stored);
        EXPECT_TRUE(f.form.Frame5.Visible) << "the panel stays open";
    }
}

TEST(OutputPanel, OkStoresTheTextAsItStandsThenTheFolder) {
    PanelFixture f;
    f.form.Frame5.Visible = true;
    f.form.Dir2.Path = "/data/out";
    f.form.Dir2_Change();
    f.form.txt_Pfad = "/typed/instead";
    f.form.cmd_exitdatei_Click();
    EXPECT_EQ(f.store.writes, (std::vector<std::string>{"txt_Pfad.Text", "Dir2.Path"}));
    EXPECT_EQ(f.store.get("txt_Pfad.Text"), "/typed/instead");
    EXPECT_EQ(f.store.get("Dir2.Path"), "/data/out");
    EXPECT_EQ(f.form.txt_Pfad, "/typed/instead");
    EXPECT_FALSE(f.form.Frame5.Visible);
}

TEST(OutputPanel, OkWithoutSaveStoresTheFolderWithoutSeparator) {
    PanelFixture f;
    f.form.Dir2.Path = "/data/out";
    f.form.Dir2_Change();
    f.form.cmd_exitdatei_Click();
    EXPECT_EQ(f.store.get("txt_Pfad.Text"), "/data/out");
}

TEST(OutputPanel, ReportIsOpenedOnlyWhileItExists) {
    test::TempDir dir;
    PanelFixture f;
    f.form.cmd_exec.Visible = true;
    f.form.Pfad = dir.file("welle__Parameter.txt");
    f.form.cmd_exec_Click();
    EXPECT_TRUE(f.host.opened.empty()) << "no report yet";

    test::writeBytes(dir.path() / "welle__Parameter.txt", "report");
    f.form.cmd_exec_Click();
    EXPECT_EQ(f.host.opened, std::vector<std::string>{f.form.Pfad});

    f.form.Pfad.clear();
    f.form.cmd_exec_Click();
    EXPECT_EQ(f.host.opened.size(), 1u);
    EXPECT_TRUE(f.form.cmd_exec.Visible);
}

}  // namespace
}  // namespace wurlo
