// Parametersuche on the Form1 record: the start of a run, the fields it
// leaves, the event pump after each name and pass, the assembly test by the
// file name, and the refusal of a second run while one is in progress.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "form/form1.h"
#include "tests/engine/model_bytes.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_privileges.h"

namespace wurlo {
namespace {

using test::modelBytes;

// The shared fake, also noting what the fields show each time the core lets
// events through.
class RecordingHost : public test::FakeFormHost {
public:
    struct Seen {
        std::string P1;
        std::string lbl_status;
        std::string lbl_cnt;
        double ProgressBar1;
        bool cmd_exec;
        std::size_t values;
        std::size_t lines;
        bool running;
    };

    explicit RecordingHost(Form1& form) : m_form(form) { form.host = this; }
    ~RecordingHost() override { m_form.host = &defaultFormHost(); }

    void DoEvents() override {
        seen.push_back({m_form.P1, m_form.lbl_status, m_form.lbl_cnt, m_form.ProgressBar1,
                        m_form.cmd_exec.Visible, m_form.List_ergeb.items.size(), m_form.List_ASM.items.size(),
                        m_form.IsExtractionRunning()});
        FakeFormHost::DoEvents();
    }

    std::vector<Seen> seen;

private:
    Form1& m_form;
};

const std::string kPart = modelBytes(9000, {{5001, "NAME"}, {5005, "zxVALUE\xF7\x13"}});
const std::string kAssembly =
    modelBytes(0, {{1, "#UGC:2 ASSEMBLY 1412 760\n"}, {100, "3 3 BOLT_M8\n3 4 2\n3 3 NUT_M8\n3 4 2\n"}});

class ParametersucheTest : public ::testing::Test {
protected:
    ParametersucheTest() : host(form) { form.txt_Pfad = dir.path().string(); }

    std::string model(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        test::writeBytes(path, bytes);
        return path;
    }

