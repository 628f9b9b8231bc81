// How a run ends when it is asked to stop (the window closes, the
// command-line tool gets a signal), and what a read that failed for a reason
// that may pass leaves behind: the previous report, and the real reason.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/replace_file.h"
#include "form/batch_pipeline.h"
#include "form/batch_run.h"
#include "form/form1.h"
#include "report/write_failure.h"
#include "tests/reliability/model_fixture.h"
#include "tests/support/descriptors_taken.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/temp_dir.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;

class RunEnd : public ::testing::Test {
protected:
    void SetUp() override {
        out = dir.path() / "out";
        tree = dir.path() / "baum";
        fs::create_directories(out);
        fs::create_directories(tree);
        form.host = &host;
        form.txt_Pfad = out.string();
        form.lbl_Dir = tree.string();
        form.List_param.Clear();
        form.List_param.AddItem("BENENNUNG");
    }

    void models(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "teil" + std::to_string(100 + i);
            test::writeBytes(tree / (name + ".prt.1"), test::partWithValue(name));
        }
    }

    [[nodiscard]] std::vector<std::string> outNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        return names;
    }

    test::TempDir dir;
    fs::path out;
    fs::path tree;
    test::FakeFormHost host;
    Form1 form;
};

TEST_F(RunEnd, AStopStartsNoNewFileAndCompletesTheFilesInHand) {
    models(60);
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        for (const auto& entry : fs::directory_iterator(out)) fs::remove(entry.path());
        int64_t done = 0;
        host.stopRequested = [&] { return done >= 10; };
        BatchOptions options;
        options.jobs = jobs;
        options.afterEachFile = [&](int64_t) { ++done; };
        const Result<BatchSummary> run = runDirectoryBatch(form, options);
        ASSERT_TRUE(run.ok());
        EXPECT_TRUE(run->stopped);
        EXPECT_EQ(run->processed, 10);
        EXPECT_EQ(run->collected, 60);
        // Workers may have written a few reports ahead; each is whole, and
        // no temporary file is left.
        const std::vector<std::string> names = outNames();
        EXPECT_GE(names.size(), 10U);
        EXPECT_LE(names.size(), 10U + 4 * kFilesAheadPerWorker);
        for (const std::string& name : names) {
            EXPECT_FALSE(isTemporaryFileName(name)) << name;
            EXPECT_NE(test::readBytes(out / name).find("WURLO "), std::string::npos) << name;
        }
    }
}

TEST_F(RunEnd, AStopDuringTheSearchEndsTheRunBeforeAnyFile) {
    models(5);
    host.stopRequested = [&] { return form.List1.ListCount() >= 2; };
    const Result<BatchSummary> run =
        runDirectoryBatch(form, [](int64_t) { ADD_FAILURE() << "no file processed"; });
    ASSERT_TRUE(run.ok()) << "a stop is no failure, and not \"nothing found\"";
    EXPECT_TRUE(run->stopped);
    EXPECT_EQ(run->processed, 0);
    EXPECT_TRUE(outNames().empty());
}

TEST_F(RunEnd, TooManyOpenFilesKeepsThePreviousReportAndNamesTheCause) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers need file descriptors of their own to check a stream";
#endif
    models(3);
    const std::vector<std::string> files = {(tree / "teil100.prt.1").string(),
                                            (tree / "teil101.prt.1").string(),
                                            (tree / "teil102.prt.1").string()};
    for (const char* base : {"teil100", "teil101", "teil102"})
        test::writeBytes(out / (std::string(base) + "__Parameter.txt"), "the previous report");

    struct Row {
        const char* name;
        int jobs;
    };
    for (const Row row : {Row{"one file", 0}, Row{"batch on one thread", 1}, Row{"batch on workers", 2}}) {
        SCOPED_TRACE(row.name);
        std::vector<std::optional<Error>> reads;
        {
            const test::AllDescriptorsTaken full;
            if (row.jobs == 0) {
                form.lbl_File = files[0];
                form.Parametersuche();
                reads.push_back(form.lastModelFileError);
            } else {
                form.List1.items = files;
                processCollectedFiles(form, row.jobs,
                                      [&](int64_t) { reads.push_back(form.lastModelFileError); });
            }
        }
        ASSERT_FALSE(reads.empty());
        for (const std::optional<Error>& read : reads) {
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->kind(), ErrorKind::Transient);
            EXPECT_EQ(read->systemError(), EMFILE);
            EXPECT_EQ(englishReadReason(*read), "too many open files");
        }
        EXPECT_FALSE(form.LastReportSaved());
        EXPECT_FALSE(form.cmd_exec.Visible);
        EXPECT_EQ(form.lbl_status.rfind("Die Datei kann nicht gelesen werden: ", 0), 0U) << form.lbl_status;
        for (const char* base : {"teil100", "teil101", "teil102"})
            EXPECT_EQ(test::readBytes(out / (std::string(base) + "__Parameter.txt")), "the previous report");
    }

    // Once descriptors are free again, the same file gives its report.
    form.lbl_File = files[0];
    form.Parametersuche();
    EXPECT_FALSE(form.lastModelFileError.has_value());
    EXPECT_TRUE(form.LastReportSaved());
    EXPECT_NE(test::readBytes(out / "teil100__Parameter.txt").find("teil100"), std::string::npos);
}

}  // namespace
}  // namespace wurlo
