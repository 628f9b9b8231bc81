#include "finder/cfindfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tree.h"
#include "tests/support/without_privileges.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;
using test::folderText;
using test::makeTree;
using test::TempDir;

const std::string kSep(1, static_cast<char>(fs::path::preferred_separator));

// Runs one search and records its events. cancelFrom: the number of the
// StopSearch call (1-based) from which on the answer is true; 0 = never.
struct SearchRecord {
    std::vector<std::string> fullPaths;  // sFilePath + sFilename, in order
    std::vector<std::string> filePaths;  // sFilePath alone
    int stopCalls = 0;
    std::string searchpathAfter;
};

SearchRecord search(const std::string& folder, const std::string& pattern, int cancelFrom = 0,
                    bool inclSubfolders = true) {
    cFindFile finder;
    SearchRecord record;
    // Both handlers write to the local record by reference, which works because the search calls
    // them before sStartSearch returns. The path arrives with its trailing separator, so plain
    // joining gives the full name.
    finder.MatchFound = [&](std::string sFilename, std::string sFilePath) {
        record.fullPaths.push_back(sFilePath + sFilename);
        record.filePaths.push_back(sFilePath);
    };
    finder.StopSearch = [&](bool& Cancel) {
        EXPECT_FALSE(Cancel) << "Cancel must arrive false";
        ++record.stopCalls;
        // Zero needs its own test, since the first call would otherwise cancel at once, 1 being
        // greater than 0. From the chosen call on every answer is true, because each level still
        // active asks for itself.
        if (cancelFrom != 0 && record.stopCalls >= cancelFrom) Cancel = true;
    };
    // The same name sets a property when given an argument and reads it when given none.
    finder.sInclSubfolders(inclSubfolders);
    finder.sFileToFind(pattern);
    finder.sSearchpath(folder);
    EXPECT_TRUE(finder.sStartSearch().ok());
    record.searchpathAfter = finder.sSearchpath();
    return record;
}

TEST(cFindFile, StartsWithTheDocumentedProperties) {
    const cFindFile finder;
    EXPECT_EQ(finder.sFileFlag(), 439);
    EXPECT_TRUE(finder.sInclSubfolders());
    EXPECT_EQ(finder.sFileToFind(), "");
    EXPECT_EQ(finder.sSearchpath(), "");
}

TEST(cFindFile, TrailingSeparatorIsOptionalAndEitherSeparatorWorks) {
    TempDir tmp;
    makeTree(tmp.path(), {"data/a.prt.1", "data/sub/b.prt.2"});
    const std::string data = folderText(tmp.path() / "data");
    const std::vector<std::string> expected = {data + kSep + "a.prt.1",
                                               data + kSep + "sub" + kSep + "b.prt.2"};

    std::string backslashed = data;
    // Where paths use forward slashes, this changes all of them, even the leading one, so the
    // finder has to translate the whole folder text and not just its end.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    struct Row {
        const char* name;
        std::string folder;
    };
    const Row rows[] = {
        {"no trailing separator", data},
        {"trailing slash", data + "/"},
        {"trailing backslash", data + "\\"},
        {"backslashes throughout", backslashed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SearchRecord record = search(row.folder, "*.prt.*");
        // Each spelling must lead to the same text with native separators, without a doubled one
        // after the folder.
        EXPECT_EQ(record.fullPaths, expected);
        // Calling front() on an empty vector is undefined, so the test has to stop here if nothing
        // was found.
        ASSERT_FALSE(record.filePaths.empty());
        EXPECT_EQ(record.filePaths.front(), data + kSep);
    }
}

TEST(cFindFile, EmptySearchpathSearchesTheRoot) {
    // Cancelling at the first sub-folder keeps this to the root's own listing.
    const SearchRecord record = search("", "*", 1);
    const fs::path root = fs::current_path().root_path();
    std::set<std::string> expected;
    std::error_code ec;
    // With ec passed, a root that cannot be opened leaves the set empty instead of throwing, and
    // the assertion that follows reports it.
    for (const auto& entry : fs::directory_iterator(root, ec)) expected.insert(folderText(entry.path()));
    ASSERT_FALSE(expected.empty());
    // Compared as sets, because directory_iterator promises no particular order.
    EXPECT_EQ(std::set<std::string>(record.fullPaths.begin(), record.fullPaths.end()), expected);
    for (const std::string& filePath : record.filePaths) EXPECT_EQ(filePath, folderText(root));
    EXPECT_EQ(record.stopCalls, 1);
    EXPECT_EQ(record.searchpathAfter, "") << "no sub-folder was entered";
}

