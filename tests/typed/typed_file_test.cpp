#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "typed/typed_reader.h"

namespace wurlo::typed {
namespace {

TEST(TypedFile, WhatIsNotAReadableFileIsSaidNotThrown) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "ordner.prt.1");
    struct Row {
        const char* name;
        std::filesystem::path path;
        const char* error;
        ErrorKind kind;
    };
    const Row rows[] = {
        {"missing", dir.path() / "fehlt.prt.1", "no such file", ErrorKind::NotFound},
        {"a folder", dir.path() / "ordner.prt.1", "not a file", ErrorKind::NotAFile},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto read = readTypedFile(row.path);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().kind(), row.kind);
        EXPECT_EQ(read.error().message(), row.error);
    }
    test::writeBytes(dir.path() / "leer.prt.1", "");
    const auto empty = readTypedFile(dir.path() / "leer.prt.1");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->tableFound);
}

}  // namespace
}  // namespace wurlo::typed
