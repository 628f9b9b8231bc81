#include "bom/component_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "text/path_text.h"

namespace wurlo::bom {
namespace {

namespace fs = std::filesystem;
using typed::ComponentKind;

void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    wurlo::test::writeBytes(p, "");
}

// Which file a lookup takes, from the files present: a table of folders
// laid out per row, with the answer relative to the row's folder.
TEST(ComponentFileFinder, TakesTheFirstFolderHoldingAnyVersionAndInItTheHighest) {
    struct Row {
        const char* name;
        std::vector<std::string> files;  // below the row's folder; "x/" makes a folder
        std::string base;
        ComponentKind kind;
        std::string expected;  // relative to the row's folder; empty: not found
    } rows[] = {
        {"highest number, compared as a number",
         {"own/bolt.prt.1", "own/bolt.prt.2", "own/bolt.prt.10"},
         "BOLT",
         ComponentKind::Part,
         "own/bolt.prt.10"},
        {"no number counts as version 0",
         {"own/bolt.prt", "own/bolt.prt.1"},
         "BOLT",
         ComponentKind::Part,
         "own/bolt.prt.1"},
        {"only the unnumbered file", {"own/bolt.prt"}, "BOLT", ComponentKind::Part, "own/bolt.prt"},
        {"leading zeros do not make a version higher",
         {"own/bolt.prt.009", "own/bolt.prt.10"},
         "BOLT",
         ComponentKind::Part,
         "own/bolt.prt.10"},
        {"a number too long for any integer",
         {"own/bolt.prt.99999999999999999999999", "own/bolt.prt.5"},
         "BOLT",
         ComponentKind::Part,
         "own/bolt.prt.99999999999999999999999"},
        {"the base name without regard to case",
         {"own/Bolt.PRT.3"},
         "BOLT",
         ComponentKind::Part,
         "own/Bolt.PRT.3"},
        {"umlauts without regard to case",
         {"own/\xC3\xB6lschraube.prt.1"},
         "\xC3\x96LSCHRAUBE",
         ComponentKind::Part,
         "own/\xC3\xB6lschraube.prt.1"},
        {"the kind picks the extension",
         {"own/baseplate.prt.1", "own/baseplate.asm.2"},
         "BASEPLATE",
         ComponentKind::Assembly,
         "own/baseplate.asm.2"},
        {"a part is not an assembly", {"own/baseplate.asm.2"}, "BASEPLATE", ComponentKind::Part, ""},
        {"the holder's folder before the search folders",
         {"own/bolt.prt.1", "first/bolt.prt.9"},
         "BOLT",
         ComponentKind::Part,
         "own/bolt.prt.1"},
        {"search folders in the order given",
         {"first/bolt.prt.1", "second/bolt.prt.9"},
         "BOLT",
         ComponentKind::Part,
         "first/bolt.prt.1"},
        {"found only in the second search folder",
         {"second/bolt.prt.4"},
         "BOLT",
         ComponentKind::Part,
         "second/bolt.prt.4"},
        {"sub-folders are not searched",
         {"own/deep/bolt.prt.1", "first/deep/bolt.prt.1"},
         "BOLT",
         ComponentKind::Part,
         ""},
        {"other names of the same start are no versions",
         {"own/bolt.prt.bak", "own/bolt.prtx", "own/bolt2.prt.1", "own/bolt.prt.1.old"},
         "BOLT",
         ComponentKind::Part,
         ""},
        {"a folder is no version while a file is there",
         {"own/bolt.prt.7/", "own/bolt.prt.2"},
         "BOLT",
         ComponentKind::Part,
         "own/bolt.prt.2"},
        {"a folder alone is taken, to be reported",
         {"own/bolt.prt.7/"},
         "BOLT",
         ComponentKind::Part,
         "own/bolt.prt.7"},
        {"an unknown kind takes a part first",
         {"own/bolt.asm.1", "own/bolt.prt.1"},
         "BOLT",
         ComponentKind::Unknown,
         "own/bolt.prt.1"},
        {"a Windows-1252 file name, for the UTF-8 component name",
         {"own/geh\xE4use.prt.1"},
         "GEH\xC3\x84USE",
         ComponentKind::Part,
         "own/geh\xE4use.prt.1"},
        {"a UTF-8 file name, for the same",
         {"own/geh\xC3\xA4use.prt.2"},
         "GEH\xC3\x84USE",
         ComponentKind::Part,
         "own/geh\xC3\xA4use.prt.2"},
        {"both spellings are versions of one model",
         {"own/geh\xE4use.prt.4", "own/geh\xC3\xA4use.prt.3"},
         "geh\xC3\xA4use",
         ComponentKind::Part,
         "own/geh\xE4use.prt.4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        wurlo::test::TempDir dir;
        fs::create_directories(dir.path() / "own");
        for (const std::string& f : row.files) {
            if (f.back() == '/')
                fs::create_directories(toFsPath(dir.file(f)));
            else
                touch(toFsPath(dir.file(f)));
        }
        ComponentFileFinder finder({dir.file("first"), dir.file("missing"), dir.file("second")});
        const auto found = finder.find(dir.file("own"), row.base, row.kind);
        if (row.expected.empty())
            EXPECT_FALSE(found) << *found;
        else
            EXPECT_EQ(found.value_or("(none)"), dir.file(row.expected));
    }
}

TEST(ComponentFileFinder, AFolderIsListedOnceForEveryLookUp) {
    wurlo::test::TempDir dir;
    touch(dir.path() / "bolt.prt.1");
    ComponentFileFinder finder({});
    ASSERT_TRUE(finder.find(dir.file(""), "BOLT", ComponentKind::Part));
    // A file added after the first look-up stays unseen: the listing is kept.
    touch(dir.path() / "nut.prt.1");
    EXPECT_FALSE(finder.find(dir.file(""), "NUT", ComponentKind::Part));
}

TEST(ComponentName, InstancesNameTheirGeneric) {
    struct Row {
        std::string stored, name, generic;  // generic empty: none
    } rows[] = {
        {"BOLT", "BOLT", ""},           {"STD_BIT_25MM<STD_BIT>", "STD_BIT_25MM", "STD_BIT"},
        {"<STD_BIT>", "<STD_BIT>", ""},  // no instance name
        {"BIT<>", "BIT<>", ""},          // no generic
        {"A<B<C>>", "A<B<C>>", ""},      // nested: not a form the files use
        {"A<B>C", "A<B>C", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        const ComponentName n = splitComponentName(row.stored);
        EXPECT_EQ(n.name, row.name);
        EXPECT_EQ(n.generic.value_or(""), row.generic);
        EXPECT_EQ(n.fileBase(), row.generic.empty() ? row.name : row.generic);
    }
}

TEST(FolderText, FolderOfAndJoinKeepWhatTheUserTyped) {
    EXPECT_EQ(folderOf("a/b/x.asm.2"), "a/b");
    EXPECT_EQ(folderOf("a\\b\\x.asm.2"), "a\\b");
    EXPECT_EQ(folderOf("x.asm.2"), "");
    EXPECT_EQ(folderOf("/x.asm.2"), "/");
    EXPECT_EQ(folderOf("C:\\x.asm.2"), "C:\\");
    EXPECT_EQ(joinFolder("", "x.prt.1"), "x.prt.1");
    EXPECT_EQ(joinFolder("/", "x.prt.1"), "/x.prt.1");
    EXPECT_EQ(joinFolder("a\\", "x.prt.1"), "a\\x.prt.1");
    EXPECT_EQ(joinFolder("a", "x.prt.1"), std::string("a") + wurlo::kNativeSeparator + "x.prt.1");
}

}  // namespace
}  // namespace wurlo::bom
