// Reading a model file whole, and why it could not be read.

#include "engine/model_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"
#include "tests/support/without_privileges.h"

namespace wurlo {
namespace {

TEST(ReadModelFile, TellsMissingFoldersAndFilesApart) {
    test::TempDir dir;
    const std::string file = dir.file("x.prt.1");
    const std::string bytes("#UGC:2 PART 1412\0\xE4\xFF\r\n", 21);
    test::writeBytes(file, bytes);
    test::writeBytes(dir.file(".hidden.prt.1"), "abc");
    test::writeBytes(dir.file("empty.prt.1"), "");
    std::filesystem::create_directory(dir.path() / "sub.prt.1");

    const ModelFile read = readModelFile(file);
    EXPECT_EQ(read.state, ModelFileState::Read);
    EXPECT_EQ(read.bytes, bytes);
    EXPECT_EQ(readModelFile(dir.file(".hidden.prt.1")).bytes, "abc");
    EXPECT_EQ(readModelFile(dir.file("empty.prt.1")).state, ModelFileState::Read);
    EXPECT_EQ(readModelFile(dir.file("sub.prt.1")).state, ModelFileState::NotAFile);
    EXPECT_EQ(readModelFile(dir.file("gone.prt.1")).state, ModelFileState::Missing);
    EXPECT_EQ(readModelFile(dir.file("gone/deeper.prt.1")).state, ModelFileState::Missing);
    EXPECT_EQ(readModelFile("").state, ModelFileState::Missing);
}

TEST(ReadModelFile, AFileWithoutReadPermissionIsUnreadable) {
    test::TempDir dir;
    const std::string file = dir.file("locked.prt.1");
    test::writeBytes(file, "abc");
    std::filesystem::permissions(file, std::filesystem::perms::none);
    test::runWithoutPrivileges(dir.path(), [&] {
        if (std::ifstream(file).is_open()) GTEST_SKIP() << "this user may read any file";
        const ModelFile locked = readModelFile(file);
        EXPECT_EQ(locked.state, ModelFileState::Unreadable);
        EXPECT_TRUE(locked.bytes.empty());
    });
}

// A window must stay responsive while a large model file comes off the disk.
TEST(ReadModelFile, LargeFileIsReadWholeWithThePumpBetweenPieces) {
    test::TempDir dir;
    std::string bytes(2 * kModelReadPiece + 12345, 'x');
    for (std::size_t i = 0; i < bytes.size(); i += 4093) bytes[i] = static_cast<char>(i % 251);
    test::writeBytes(dir.path() / "big.prt.1", bytes);

    int pumps = 0;
    const ModelFile file = readModelFile(dir.file("big.prt.1"), [&] { ++pumps; });
    EXPECT_EQ(file.state, ModelFileState::Read);
    EXPECT_TRUE(file.bytes == bytes);
    EXPECT_EQ(pumps, 2);
}

}  // namespace
}  // namespace wurlo
