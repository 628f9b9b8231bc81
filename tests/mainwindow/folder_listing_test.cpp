// What the file list and the folder lists show for a folder.
#include "mainwindow/folder_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace wurlo {
namespace {

using Names = std::vector<std::string>;
using test::TempDir;
using test::writeBytes;

// Fills temporary folders with files and subfolders and compares the results of the two listing
// functions with exact, ordered name lists, so selection and order are checked together. The
// expected order ignores case and compares runs of digits as numbers, which puts 9 before 10.
// Names that begin with a dot stay out of both lists, and a folder that cannot be listed gives an
// empty list.
TEST(FolderListing, FileListShowsModelFilesOnlyInNaturalOrder) {
    TempDir dir;
    for (const char* name : {"welle.prt.4", "welle.prt.10", "welle.prt.9", "haus.asm.1", "HAUS.ASM.2",
                             "notes.txt", "welle.prt", "plan.drw.1", ".hidden.prt.1", "xprt.1"})
        writeBytes(dir.path() / name, "x");
    std::filesystem::create_directory(dir.path() / "folder.prt.1");  // a folder is no file

    // "welle.prt" matches "*.prt.*" although no second dot follows, while "xprt.1" does not,
    // because no dot stands before its "prt".
    EXPECT_EQ(listMatchingFiles(dir.file(""), "*.prt.*;*.asm.*"),
              (Names{"haus.asm.1", "HAUS.ASM.2", "welle.prt", "welle.prt.4", "welle.prt.9", "welle.prt.10"}));
    EXPECT_EQ(listMatchingFiles(dir.file(""), "*.txt"), (Names{"notes.txt"}));
    EXPECT_TRUE(listMatchingFiles(dir.file(""), "").empty());
}

TEST(FolderListing, FolderListShowsSubfoldersInNaturalOrder) {
    TempDir dir;
    for (const char* name : {"v10", "v9", "Baugruppe", "alt", ".git"})
        std::filesystem::create_directory(dir.path() / name);
    writeBytes(dir.path() / "file.prt.1", "x");
    EXPECT_EQ(listSubfolders(dir.file("")), (Names{"alt", "Baugruppe", "v9", "v10"}));
}

TEST(FolderListing, FolderThatCannotBeListedGivesNothing) {
    TempDir dir;
    EXPECT_TRUE(listSubfolders(dir.file("missing")).empty());
    EXPECT_TRUE(listMatchingFiles(dir.file("missing"), "*.prt.*").empty());
    EXPECT_TRUE(listSubfolders("").empty());
}

}  // namespace
}  // namespace wurlo
