// The index walks the top folder's sub-folders on several threads; the
// files it finds, and their order, must be those of the batch run's one
// walk, whatever the number of threads.

#include "index/model_files_below.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "finder/find_model_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree.h"

namespace wurlo::index {
namespace {

namespace fs = std::filesystem;

TEST(ModelFilesBelow, GivesTheOneWalksFilesInItsOrderOnAnyNumberOfThreads) {
    test::TempDir tmp;
    // Files beside sub-folders at every level, natural order (f2 before
    // f10), a folder named like a model file, an assembly at the top, empty
    // and model-less folders, other files.
    test::makeTree(tmp.path(), {"top.asm.1", "top.prt.2", "readme.txt", "f10/a.prt.1", "f10/deep/x/y.prt.3",
                                "f2/b.asm.4", "f2/B.prt.1", "f2/sub/c.prt.1", "f2/sub/c.prt.2", "empty/",
                                "nur_text/notiz.txt", "kiste.prt.1/inner.prt.5", "z/z.asm.1", "Z2/z.prt.1"});
    std::error_code ec;
    // A link to a folder above: reported where it matches, never entered.
    fs::create_directory_symlink(tmp.path(), tmp.path() / "f2" / "loop.prt.9", ec);

    const std::string root = test::folderText(tmp.path());
    const Result<FoundModelFiles> oneWalk = findModelFiles(root);
    ASSERT_TRUE(oneWalk);
    ASSERT_GE(oneWalk->files.size(), 12u);
    for (const int jobs : {1, 2, 3, 16}) {
        SCOPED_TRACE(jobs);
        const Result<FoundModelFiles> walked = modelFilesBelow(root, jobs, {});
        ASSERT_TRUE(walked);
        EXPECT_EQ(walked->files, oneWalk->files);
        EXPECT_TRUE(walked->unreachable.empty());
    }
}

TEST(ModelFilesBelow, EdgesOfTheTree) {
    test::TempDir tmp;
    const std::string root = test::folderText(tmp.path());
    // Nothing at all, then only a file at the top, then a folder that is not there.
    Result<FoundModelFiles> walked = modelFilesBelow(root, 4, {});
    ASSERT_TRUE(walked);
    EXPECT_TRUE(walked->files.empty());
    test::makeTree(tmp.path(), {"a.prt.1"});
    walked = modelFilesBelow(root + "/", 4, {});
    ASSERT_TRUE(walked);
    EXPECT_EQ(walked->files, findModelFiles(root)->files);
    walked = modelFilesBelow(root + "/fehlt", 4, {});
    ASSERT_TRUE(walked);
    EXPECT_TRUE(walked->files.empty());
}

TEST(ModelFilesBelow, AStopEndsEveryWalk) {
    test::TempDir tmp;
    test::makeTree(tmp.path(), {"a/x.prt.1", "b/y.prt.1", "c/z.prt.1"});
    const Result<FoundModelFiles> walked =
        modelFilesBelow(test::folderText(tmp.path()), 3, [] { return true; });
    ASSERT_TRUE(walked);
    EXPECT_TRUE(walked->files.empty());
}

}  // namespace
}  // namespace wurlo::index
