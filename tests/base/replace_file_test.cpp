#include "base/replace_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "base/system.h"
#include "tests/support/temp_dir.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Above the largest process id Linux hands out, so no process has it.
constexpr int64_t kDeadProcess = 4194304 + 17;

[[nodiscard]] std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

[[nodiscard]] std::string temporaryName(int64_t pid, int n, std::string_view suffix = {}) {
    return temporaryFileName(pid, static_cast<uint64_t>(n)) + std::string(suffix);
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneLeavingNoTemporary) {
    TempDir dir;
    const fs::path target = dir.path() / "teil__Parameter.txt";
    ASSERT_TRUE(replaceFileContents(target, "first\r\n").ok());
    EXPECT_EQ(readBytes(target), "first\r\n");
    ASSERT_TRUE(replaceFileContents(target, "").ok());
    EXPECT_EQ(readBytes(target), "");
    ASSERT_TRUE(replaceFileContents(target, std::string(100000, 'x')).ok());
    EXPECT_EQ(readBytes(target).size(), 100000U);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"teil__Parameter.txt"});
}

TEST(ReplaceFile, ATargetNameAtTheFolderLimitStillGetsItsTemporary) {
    // A temporary name built from the target's name would exceed the limit
    // of 255 bytes; the fixed short form always fits.
    TempDir dir;
    const fs::path target = dir.path() / (std::string(255 - 15, 'b') + "__Parameter.txt");
    ASSERT_TRUE(replaceFileContents(target, "x").ok());
    EXPECT_EQ(readBytes(target), "x");
    EXPECT_LE(temporaryName(INT32_MAX, 999999).size(), 40U) << "short whatever the target";
}

TEST(ReplaceFile, FailuresSayWhyAndKeepTheOldFile) {
    TempDir dir;
    fs::create_directory(dir.path() / "ordner");
    writeBytes(dir.path() / "datei", "a file, not a folder");
    struct Row {
        const char* name;
        fs::path target;
        ErrorKind kind;
    };
    const Row rows[] = {
        {"missing folder", dir.path() / "fehlt" / "x.txt", ErrorKind::NotFound},
        {"a file as folder", dir.path() / "datei" / "x.txt", ErrorKind::NotAFolder},
        {"target is a folder", dir.path() / "ordner", ErrorKind::IsAFolder},
        {"name too long", dir.path() / std::string(300, 'n'), ErrorKind::NameTooLong},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Status written = replaceFileContents(row.target, "bytes");
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().kind(), row.kind);
        EXPECT_NE(written.error().message().find("cannot"), std::string::npos);
    }
    EXPECT_EQ(readBytes(dir.path() / "datei"), "a file, not a folder");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"datei", "ordner"}));
}

// A file size limit (POSIX only) makes writes fail partway, as a full disk
// would.
#ifndef _WIN32
TEST(ReplaceFile, AWriteThatFailsHalfwayKeepsTheOldFileAndRemovesTheTemporary) {
    TempDir dir;
    const fs::path target = dir.path() / "bericht.txt";
    writeBytes(target, "the previous report");
    // A file size limit makes the write fail partway with EFBIG, as a full
    // disk would; the signal it raises is ignored so the call returns.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status written = replaceFileContents(target, std::string(64 * 1024, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind(), ErrorKind::NoSpace);
    EXPECT_EQ(written.error().systemError(), EFBIG);
    EXPECT_EQ(readBytes(target), "the previous report");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"bericht.txt"});
}

TEST(ReplaceFile, AFailureOfGatheredPiecesIsReportedAndKeepsTheOldFile) {
    TempDir dir;
    const fs::path target = dir.path() / "summe.csv";
    writeBytes(target, "the previous table");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Status outcome;
    {
        Result<ReplacingWriter> writer = ReplacingWriter::open(target);
        ASSERT_TRUE(writer.ok());
        // Rows of a table, each far below the file size limit.
        for (int row = 0; row < 200 && outcome.ok(); ++row)
            outcome = writer->write(std::string(999, 'r') + "\n");
        if (outcome.ok()) outcome = writer->commit();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind(), ErrorKind::NoSpace);
    EXPECT_EQ(readBytes(target), "the previous table");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"summe.csv"});
}
#endif

TEST(ReplaceFile, AWriterDroppedBeforeCommitLeavesTheTargetAsItWas) {
    TempDir dir;
    const fs::path target = dir.path() / "summe.csv";
    writeBytes(target, "old");
    {
        Result<ReplacingWriter> writer = ReplacingWriter::open(target);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer->write("new rows").ok());
        EXPECT_TRUE(fs::exists(writer->temporaryPath()));
        EXPECT_EQ(writer->temporaryPath().parent_path(), dir.path());
    }
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"summe.csv"});
}

