// Batch runs that meet faults: a file that vanishes after it was collected,
// and a stop request at a random moment of a large run, repeated. The
// number of files is WURLO_STRESS_FILES (default 1000; the sanitizer stage
// of the test script runs 10,000).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "form/batch_run.h"
#include "form/form1.h"
#include "tests/reliability/model_fixture.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;

class BatchFaults : public ::testing::Test {
protected:
    void SetUp() override {
        out = dir.path() / "out";
        tree = dir.path() / "baum";
        fs::create_directories(out);
        fs::create_directories(tree);
        form.host = &host;
        form.txt_Pfad = out.string();
        form.lbl_Dir = test::folderText(tree);
        form.List_param.Clear();
        form.List_param.AddItem("BENENNUNG");
    }

    void model(const fs::path& path, const std::string& value) {
        fs::create_directories(path.parent_path());
        test::writeBytes(path, test::partWithValue(value));
    }

    [[nodiscard]] std::string report(const std::string& base) const {
        return test::readBytes(out / (base + "__Parameter.txt"));
    }

    test::TempDir dir;
    fs::path out;
    fs::path tree;
    test::FakeFormHost host;
    Form1 form;
};

TEST_F(BatchFaults, FileThatVanishesAfterTheSearchLeavesAnEmptyReportAndTheRunGoesOn) {
    model(tree / "a.prt.1", "EINS");
    model(tree / "b.prt.1", "ZWEI");
    model(tree / "c.prt.1", "DREI");
    const std::string vanishing = (tree / "b.prt.1").string();
    // Deleted as soon as the search has collected it, long before its turn.
    host.onDoEvents = [&] {
        if (!form.List1.items.empty() && form.List1.items.back() == vanishing) fs::remove(vanishing);
    };
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        model(tree / "b.prt.1", "ZWEI");
        BatchOptions options;
        options.jobs = jobs;
        const Result<BatchSummary> result = runDirectoryBatch(form, options);
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(result->processed, 3);
        EXPECT_NE(report("a").find("EINS"), std::string::npos);
        EXPECT_EQ(report("b").find("ZWEI"), std::string::npos);
        EXPECT_EQ(report("b").find("BENENNUNG"), std::string::npos);
        EXPECT_NE(report("c").find("DREI"), std::string::npos);
        // The window shows the last file, which was read.
        EXPECT_EQ(form.List_ergeb.items, std::vector<std::string>{"DREI"});
    }
}

int64_t stressFiles() {
    const char* text = std::getenv("WURLO_STRESS_FILES");
    const long long n = text ? std::atoll(text) : 0;
    return n > 0 ? n : 1000;
}

// The tree: 4 parts and 2 assemblies in the start folder, the rest spread
// over 40 sub-folders, each with one assembly and its share of parts.
struct StressTree {
    std::vector<std::string> rootParts, rootAssemblies;
    std::vector<std::vector<std::string>> folderParts, folderAssemblies;
};

StressTree makeStressTree(const fs::path& root, int64_t files) {
    constexpr int kFolders = 40;
    StressTree t;
    const std::string content = test::partWithValue("WERT");
    const auto add = [&](const fs::path& path, std::vector<std::string>& into) {
        test::writeBytes(path, content);
        into.push_back(path.string());
    };
    for (int i = 0; i < 4; ++i) add(root / ("r" + std::to_string(i) + ".prt.1"), t.rootParts);
    for (int i = 0; i < 2; ++i) add(root / ("s" + std::to_string(i) + ".asm.1"), t.rootAssemblies);
    t.folderParts.resize(kFolders);
    t.folderAssemblies.resize(kFolders);
    const int64_t perFolder = std::max<int64_t>(1, (files - 6 - kFolders) / kFolders);
    for (int f = 0; f < kFolders; ++f) {
        char name[8];
        std::snprintf(name, sizeof name, "d%02d", f);
        const fs::path folder = root / name;
        fs::create_directories(folder);
        for (int64_t i = 0; i < perFolder; ++i)
            add(folder / ("p" + std::to_string(f) + "_" + std::to_string(i) + ".prt.1"), t.folderParts[f]);
        add(folder / ("a" + std::to_string(f) + ".asm.1"), t.folderAssemblies[f]);
    }
    return t;
}

