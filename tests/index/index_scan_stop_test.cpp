// A scan stopped at any moment keeps every entry of the files it has not
// looked at yet: a stop during the walk must not make the files the walk
// did not reach look removed.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "index/index_scan.h"
#include "index/vault_index.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree.h"

namespace wurlo::index {
namespace {

TEST(IndexScanStop, AStopAtAnyPointOfARescanRemovesNothing) {
    test::TempDir tmp;
    test::makeTree(tmp.path() / "tree",
                   {"a/x.prt.1", "a/tief/w.prt.2", "b/y.prt.1", "c/z.asm.1", "d/v.prt.3", "top.prt.1"});
    const std::string tree = test::folderText(tmp.path() / "tree");
    Result<VaultIndex> index = VaultIndex::openForWriting(tmp.file("vault.db"), 1000);
    ASSERT_TRUE(index);
    ScanOptions options;
    options.folder = tree;
    options.jobs = 3;
    const Result<ScanCounts> first = scanFolder(*index, options);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->found, 6);

    // The stop comes after so many questions: at the very start, at points
    // in the walk, and later.
    for (const int questionsBeforeStop : {0, 1, 2, 3, 5, 8, 13, 40}) {
        SCOPED_TRACE(questionsBeforeStop);
        std::atomic<int> asked{0};
        options.stopRequested = [&] { return asked.fetch_add(1) >= questionsBeforeStop; };
        const Result<ScanCounts> stopped = scanFolder(*index, options);
        if (!stopped) {
            EXPECT_EQ(stopped.error().kind(), ErrorKind::Stopped) << stopped.error().message();
        } else {
            EXPECT_EQ(stopped->removed, 0);
        }
        options.stopRequested = {};
        const Result<ScanCounts> after = scanFolder(*index, options);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->found, 6);
        EXPECT_EQ(after->removed, 0);
    }
}

}  // namespace
}  // namespace wurlo::index