// Small pieces are gathered before they go to the file and large ones go at
// once: the file must hold every piece in the order written, whatever the
// mix, across the gathering limit.
TEST(ReplaceFile, PiecesOfAnySizeArriveWholeAndInOrder) {
    const std::size_t kSmall = 100, kNearLimit = 64 * 1024 - 1, kLarge = 200 * 1024;
    const std::vector<std::vector<std::size_t>> mixes = {
        {kSmall, kSmall, kSmall},
        {kSmall, kLarge, kSmall},
        {kNearLimit, 2, kSmall},
        {kLarge, kLarge},
        {0, kSmall, 0, kNearLimit, kNearLimit, 1},
    };
    TempDir dir;
    const fs::path target = dir.path() / "tabelle.csv";
    for (std::size_t m = 0; m < mixes.size(); ++m) {
        SCOPED_TRACE("mix " + std::to_string(m));
        Result<ReplacingWriter> writer = ReplacingWriter::open(target);
        ASSERT_TRUE(writer.ok());
        std::string expected;
        char fill = 'a';
        for (const std::size_t size : mixes[m]) {
            const std::string piece(size, fill++);
            expected += piece;
            ASSERT_TRUE(writer->write(piece).ok());
        }
        ASSERT_TRUE(writer->commit().ok());
        EXPECT_EQ(readBytes(target), expected);
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"tabelle.csv"});
}

TEST(ReplaceFile, ALibraryMayFillTheTemporaryByNameBeforeCommit) {
    TempDir dir;
    const fs::path target = dir.path() / "mappe.xlsx";
    Result<ReplacingWriter> writer = ReplacingWriter::open(target);
    ASSERT_TRUE(writer.ok());
    writeBytes(writer->temporaryPath(), "written by name");
    ASSERT_TRUE(writer->commit().ok());
    EXPECT_EQ(readBytes(target), "written by name");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"mappe.xlsx"});
}

TEST(ReplaceFile, TakenTemporaryNamesAreNeverOpened) {
    // Names of this process's form that exist already (left by an earlier
    // process of the same id) are skipped, not truncated.
    TempDir dir;
    const int64_t self = currentProcessId();
    for (int n = 0; n < 300; ++n) writeBytes(dir.path() / temporaryName(self, n), "foreign");
    ASSERT_TRUE(replaceFileContents(dir.path() / "x.txt", "mine").ok());
    EXPECT_EQ(readBytes(dir.path() / "x.txt"), "mine");
    for (int n = 0; n < 300; ++n) ASSERT_EQ(readBytes(dir.path() / temporaryName(self, n)), "foreign") << n;
}

TEST(ReplaceFile, OnlyTemporariesOfEndedProcessesAreRemoved) {
    TempDir dir;
    const int64_t self = currentProcessId();
    const std::vector<std::string> stale = {temporaryName(kDeadProcess, 0),
                                            temporaryName(kDeadProcess, 12, "-journal")};
    const std::string dead = std::to_string(kDeadProcess);
    const std::string ownTag = temporaryName(kDeadProcess, 0).substr(7, 8);
    const std::string otherTag = ownTag == "00000000" ? "11111111" : "00000000";
    const std::vector<std::string> kept = {
        temporaryName(self, 3),  // this process's own
#ifndef _WIN32
        temporaryName(1, 3),  // a running process (init)
#endif
        ".wurlo-" + otherTag + "-" + dead + "-1.tmp",  // another computer's, on a share
        ".wurlo-" + ownTag + "-" + dead + ".tmp",      // no counter
        ".wurlo-" + ownTag + "-x-1.tmp",               // no process id
        ".wurlo-" + dead + "-1.tmp",                   // no computer
        "wurlo-" + ownTag + "-" + dead + "-1.tmp",     // no dot
        ".wurlo-" + ownTag + "-" + dead + "-1.txt",    // other ending
        ".bracket__Parameter.txt",
        "teil__Parameter.txt",
    };
    for (const std::string& name : stale) writeBytes(dir.path() / name, "left by a kill");
    for (const std::string& name : kept) writeBytes(dir.path() / name, "keep");
    fs::create_directory(dir.path() / temporaryName(kDeadProcess, 5));  // a folder is never removed

    for (const std::string& name : stale) EXPECT_TRUE(isTemporaryFileName(name)) << name;
    EXPECT_EQ(removeStaleTemporaries(dir.path()), 2);
    std::vector<std::string> expected = kept;
    expected.push_back(temporaryName(kDeadProcess, 5));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path()), expected);
    EXPECT_EQ(removeStaleTemporaries(dir.path() / "fehlt"), 0);
}

TEST(ReplaceFile, TheFirstWriteIntoAFolderClearsWhatEndedProcessesLeft) {
    TempDir dir;
    writeBytes(dir.path() / temporaryName(kDeadProcess, 7), "left by a kill");
    ASSERT_TRUE(replaceFileContents(dir.path() / "a.txt", "a").ok());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace wurlo
