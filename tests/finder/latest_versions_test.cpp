#include "finder/latest_versions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/batch_run.h"
#include "form/form1.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree.h"

namespace wurlo {
namespace {

struct Row {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> kept;
};

const Row kRows[] = {
    {"highest by value, not by text", {"d/x.prt.1", "d/x.prt.7", "d/x.prt.12"}, {"d/x.prt.12"}},
    {"order of the list is kept",
     {"d/b.prt.2", "d/a.prt.1", "d/b.prt.1", "d/a.prt.3"},
     {"d/b.prt.2", "d/a.prt.3"}},
    {"part and assembly of one name are two models",
     {"d/x.prt.2", "d/x.asm.1", "d/x.prt.1"},
     {"d/x.prt.2", "d/x.asm.1"}},
    {"each folder on its own", {"d/x.prt.3", "d/e/x.prt.1", "d/x.prt.2"}, {"d/x.prt.3", "d/e/x.prt.1"}},
    {"name and type ignore case", {"d/X.PRT.9", "d/x.prt.10"}, {"d/x.prt.10"}},
    {"folders do not ignore case", {"D/x.prt.1", "d/x.prt.2"}, {"D/x.prt.1", "d/x.prt.2"}},
    {"leading zeros do not count, equal versions stay",
     {"d/x.prt.007", "d/x.prt.7", "d/x.prt.6"},
     {"d/x.prt.007", "d/x.prt.7"}},
    {"versions longer than any integer",
     {"d/x.prt.99999999999999999999", "d/x.prt.100000000000000000000"},
     {"d/x.prt.100000000000000000000"}},
    {"a name without a version is always kept",
     {"d/x.prt.old", "d/x.prt.", "d/x.prt.2", "d/x.prt.1"},
     {"d/x.prt.old", "d/x.prt.", "d/x.prt.2"}},
    {"other dots in the name", {"d/a.b.prt.1", "d/a.b.prt.2", "d/a.prt.5"}, {"d/a.b.prt.2", "d/a.prt.5"}},
    {"nothing in, nothing out", {}, {}},
};

TEST(LatestVersionsOnly, KeepsTheHighestVersionOfEachModelInEachFolder) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(latestVersionsOnly(row.paths), row.kept);
    }
}

TEST(LatestVersionsOnly, BatchRunProcessesOnlyTheNewestWhenAsked) {
    test::TempDir tmp;
    test::TempDir reports;
    test::makeTree(tmp.path(), {"x.prt.1", "x.prt.7", "x.prt.12", "sub/x.prt.3", "y.asm.2", "y.asm.10"});
    test::FakeFormHost host;
    Form1 form;
    form.host = &host;
    form.lbl_Dir = test::folderText(tmp.path());
    form.txt_Pfad = test::folderText(reports.path());

    const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
    const std::string root = form.lbl_Dir + sep;
    for (const bool latest : {true, false}) {
        SCOPED_TRACE(latest ? "latest" : "all");
        BatchOptions options;
        options.latestVersionsOnly = latest;
        std::vector<std::string> processed;
        options.afterEachFile = [&](int64_t) { processed.push_back(form.lbl_File.substr(root.size())); };
        const Result<BatchSummary> result = runDirectoryBatch(form, options);
        const std::vector<std::string> expected =
            latest ? std::vector<std::string>{"x.prt.12", "sub" + sep + "x.prt.3", "y.asm.10"}
                   : std::vector<std::string>{"x.prt.1", "x.prt.7", "x.prt.12", "sub" + sep + "x.prt.3",
                                              "y.asm.2", "y.asm.10"};
        EXPECT_EQ(processed, expected);
        EXPECT_EQ(result->processed, static_cast<int64_t>(expected.size()));
    }
}

}  // namespace
}  // namespace wurlo