    test::TempDir dir;
    Form1 form;
    RecordingHost host;
};

TEST_F(ParametersucheTest, StartsAfreshAndShowsEachName) {
    form.lbl_File = model("x.prt.1", kPart);
    form.List_param.items = {"NAME", "OTHER"};
    form.List_ergeb.items = {"old"};
    form.List_ASM.items = {"old"};
    form.cmd_exec.Visible = true;
    form.lngAsmPos = 77;
    form.Parametersuche();

    ASSERT_EQ(host.seen.size(), 2u);
    EXPECT_EQ(host.seen[0].P1, "NAME");
    EXPECT_EQ(host.seen[0].ProgressBar1, 1800);
    EXPECT_EQ(host.seen[0].values, 1u);
    EXPECT_EQ(host.seen[0].lines, 0u);
    EXPECT_FALSE(host.seen[0].cmd_exec);
    EXPECT_EQ(host.seen[0].lbl_status, "please wait...");
    EXPECT_EQ(host.seen[0].lbl_cnt, "2");
    EXPECT_TRUE(host.seen[0].running);
    EXPECT_EQ(host.seen[1].ProgressBar1, 3600);

    EXPECT_EQ(form.List_ergeb.items, (std::vector<std::string>{"VALUE", "- nicht belegt -"}));
    EXPECT_TRUE(form.List_ASM.items.empty());
    EXPECT_EQ(form.P1, "OTHER");
    EXPECT_EQ(form.Label1, "0");
    EXPECT_EQ(form.lngAsmPos, 1);
    EXPECT_EQ(form.lngAsmPrev, 0);
    EXPECT_FALSE(form.IsExtractionRunning());
}

TEST_F(ParametersucheTest, FieldsEqualThePureExtraction) {
    form.lbl_File = model("a.asm.2", kAssembly);
    form.List_param.items = {"NAME", "BOLT"};
    form.Parametersuche();

    ExtractionInput input;
    input.bytes = kAssembly;
    input.names = form.List_param.items;
    input.isAssembly = true;
    const auto expected = extractParameters(input);
    EXPECT_EQ(form.List_ergeb.items, expected.List_ergeb);
    EXPECT_EQ(form.List_ASM.items, expected.List_ASM);
    EXPECT_EQ(form.txt_P1, *expected.txt_P1);
    EXPECT_EQ(form.lbll, *expected.lbll);
    EXPECT_EQ(form.lblr, *expected.lblr);
    EXPECT_EQ(form.Label1, *expected.Label1);
    EXPECT_EQ(form.Label2, *expected.Label2);
    EXPECT_EQ(form.ProgressBar1, expected.ProgressBar1);
    EXPECT_EQ(form.lngAsmPos, expected.lngAsmPos);
    EXPECT_EQ(form.lngAsmPrev, expected.lngAsmPrev);
    // Two names, then two records and the closing pass.
    EXPECT_EQ(host.seen.size(), 5u);
}

TEST_F(ParametersucheTest, AssemblyTestGoesByTheFirstExtension) {
    struct Case {
        const char* name;
        bool scanned;
    } const cases[] = {
        {"x.asm.3", true}, {"X.ASM.3", true}, {"x.Asm.3", false}, {"x.prt.3", false}, {"x.y.asm.3", false},
    };
    for (const auto& c : cases) {
        form.lbl_File = model(c.name, kAssembly);
        form.List_param.items = {};
        form.Parametersuche();
        if (c.scanned) {
            EXPECT_EQ(form.List_ASM.items,
                      (std::vector<std::string>{
                          "folgende Teile sind in diese Baugruppe eingebaut:", "BOLT_M8", "NUT_M8"}))
                << c.name;
        } else {
            EXPECT_TRUE(form.List_ASM.items.empty()) << c.name;
        }
    }
}

TEST_F(ParametersucheTest, MissingFileLeavesNoValues) {
    form.lbl_File = dir.file("gone.prt.1");
    form.List_param.items = {"NAME"};
    form.Label1 = "earlier";
    form.Parametersuche();
    EXPECT_TRUE(form.List_ergeb.items.empty());
    ASSERT_EQ(host.seen.size(), 1u);
    EXPECT_EQ(host.seen[0].lbl_status, "Bitte zuerst eine Datei wählen !!! ");
    EXPECT_EQ(form.Label1, "earlier");
    EXPECT_EQ(form.ProgressBar1, 0);
}

TEST_F(ParametersucheTest, UnreadableFileIsReportedAndLeavesNoValues) {
    form.lbl_File = model("locked.asm.1", kAssembly);
    std::filesystem::permissions(form.lbl_File, std::filesystem::perms::none);
    test::runWithoutPrivileges(dir.path(), [&] {
        if (std::ifstream(form.lbl_File).is_open()) GTEST_SKIP() << "this user may read any file";
        form.List_param.items = {"NAME"};
        form.Parametersuche();
        EXPECT_TRUE(form.List_ergeb.items.empty());
        ASSERT_FALSE(host.seen.empty());
        EXPECT_EQ(host.seen[0].lbl_status, "Die Datei kann nicht gelesen werden: " + form.lbl_File);
        EXPECT_EQ(form.lbl_status, "Die Datei kann nicht gelesen werden: " + form.lbl_File);
    });
}

TEST_F(ParametersucheTest, HiddenFileIsSearched) {
    form.lbl_File = model(".x.prt.1", kPart);
    form.List_param.items = {"NAME"};
    form.Parametersuche();
    EXPECT_EQ(form.List_ergeb.items, (std::vector<std::string>{"VALUE"}));
}

TEST_F(ParametersucheTest, SecondRunDuringARunIsRefused) {
    const std::string other =
        model("other.prt.1", modelBytes(9000, {{5001, "NAME"}, {5005, "zxOTHER\xF7\x13"}}));
    form.lbl_File = model("x.asm.1", kAssembly);
    form.List_param.items = {"NAME"};
    int nested = 0;
    host.onDoEvents = [&] {
        if (nested++ > 0) return;
        form.lbl_File = other;
        form.Parametersuche();  // must do nothing
    };
    form.Parametersuche();
    EXPECT_EQ(nested, 4);  // one name, three passes: the refused run let no events through
    EXPECT_EQ(form.List_ergeb.items, (std::vector<std::string>{"- nicht belegt -"}));
    EXPECT_EQ(form.List_ASM.items.size(), 3u);
    EXPECT_FALSE(form.IsExtractionRunning());

    // Once the run has ended, a new one starts normally.
    host.onDoEvents = nullptr;
    form.Parametersuche();
    EXPECT_EQ(form.List_ergeb.items, (std::vector<std::string>{"OTHER"}));
}

}  // namespace
}  // namespace wurlo