// The stop rule: once a stop was asked for, no further sub-folder is entered,
// but every folder that was entered is listed to its end. So each pass
// collects the start folder's files and then those of the first k
// sub-folders, whole; a stop during the first pass leaves the second pass
// with the start folder alone; a stop after the search changes nothing.
bool followsTheStopRule(const std::vector<std::string>& list, const StressTree& t, std::string& why) {
    std::size_t at = 0;
    const auto takePass = [&](const std::vector<std::string>& root,
                              const std::vector<std::vector<std::string>>& sub, std::size_t& wholeFolders) {
        for (const std::string& f : root) {
            if (at >= list.size() || list[at] != f) return false;
            ++at;
        }
        wholeFolders = 0;
        for (const auto& folder : sub) {
            if (at >= list.size() || list[at] != folder.front()) break;
            for (const std::string& f : folder) {
                if (at >= list.size() || list[at] != f) return false;
                ++at;
            }
            ++wholeFolders;
        }
        return true;
    };
    std::size_t partFolders = 0, assemblyFolders = 0;
    if (!takePass(t.rootParts, t.folderParts, partFolders)) return why = "parts out of order", false;
    if (!takePass(t.rootAssemblies, t.folderAssemblies, assemblyFolders))
        return why = "assemblies out of order", false;
    if (at != list.size()) return why = "entries after the second pass", false;
    if (partFolders < t.folderParts.size() && assemblyFolders > 0)
        return why = "the second pass entered a folder after a stop in the first", false;
    return true;
}

TEST_F(BatchFaults, StopAtARandomMomentOfALargeRunRepeated) {
    const StressTree t = makeStressTree(tree, stressFiles());
    const std::size_t total = t.rootParts.size() + t.rootAssemblies.size() + [&] {
        std::size_t n = 0;
        for (std::size_t f = 0; f < t.folderParts.size(); ++f)
            n += t.folderParts[f].size() + t.folderAssemblies[f].size();
        return n;
    }();
    std::mt19937 rng(std::random_device{}());
    for (int round = 0; round < 5; ++round) {
        fs::remove_all(out);
        fs::create_directories(out);
        // The stop comes at a random event pump call of the search, or, in
        // the last round, never.
        std::uniform_int_distribution<long> pick(1, static_cast<long>(2 * total));
        const long stopAt = round == 4 ? -1 : pick(rng);
        SCOPED_TRACE("round " + std::to_string(round) + ", stop at event pump call " +
                     std::to_string(stopAt));
        long calls = 0;
        host.onDoEvents = [&] {
            if (++calls == stopAt) form.img_stop_Click();
        };
        const Result<BatchSummary> result = runDirectoryBatch(form);
        ASSERT_TRUE(result.ok());
        std::string why;
        EXPECT_TRUE(followsTheStopRule(form.List1.items, t, why)) << why;
        if (stopAt < 0) {
            EXPECT_EQ(form.List1.items.size(), total);
        }
        // Every collected file was processed and left its own report.
        EXPECT_EQ(result->processed, form.List1.ListCount());
        std::size_t reports = 0;
        for (const auto& entry : fs::directory_iterator(out)) {
            ASSERT_EQ(entry.path().extension(), ".txt") << entry.path();
            ++reports;
        }
        EXPECT_EQ(reports, form.List1.items.size());
        for (const std::string& file : {form.List1.items.front(), form.List1.items.back()})
            EXPECT_NE(report(Form1::Zerlege(file)).find("WERT"), std::string::npos) << file;
    }
}

}  // namespace
}  // namespace wurlo
