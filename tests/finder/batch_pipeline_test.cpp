#include "form/batch_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/thread_start.h"
#include "form/batch_run.h"
#include "form/form1.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/generated_tree.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;
using test::FakeFormHost;
using test::folderText;
using test::TempDir;

// Every field a run of one file leaves behind.
struct FileFields {
    std::string lbl_File, P1, txt_P1, lbll, lblr, Label1, Label2, lbl_status, lbl_cnt, Pfad;
    std::vector<std::string> List_ergeb, List_ASM;
    double ProgressBar1 = 0;
    int64_t lngAsmPos = 0, lngAsmPrev = 0;
    bool cmdExecVisible = false, saved = false;

    bool operator==(const FileFields&) const = default;
};

FileFields fieldsOf(const Form1& f) {
    return {f.lbl_File,
            f.P1,
            f.txt_P1,
            f.lbll,
            f.lblr,
            f.Label1,
            f.Label2,
            f.lbl_status,
            f.lbl_cnt,
            f.Pfad,
            f.List_ergeb.items,
            f.List_ASM.items,
            f.ProgressBar1,
            f.lngAsmPos,
            f.lngAsmPrev,
            f.cmd_exec.Visible,
            f.LastReportSaved()};
}

std::ostream& operator<<(std::ostream& os, const FileFields& f) {
    os << f.lbl_File << " status=" << f.lbl_status << " P1=" << f.P1 << " txt_P1=" << f.txt_P1
       << " lbll=" << f.lbll << " lblr=" << f.lblr << " Label1=" << f.Label1 << " Label2=" << f.Label2
       << " cnt=" << f.lbl_cnt << " Pfad=" << f.Pfad << " bar=" << f.ProgressBar1 << " asm=" << f.lngAsmPos
       << "/" << f.lngAsmPrev << " exec=" << f.cmdExecVisible << " saved=" << f.saved << " values=";
    for (const auto& v : f.List_ergeb) os << '[' << v << ']';
    return os << " components=" << f.List_ASM.size();
}

std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] =
            entry.is_directory() ? std::string("<folder>") : test::readBytes(entry.path());
    return files;
}

// One batch run over a tree, with the fields after every file and the
// reports it left.
struct RunOutcome {
    std::optional<Result<BatchSummary>> result;
    std::vector<FileFields> perFile;
    FileFields last;
    std::vector<std::string> List1;
    std::map<std::string, std::string> reports;
};

RunOutcome runBatch(const fs::path& tree, int jobs, const std::vector<std::string>& names,
                    uint64_t bytesInFlightLimit = kDefaultBytesInFlightLimit,
                    const std::function<void(const fs::path&)>& prepareReports = {}) {
    TempDir reports;
    if (prepareReports) prepareReports(reports.path());
    FakeFormHost host;
    Form1 form;
    form.host = &host;
    form.lbl_Dir = folderText(tree);
    form.txt_Pfad = folderText(reports.path());
    form.List_param.items = names;

    RunOutcome outcome;
    BatchOptions options;
    options.jobs = jobs;
    options.bytesInFlightLimit = bytesInFlightLimit;
    // Each run has its own report folder; the name inside it must agree.
    const auto fields = [&] {
        FileFields f = fieldsOf(form);
        if (f.Pfad.starts_with(form.txt_Pfad)) f.Pfad.replace(0, form.txt_Pfad.size(), "REPORTS");
        if (const auto at = f.lbl_status.find(form.txt_Pfad); at != std::string::npos)
            f.lbl_status.replace(at, form.txt_Pfad.size(), "REPORTS");
        return f;
    };
    options.afterEachFile = [&](int64_t) { outcome.perFile.push_back(fields()); };
    outcome.result = runDirectoryBatch(form, options);
    outcome.last = fields();
    outcome.List1 = form.List1.items;
    outcome.reports = folderContents(reports.path());
    return outcome;
}

// A tree with what makes runs differ: files across the 4096-byte blocks,
// assemblies, several versions, shared base names in different folders, an
// empty file, a file without "#BasicData" and a folder named like a part.
struct GeneratedTreeFixture : ::testing::Test {
    GeneratedTreeFixture() {
        test::TreeSettings settings;
        settings.seed = 7;
        settings.files = 160;
        settings.folderDepth = 2;
        settings.minSize = 600;
        settings.maxSize = 24 * 1024;
        settings.assemblyPercent = 25;
        settings.minRecords = 1;
        settings.maxRecords = 60;
        test::generateTree(tree.path(), settings);
        test::writeBytes(tree.path() / "leer.prt.1", "");
        test::writeBytes(tree.path() / "ohne_basisdaten.prt.2",
                         std::string(5000, 'A') + "BENENNUNG x\xF7\x13");
        fs::create_directories(tree.path() / "ordner.prt.4");
    }

    TempDir tree;
    const std::vector<std::string> names = test::treeParameterNames();
};

using ParallelBatch = GeneratedTreeFixture;