TEST(cFindFile, StarReportsEveryEntryButTheDotEntries) {
    TempDir tmp;
    makeTree(tmp.path(), {"f.txt", ".hidden", "folder/", "folder/inner.txt"});
    const std::string root = folderText(tmp.path());
    const SearchRecord record = search(root, "*");
    // Files and folders alike, dot files included, "." and ".." never; the
    // folder's own entries come before those of its sub-folder.
    EXPECT_EQ(record.fullPaths, (std::vector<std::string>{root + kSep + ".hidden", root + kSep + "f.txt",
                                                          root + kSep + "folder",
                                                          root + kSep + "folder" + kSep + "inner.txt"}));
    EXPECT_EQ(record.stopCalls, 1);
}

// The pattern is applied to folders as it is to files, and without regard to case. Being reported
// does not keep a folder from being searched, so y.PRT.2 inside it follows.
TEST(cFindFile, FolderNamedLikeAPartIsReportedAndEntered) {
    TempDir tmp;
    makeTree(tmp.path(), {"x.prt.1/", "x.prt.1/y.PRT.2", "a.PRT.1"});
    const std::string root = folderText(tmp.path());
    const SearchRecord record = search(root, "*.prt.*");
    EXPECT_EQ(record.fullPaths, (std::vector<std::string>{root + kSep + "a.PRT.1", root + kSep + "x.prt.1",
                                                          root + kSep + "x.prt.1" + kSep + "y.PRT.2"}));
}

