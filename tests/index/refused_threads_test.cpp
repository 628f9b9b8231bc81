// A scan whose threads the system refuses (a process limit) goes on with
// the threads it has, down to the calling thread alone, and stores what a
// scan with every thread stores.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/thread_start.h"
#include "index/index_scan.h"
#include "index/vault_index.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree.h"

namespace wurlo::index {
namespace {

TEST(IndexScanRefusedThreads, EveryFileIsStoredWithFewerThreadsOrNone) {
    test::TempDir tmp;
    test::makeTree(tmp.path() / "tree", {"a/x.prt.1", "a/tief/w.prt.2", "b/y.prt.1", "c/z.asm.1", "d/v.prt.3",
                                         "top.prt.1", "e/u.prt.1", "e/u.prt.2"});
    ScanOptions options;
    options.folder = test::folderText(tmp.path() / "tree");
    options.jobs = 4;
    // 0: not even the loader or the log's copier gets a thread; then the
    // loader alone, and a few of the readers.
    for (const int granted : {0, 1, 2, 5}) {
        SCOPED_TRACE(granted);
        const std::string db = tmp.file("vault" + std::to_string(granted) + ".db");
        Result<VaultIndex> index = VaultIndex::openForWriting(db, 1000);
        ASSERT_TRUE(index) << index.error().message();
        std::optional<Result<ScanCounts>> counts;
        {
            const RefuseThreadStarts refuse(granted);
            counts.emplace(scanFolder(*index, options));
            ASSERT_TRUE(*counts) << (*counts).error().message();
            EXPECT_EQ((**counts).found, 8);
            EXPECT_EQ((**counts).read, 8);
            // A second scan, against the stored entries the loader brings.
            counts.emplace(scanFolder(*index, options));
        }
        ASSERT_TRUE(*counts) << (*counts).error().message();
        EXPECT_EQ((**counts).found, 8);
        EXPECT_EQ((**counts).removed, 0);
    }
}

}  // namespace
}  // namespace wurlo::index