TEST_F(ParallelBatch, GivesTheSequentialRunsFieldsAndReportsForAnyNumberOfJobs) {
    const RunOutcome sequential = runBatch(tree.path(), 1, names);
    ASSERT_TRUE(sequential.result->ok());
    ASSERT_GT((*sequential.result)->processed, 160);
    // Shared base names: fewer reports than files, and the last one wins.
    ASSERT_LT(sequential.reports.size(), sequential.perFile.size());

    for (const int jobs : {2, 3, 8, 0}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const RunOutcome parallel = runBatch(tree.path(), jobs, names);
        EXPECT_EQ((*parallel.result)->processed, (*sequential.result)->processed);
        EXPECT_EQ(parallel.List1, sequential.List1);
        ASSERT_EQ(parallel.perFile.size(), sequential.perFile.size());
        for (std::size_t i = 0; i < parallel.perFile.size(); ++i)
            ASSERT_EQ(parallel.perFile[i], sequential.perFile[i]) << "file " << i;
        EXPECT_EQ(parallel.last, sequential.last);
        EXPECT_TRUE(parallel.reports == sequential.reports) << "the reports differ";
    }
}

// The workers start one after the other, each the next; wherever the
// system refuses a start, the run goes on with the workers it got (none:
// on the calling thread) and gives the same results.
TEST_F(ParallelBatch, RefusedWorkerStartsStillGiveTheSequentialResults) {
    const RunOutcome sequential = runBatch(tree.path(), 1, names);
    for (const int starts : {0, 1, 3}) {
        SCOPED_TRACE("thread starts allowed: " + std::to_string(starts));
        const RefuseThreadStarts refuse(starts);
        const RunOutcome parallel = runBatch(tree.path(), 8, names);
        EXPECT_EQ((*parallel.result)->processed, (*sequential.result)->processed);
        ASSERT_EQ(parallel.perFile.size(), sequential.perFile.size());
        for (std::size_t i = 0; i < parallel.perFile.size(); ++i)
            ASSERT_EQ(parallel.perFile[i], sequential.perFile[i]) << "file " << i;
        EXPECT_TRUE(parallel.reports == sequential.reports) << "the reports differ";
    }
}

// With a byte limit smaller than any file only one file is read at a time;
// the workers must still finish every file and give the same results.
TEST_F(ParallelBatch, AByteLimitBelowEveryFileSizeStillGivesTheSequentialResults) {
    const RunOutcome sequential = runBatch(tree.path(), 1, names);
    const RunOutcome limited = runBatch(tree.path(), 4, names, 1);
    EXPECT_EQ((*limited.result)->processed, (*sequential.result)->processed);
    ASSERT_EQ(limited.perFile.size(), sequential.perFile.size());
    for (std::size_t i = 0; i < limited.perFile.size(); ++i)
        ASSERT_EQ(limited.perFile[i], sequential.perFile[i]) << "file " << i;
    EXPECT_TRUE(limited.reports == sequential.reports) << "the reports differ";
}

TEST_F(ParallelBatch, EmptyAndOddNameListsGiveTheSameResults) {
    // No names; and an empty name that ends the list early.
    for (const std::vector<std::string>& list :
         {std::vector<std::string>{}, std::vector<std::string>{"WERKSTOFF", "", "BENENNUNG"}}) {
        const RunOutcome sequential = runBatch(tree.path(), 1, list);
        const RunOutcome parallel = runBatch(tree.path(), 4, list);
        EXPECT_TRUE(parallel.perFile == sequential.perFile);
        EXPECT_TRUE(parallel.reports == sequential.reports);
    }
}

// The window's handlers run while the calling thread waits; what they change
// must be seen by the files still to come, as in the one-thread loop.
struct HandlerFixture : ::testing::Test {
    HandlerFixture() {
        for (int i = 0; i < 40; ++i)
            test::writeBytes(tree.path() / ("teil_" + std::to_string(i) + ".prt.1"),
                             test::generatedModelBytes(static_cast<uint32_t>(i), 6000, false, 0, names));
        form.host = &host;
        form.lbl_Dir = folderText(tree.path());
        form.txt_Pfad = folderText(reports.path());
        form.List_param.items = names;
    }

    TempDir tree;
    TempDir reports;
    FakeFormHost host;
    Form1 form;
    const std::vector<std::string> names = test::treeParameterNames();
};

using ParallelBatchHandlers = HandlerFixture;

TEST_F(ParallelBatchHandlers, ANameListChangedBetweenFilesIsUsedForTheRest) {
    BatchOptions options;
    options.jobs = 4;
    std::vector<std::vector<std::string>> values;
    options.afterEachFile = [&](int64_t index) {
        values.push_back(form.List_ergeb.items);
        // The user removes every name but the first after the tenth file.
        if (index == 9) form.List_param.items = {names.front()};
    };
    const Result<BatchSummary> result = runDirectoryBatch(form, options);
    ASSERT_EQ(result->processed, 40);
    EXPECT_EQ(values[9].size(), names.size());
    for (std::size_t i = 10; i < values.size(); ++i) EXPECT_EQ(values[i].size(), 1U) << "file " << i;
}