TEST(cFindFile, AsksStopSearchOnceBeforeEachSubfolder) {
    struct Row {
        const char* name;
        std::initializer_list<std::string> tree;
        bool inclSubfolders;
        int expectedStops;
        std::size_t expectedMatches;
    };
    // In the second row the five questions are for a, a/a1, a/a1/deep, a/a2 and b. Files cause
    // none, and an empty folder counts like a full one.
    const Row rows[] = {
        {"no sub-folders", {"a.prt.1", "b.prt.1"}, true, 0, 2},
        {"five sub-folders at three depths",
         {"a/", "a/a1/", "a/a1/deep/x.prt.1", "a/a2/", "b/y.prt.1"},
         true,
         5,
         2},
        {"sub-folders not included", {"top.prt.1", "a/x.prt.1", "b/"}, false, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row keeps the entries of the row before out of the counts.
        TempDir tmp;
        makeTree(tmp.path(), row.tree);
        const SearchRecord record = search(folderText(tmp.path()), "*.prt.*", 0, row.inclSubfolders);
        EXPECT_EQ(record.stopCalls, row.expectedStops);
        EXPECT_EQ(record.fullPaths.size(), row.expectedMatches);
    }
}

// The files y and z are reported although they sort after the folders, since a folder's own
// entries come before the first question. Only one level is active here, so a single true answer
// ends the search and b is not asked about.
TEST(cFindFile, CancelAtTheFirstStopKeepsTheStartFolderOnly) {
    TempDir tmp;
    makeTree(tmp.path(), {"a/inner.prt.1", "b/inner.prt.1", "z.prt.1", "y.prt.1"});
    const std::string root = folderText(tmp.path());
    const SearchRecord record = search(root, "*.prt.*", 1);
    EXPECT_EQ(record.fullPaths, (std::vector<std::string>{root + kSep + "y.prt.1", root + kSep + "z.prt.1"}));
    EXPECT_EQ(record.stopCalls, 1);
}

TEST(cFindFile, CancelUnwindsOneLevelAtATime) {
    // The second answer is the first true one: it comes before a/a1, so a
    // ends; the start folder then asks once more, before b, and ends too.
    TempDir tmp;
    makeTree(tmp.path(), {"a/in_a.prt.1", "a/a1/in_a1.prt.1", "a/a2/", "b/in_b.prt.1"});
    const std::string root = folderText(tmp.path());
    const SearchRecord record = search(root, "*.prt.*", 2);
    EXPECT_EQ(record.fullPaths, (std::vector<std::string>{root + kSep + "a" + kSep + "in_a.prt.1"}));
    // The three questions come before a, answered false, then before a/a1 and before b, both
    // answered true.
    EXPECT_EQ(record.stopCalls, 3);
    // After the first answer a was entered; neither a/a1 nor b was, so the path stays at a.
    EXPECT_EQ(record.searchpathAfter, root + kSep + "a");
}

TEST(cFindFile, DepthFirstPreOrderInNaturalNameOrder) {
    TempDir tmp;
    // "a" sorts before the start folder's own files, which still come first;
    // versions sort by number, not by characters.
    makeTree(tmp.path(),
             {"a/m.prt.1", "x.prt.10", "x.prt.9", "X.prt.2", "b10/n.prt.1", "b9/o.prt.1", "b9/c/p.prt.1"});
    const std::string root = folderText(tmp.path());
    const SearchRecord record = search(root, "*.prt.*");
    const std::string s = kSep;
    // Numbers in names compare by value and letters without regard to case, so 2, 9 and 10 follow
    // each other. The same rule puts b9 before b10, where comparing characters would reverse them.
    // All of b9, including b9/c, is finished before b10 begins.
    EXPECT_EQ(record.fullPaths,
              (std::vector<std::string>{root + s + "X.prt.2", root + s + "x.prt.9", root + s + "x.prt.10",
                                        root + s + "a" + s + "m.prt.1", root + s + "b9" + s + "o.prt.1",
                                        root + s + "b9" + s + "c" + s + "p.prt.1",
                                        root + s + "b10" + s + "n.prt.1"}));
    EXPECT_EQ(record.searchpathAfter, root + s + "b10");
}

// One walk for several patterns gives each pattern what a walk for it
// alone gives: the same entries in the same order, an entry that two
// patterns take under both, and the other patterns' entries never under
// the first.
TEST(cFindFile, FurtherPatternsOfOneWalkGetWhatAWalkOfTheirOwnGets) {
    TempDir tmp;
    makeTree(tmp.path(), {"z.asm.1", "a.prt.2", "b9/c.asm.3", "b9/d/e.prt.1", "b10/f.asm.2", "x.prt.1.asm.1",
                          "g.asm.4/h.asm.1", "i.drw.1"});
    const std::string root = folderText(tmp.path());
    cFindFile finder;
    std::vector<std::string> first;
    std::vector<std::vector<std::string>> also(2);
    finder.MatchFound = [&](std::string sFilename, std::string sFilePath) {
        first.push_back(sFilePath + sFilename);
    };
    finder.AlsoMatchFound = [&](std::size_t pattern, const std::string& sFilename,
                                const std::string& sFilePath) {
        also.at(pattern).push_back(sFilePath + sFilename);
    };
    finder.sFileToFind("*.prt.*");
    finder.sAlsoToFind({"*.asm.*", "*.drw.*"});
    finder.sSearchpath(root);
    ASSERT_TRUE(finder.sStartSearch().ok());
    EXPECT_EQ(first, search(root, "*.prt.*").fullPaths);
    EXPECT_EQ(also[0], search(root, "*.asm.*").fullPaths);
    EXPECT_EQ(also[1], search(root, "*.drw.*").fullPaths);
    EXPECT_EQ(also[0].size(), 6U) << "x.prt.1.asm.1, the folder g.asm.4 and what it holds are assemblies too";
}

TEST(cFindFile, LeavesSearchpathAtTheLastSubfolderEntered) {
    TempDir tmp;
    makeTree(tmp.path(), {"data/a/", "data/b/"});
    const std::string data = folderText(tmp.path() / "data");
    // The slash given at the end leaves no doubled separator in the path, and the path left behind
    // has none at its end.
    EXPECT_EQ(search(data + "/", "*.prt.*").searchpathAfter, data + kSep + "b");
    EXPECT_EQ(search(data, "*.prt.*", 0, false).searchpathAfter, data) << "no sub-folder entered";
}

// The folder's name does not fit the pattern, yet the file inside is found: the pattern limits
// what is reported, not where the search goes.
TEST(cFindFile, HiddenFoldersAreEntered) {
    TempDir tmp;
    makeTree(tmp.path(), {".hidden/h.prt.1"});
    const std::string root = folderText(tmp.path());
    EXPECT_EQ(search(root, "*.prt.*").fullPaths,
              (std::vector<std::string>{root + kSep + ".hidden" + kSep + "h.prt.1"}));
}

// That the search succeeds in spite of the missing folder is checked inside search(), which
// expects sStartSearch to return ok.
TEST(cFindFile, MissingStartFolderGivesNoEventsAndNoError) {
    TempDir tmp;
    const SearchRecord record = search(folderText(tmp.path() / "gone"), "*");
    EXPECT_TRUE(record.fullPaths.empty());
    EXPECT_EQ(record.stopCalls, 0);
}

TEST(cFindFile, UnlistableFolderIsSkippedSilently) {
    TempDir tmp;
    makeTree(tmp.path(), {"locked/secret.prt.1", "open/seen.prt.1"});
    fs::permissions(tmp.path() / "locked", fs::perms::none);
    test::runWithoutPrivileges(tmp.path(), [&] {
        std::error_code ec;
        fs::directory_iterator probe(tmp.path() / "locked", ec);
        if (!ec) GTEST_SKIP() << "this user can list any folder";
        const std::string root = folderText(tmp.path());
        const SearchRecord record = search(root, "*.prt.*");
        EXPECT_EQ(record.fullPaths, (std::vector<std::string>{root + kSep + "open" + kSep + "seen.prt.1"}));
        EXPECT_EQ(record.stopCalls, 2) << "the locked folder is still asked for and entered";
    });
}

TEST(cFindFile, LinkedFolderIsReportedButNeverEntered) {
    TempDir tmp;
    makeTree(tmp.path(), {"sub/part.prt.1"});
    std::error_code ec;
    // The link points back to the top of the tree, so following it would lead into sub and to the
    // link again. Its name fits the pattern, which makes it show up in the report.
    fs::create_directory_symlink(tmp.path(), tmp.path() / "sub" / "loop.prt.1", ec);
    if (ec) GTEST_SKIP() << "cannot make a symbolic link here: " << ec.message();
    const std::string root = folderText(tmp.path());
    const SearchRecord record = search(root, "*.prt.*");
    const std::string s = kSep;
    EXPECT_EQ(record.fullPaths, (std::vector<std::string>{root + s + "sub" + s + "loop.prt.1",
                                                          root + s + "sub" + s + "part.prt.1"}));
    EXPECT_EQ(record.stopCalls, 1) << "only sub is entered";
}

TEST(cFindFile, AnyFailureBecomesTheErrorOfTheSearch) {
    TempDir tmp;
    // The only match lies two levels below the start folder, so an exception from its handler has
    // to come up through two nested folders.
    makeTree(tmp.path(), {"a/b/deep.prt.1"});
    struct Row {
        const char* name;
        bool throwInMatch;
        bool throwInPump;
        bool throwInStop;
    };
    // The thrown types differ: a standard exception, a plain int that no handler for
    // std::exception would catch, and bad_alloc, the one that has an error kind of its own.
    const Row rows[] = {
        {"MatchFound handler two levels down", true, false, false},
        {"event pump", false, true, false},
        {"StopSearch handler", false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cFindFile finder;
        if (row.throwInMatch)
            finder.MatchFound = [](std::string, std::string) { throw std::runtime_error("x"); };
        if (row.throwInPump) finder.DoEvents = [] { throw 42; };
        if (row.throwInStop) finder.StopSearch = [](bool&) { throw std::bad_alloc(); };
        finder.sFileToFind("*.prt.*");
        finder.sSearchpath(folderText(tmp.path()));
        // An exception that got out of sStartSearch would fail the test here; it has to arrive as
        // a failed Status.
        const Status searched = finder.sStartSearch();
        ASSERT_FALSE(searched.ok());
        EXPECT_EQ(searched.error().kind(), row.throwInStop ? ErrorKind::NoMemory : ErrorKind::Other);
    }
}

}  // namespace
}  // namespace wurlo
