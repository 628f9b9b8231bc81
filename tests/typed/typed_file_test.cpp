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
    };
    const Row rows[] = {
        {"missing", dir.path() / "fehlt.prt.1", "no such file"},
        {"a folder", dir.path() / "ordner.prt.1", "not a file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        EXPECT_FALSE(readTypedFile(row.path, error).has_value());
        EXPECT_EQ(error, row.error);
    }
    test::writeBytes(dir.path() / "leer.prt.1", "");
    std::string error;
    const auto empty = readTypedFile(dir.path() / "leer.prt.1", error);
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->tableFound);
}

}  // namespace
}  // namespace wurlo::typed
