#include "compare/version_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compare/versions_beside.h"
#include "tests/support/temp_dir.h"

namespace wurlo::compare {
namespace {

TEST(VersionSeries, VersionsOfOneModelByFolderInVersionOrder) {
    const std::vector<std::string> paths = {
        "v/a/bracket.prt.10", "v/a/bracket.prt.9",  "v/a/BRACKET.PRT.011", "v/a/bracket.asm.1",
        "v/b/bracket.prt.2",  "v/a/bracket2.prt.1", "v/a/bracket.prt.old", "v/a/xbracket.prt.3",
    };
    struct Row {
        const char* model;
        std::vector<std::vector<std::string>> series;
    } rows[] = {
        {"bracket.prt",
         {{"v/a/bracket.prt.9", "v/a/bracket.prt.10", "v/a/BRACKET.PRT.011"}, {"v/b/bracket.prt.2"}}},
        {"Bracket",
         {{"v/a/bracket.prt.9", "v/a/bracket.prt.10", "v/a/BRACKET.PRT.011"},
          {"v/a/bracket.asm.1"},
          {"v/b/bracket.prt.2"}}},
        {"bracket.asm.7", {{"v/a/bracket.asm.1"}}},
        {"other/folder/bracket2.prt.1", {{"v/a/bracket2.prt.1"}}},
        {"brack", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        std::vector<std::vector<std::string>> got;
        for (const VersionSeries& s : versionSeries(paths, row.model)) got.push_back(s.files);
        EXPECT_EQ(got, row.series);
    }
}

TEST(HistoryOf, EachVersionAgainstThePreviousOneThatWasRead) {
    const VersionSeries series{"v/", "a.prt", {"v/a.prt.1", "v/a.prt.2", "v/a.prt.3", "v/a.prt.4"}};
    auto read = [](const std::string& file) {
        VersionRead r;
        r.read = file != "v/a.prt.3";
        if (!r.read) r.error = "read error";
        const std::string value = file == "v/a.prt.1" ? "1" : "2";
        r.snapshot.parameters = {{"REV", "string", value}};
        return r;
    };
    const History h = historyOf(series, read);
    ASSERT_EQ(h.steps.size(), 4u);
    EXPECT_TRUE(h.steps[0].first);
    EXPECT_EQ(h.steps[0].version, "1");
    EXPECT_FALSE(h.steps[1].first);
    EXPECT_EQ(h.steps[1].changes.parameters.size(), 1u);
    EXPECT_FALSE(h.steps[2].read);
    EXPECT_EQ(h.steps[2].readError, "read error");
    // Against version 2, the last one read: nothing changed.
    EXPECT_FALSE(h.steps[3].first);
    EXPECT_TRUE(h.steps[3].changes.same());
}

TEST(VersionsBeside, TheFilesOfTheModelInItsFolderOnly) {
    test::TempDir dir;
    for (const char* name :
         {"welle.prt.2", "welle.prt.10", "WELLE.PRT.3", "welle.asm.1", "welle2.prt.1", "welle.prt"})
        test::writeBytes(dir.path() / name, "x");
    std::filesystem::create_directory(dir.path() / "welle.prt.7");  // a folder is no version
    std::filesystem::create_directory(dir.path() / "unten");
    test::writeBytes(dir.path() / "unten" / "welle.prt.4", "x");
    const std::string folder = dir.path().string() + "/";
    const std::vector<std::string> expected = {folder + "welle.prt.2", folder + "WELLE.PRT.3",
                                               folder + "welle.prt.10"};
    EXPECT_EQ(versionsBeside(folder + "welle.prt.3"), expected);
    EXPECT_EQ(versionsBeside(folder + "welle.prt"), std::vector<std::string>{folder + "welle.prt"});
    EXPECT_EQ(versionsBeside(folder + "fehlt/welle.prt.1"),
              std::vector<std::string>{folder + "fehlt/welle.prt.1"});
}

}  // namespace
}  // namespace wurlo::compare
