// The position convention on small hand-made files, and the two existence
// tests.

#include "engine/search_file_for_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "form/form1.h"
#include "tests/support/temp_dir.h"

namespace wurlo {
namespace {

// `size` filler bytes with `text` written at each 1-based position.
std::string fileWith(int64_t size, const std::string& text, std::initializer_list<int64_t> positions) {
    std::string bytes(static_cast<std::size_t>(size), '.');
    for (const int64_t p : positions) bytes.replace(static_cast<std::size_t>(p - 1), text.size(), text);
    return bytes;
}

struct PositionCase {
    const char* what;
    int64_t size;
    std::string text;
    std::initializer_list<int64_t> positions;
    int64_t start;
    int64_t expected;
};

TEST(SearchPosition, FollowsTheBlockConvention) {
    const PositionCase cases[] = {
        {"first block: Len(text) less than the true position", 9000, "#BasicData", {3}, 1, 7},
        {"first block result 0 is no find", 9000, "#BasicData", {10}, 1, 0},
        {"after a 0 result, a later block gives the true position", 9000, "#BasicData", {10, 6020}, 1, 6020},
        {"after a 0 result, an occurrence inside the first block is skipped",
         9000,
         "#BasicData",
         {10, 500},
         1,
         0},
        {"the first block begins at the start position", 9000, "ABCD", {201}, 100, 197},
        {"at position 1 the difference is taken absolutely", 9000, "ABCD", {1}, 1, 3},
        {"across the first block boundary: true position", 9000, "ABCD", {4095}, 1, 4095},
        {"in a later block: true position", 9000, "ABCD", {5000}, 1, 5000},
        {"start 0 is the start of the file", 9000, "ABCD", {201}, 0, 197},
        {"a negative start is the start of the file", 9000, "ABCD", {201}, -12, 197},
        {"an occurrence before the start is not found", 9000, "ABCD", {201}, 202, 0},
        {"start on the last byte", 9000, "Z", {9000}, 9000, 8999},
        {"start beyond the end", 9000, "ABCD", {201}, 9001, 0},
        {"start far beyond 32 bits", 9000, "ABCD", {201}, int64_t{1} << 40, 0},
        {"empty text", 9000, "", {}, 1, 0},
        {"empty file", 0, "ABCD", {}, 1, 0},
        {"not in the file", 9000, "ABCD", {}, 1, 0},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const std::string bytes = fileWith(c.size, c.text, c.positions);
        EXPECT_EQ(searchBytes(bytes, c.text, c.start), c.expected) << c.what;
        const std::string file = dir.file("case.prt.1");
        test::writeBytes(file, bytes);
        EXPECT_EQ(Form1::SearchFileForText(file, c.text, c.start), c.expected) << c.what;
    }
}

TEST(SearchFileForText, TextIsEncodedToTheModelFileCodePage) {
    test::TempDir dir;
    const std::string file = dir.file("umlaut.prt.1");
    test::writeBytes(file, fileWith(9000, "M\xC4SS", {5001}));  // "MÄSS" in Windows-1252
    EXPECT_EQ(SearchFileForText(file, "MÄSS", 1), 5001);
    EXPECT_EQ(SearchFileForText(file, "M\xC4SS", 1), 0) << "not UTF-8, so nothing to look for";
    EXPECT_EQ(SearchFileForText(file, "M精SS", 1), 0) << "outside Windows-1252";
}

TEST(SearchFileForText, HiddenFilesAreSearchedFoldersAndMissingFilesAreNot) {
    test::TempDir dir;
    const std::string hidden = dir.file(".hidden.prt.1");
    test::writeBytes(hidden, fileWith(9000, "ABCD", {5000}));
    std::filesystem::create_directory(dir.path() / "folder.prt.1");

    EXPECT_EQ(Form1::SearchFileForText(hidden, "ABCD", 1), 5000);
    EXPECT_EQ(Form1::SearchFileForText(dir.file("folder.prt.1"), "ABCD", 1), 0);
    EXPECT_EQ(Form1::SearchFileForText(dir.file("missing.prt.1"), "ABCD", 1), 0);
    EXPECT_EQ(Form1::SearchFileForText("", "ABCD", 1), 0);
}

TEST(ExistenceTests, TellFilesFromFolders) {
    test::TempDir dir;
    const std::string file = dir.file("x.prt.1");
    const std::string hidden = dir.file(".x.prt.1");
    const std::string empty = dir.file("empty.prt.1");
    test::writeBytes(file, "abc");
    test::writeBytes(hidden, "abc");
    test::writeBytes(empty, "");
    const std::string folder = dir.file("sub");
    std::filesystem::create_directory(folder);
    const std::string missing = dir.file("nothing");

    struct Case {
        std::string path;
        bool file;
        bool folder;
    } const cases[] = {
        {file, true, false},
        {hidden, true, false},
        {empty, true, false},
        {folder, false, true},
        {missing, false, false},
        {"", false, false},
        {dir.file("nothing/deeper"), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Form1::FileExists(c.path), c.file) << c.path;
        EXPECT_EQ(Form1::DirExists(c.path), c.folder) << c.path;
    }
}

}  // namespace
}  // namespace wurlo