TEST_F(ParallelBatchHandlers, AListShortenedDuringTheRunEndsItThere) {
    BatchOptions options;
    options.jobs = 4;
    options.afterEachFile = [&](int64_t index) {
        if (index == 4) form.List1.items.resize(7);
    };
    const Result<BatchSummary> result = runDirectoryBatch(form, options);
    EXPECT_EQ(result->processed, 7);
    EXPECT_EQ(form.lbl_File, form.List1.items.back());
}

TEST_F(ParallelBatchHandlers, AnOutputFolderChangedBetweenFilesTakesTheRestOfTheReports) {
    TempDir later;
    BatchOptions options;
    options.jobs = 4;
    std::vector<std::string> reportPaths;
    options.afterEachFile = [&](int64_t index) {
        reportPaths.push_back(form.Pfad);
        if (index == 9) form.txt_Pfad = folderText(later.path());
    };
    (void)runDirectoryBatch(form, options);
    ASSERT_EQ(reportPaths.size(), 40U);
    for (std::size_t i = 10; i < reportPaths.size(); ++i) {
        EXPECT_TRUE(reportPaths[i].starts_with(folderText(later.path()))) << reportPaths[i];
        EXPECT_TRUE(fs::exists(reportPaths[i]));
    }
}

// Many versions of one model in a row, and base names that differ only in
// case: the last file in list order decides every report.
TEST(ParallelBatchReports, TheLastFileOfEachReportNameWins) {
    TempDir tree;
    const std::vector<std::string> names = test::treeParameterNames();
    uint32_t seed = 1;
    for (const char* model : {"welle", "Welle", "deckel"})
        for (int version = 1; version <= 12; ++version)
            test::writeBytes(tree.path() / (std::string(model) + ".prt." + std::to_string(version)),
                             test::generatedModelBytes(seed++, 3000 + version * 700, false, 0, names));
    test::writeBytes(tree.path() / "welle.asm.2", test::generatedModelBytes(seed++, 9000, true, 40, names));
    const RunOutcome sequential = runBatch(tree.path(), 1, names);
    for (const int jobs : {2, 5, 16}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const RunOutcome parallel = runBatch(tree.path(), jobs, names);
        EXPECT_TRUE(parallel.perFile == sequential.perFile);
        EXPECT_TRUE(parallel.reports == sequential.reports);
    }
}

// A folder where a report belongs fails every write of that name, found by
// the failed rename alone; the files of that name and of every other name
// must show and leave what the one-thread run shows and leaves.
TEST(ParallelBatchReports, AFolderInAReportsPlaceFailsThatNameAloneAsInOneThread) {
    TempDir tree;
    const std::vector<std::string> names = test::treeParameterNames();
    uint32_t seed = 40;
    for (const char* model : {"welle", "deckel", "mutter_1", "mutter_2", "scheibe_7"})
        for (int version = 1; version <= 6; ++version)
            test::writeBytes(tree.path() / (std::string(model) + ".prt." + std::to_string(version)),
                             test::generatedModelBytes(seed++, 2000 + version * 500, false, 0, names));
    const auto blockWelle = [](const fs::path& reports) {
        fs::create_directory(reports / "welle__Parameter.txt");
        test::writeBytes(reports / "welle__Parameter.txt" / "inhalt.txt", "kept");
    };
    const RunOutcome sequential = runBatch(tree.path(), 1, names, kDefaultBytesInFlightLimit, blockWelle);
    ASSERT_EQ(sequential.reports.at("welle__Parameter.txt"), "<folder>");
    ASSERT_EQ(sequential.reports.size(), 5U);
    ASSERT_TRUE(std::any_of(sequential.perFile.begin(), sequential.perFile.end(),
                            [](const FileFields& f) { return !f.saved; }));
    for (const int jobs : {2, 5, 16}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const RunOutcome parallel =
            runBatch(tree.path(), jobs, names, kDefaultBytesInFlightLimit, blockWelle);
        ASSERT_EQ(parallel.perFile.size(), sequential.perFile.size());
        for (std::size_t i = 0; i < parallel.perFile.size(); ++i)
            EXPECT_EQ(parallel.perFile[i], sequential.perFile[i]) << "file " << i;
        EXPECT_TRUE(parallel.reports == sequential.reports);
    }
}

TEST_F(ParallelBatchHandlers, AnEntryReplacedDuringTheRunIsExtractedAsItNowReads) {
    const fs::path other = tree.path() / "anders.prt.1";
    test::writeBytes(other, test::generatedModelBytes(99, 6000, false, 0, names));
    BatchOptions options;
    options.jobs = 4;
    std::vector<std::string> seen;
    options.afterEachFile = [&](int64_t index) {
        seen.push_back(form.lbl_File + " " + form.List_ergeb.items.at(0));
        if (index == 2) form.List1.items[5] = folderText(other);
    };
    (void)runDirectoryBatch(form, options);

    Form1 reference;
    FakeFormHost referenceHost;
    reference.host = &referenceHost;
    reference.txt_Pfad = folderText(reports.path());
    reference.List_param.items = names;
    reference.lbl_File = folderText(other);
    reference.Parametersuche();
    EXPECT_EQ(seen.at(5), folderText(other) + " " + reference.List_ergeb.items.at(0));
}

}  // namespace
}  // namespace wurlo
