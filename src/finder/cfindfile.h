#pragma once

// cFindFile walks a folder tree depth first and reports every entry whose
// name matches a wildcard pattern. It knows nothing of model files: its owner
// sets the pattern and the start folder, calls sStartSearch and receives each
// match through MatchFound; before each sub-folder is entered it asks
// StopSearch whether to go on. After every directory entry read it calls
// DoEvents so that the window stays responsive during a long walk.
//
// Text is UTF-8 (on Linux the native bytes of the names). Both "\" and "/"
// separate folders in sSearchpath; sFilePath always ends in the platform's
// own separator. Within each folder, entries are reported and entered in
// natural name order (text/name_match.h), so that runs are repeatable.
//
// The walk keeps its pending folders in a list of its own, not on the call
// stack, so a tree of any depth is walked in the same order without running
// out of stack.
//
// The finder is not re-entrant: every level of one search reads the shared
// properties, so the owner must not start a second search on the same
// instance while one is running.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace wurlo {

// The window's message box when the search failed (Verzeichnissuche).
inline constexpr const char* kStartSearchFailedText = "Fehler bei sStartSearch";

class cFindFile {
public:
    cFindFile();

    // Runs the whole search and returns when it is finished or stopped.
    // Folders that cannot be listed are skipped without a word, except those
    // whose path is too long for the system, which go to FolderUnreachable.
    // Anything that fails in the finder or in a handler ends the search with
    // the returned error; the finder itself never throws.
    [[nodiscard]] Status sStartSearch();

    // A file-attribute mask, kept for callers only; the search ignores it.
    void sFileFlag(int32_t vData);
    [[nodiscard]] int32_t sFileFlag() const;

    void sInclSubfolders(bool vData);
    [[nodiscard]] bool sInclSubfolders() const;

    // The wildcard pattern: "*" stands for any run of characters and "?" for
    // one; letters are compared without regard to case.
    void sFileToFind(std::string vData);
    [[nodiscard]] std::string sFileToFind() const;

    // Further patterns the same walk looks for, none unless set: an entry
    // that the k-th of them takes goes to AlsoMatchFound with k, in the
    // order MatchFound would get it from a search for that pattern alone,
    // so that one walk collects what a walk per pattern would.
    void sAlsoToFind(std::vector<std::string> patterns);

    // The folder to search, a trailing separator optional; empty means the
    // root folder. A search that enters sub-folders leaves here the path of
    // the last one entered, so callers set it before every search.
    void sSearchpath(std::string vData);
    [[nodiscard]] std::string sSearchpath() const;

    // One matching entry, file or folder: its name and the folder it is in,
    // ending in a separator.
    std::function<void(std::string sFilename, std::string sFilePath)> MatchFound;
    // One entry that a pattern of sAlsoToFind takes, with the pattern's index.
    std::function<void(std::size_t pattern, const std::string& sFilename, const std::string& sFilePath)>
        AlsoMatchFound;
    // Asked before each sub-folder is entered; Cancel arrives false, and true
    // ends the level that asked (its remaining sub-folders are not visited).
    std::function<void(bool& Cancel)> StopSearch;
    // Called after every directory entry read.
    std::function<void()> DoEvents;
    // Asked after every directory entry read: true ends the whole search at
    // once (the run that owns the finder is being stopped).
    std::function<bool()> RunStopped;
    // A folder that exists but cannot be entered because its path is too
    // long; the walk goes on with the next.
    std::function<void(const std::string& folder, const Error& error)> FolderUnreachable;

private:
    struct Level;
    [[nodiscard]] Level openLevel(const std::string& folderText);
    void walk();

    int32_t m_fileFlag = 0;
    bool m_inclSubfolders = false;
    std::string m_fileToFind;
    std::vector<std::string> m_alsoToFind;
    std::string m_searchpath;
};

// The form a walk gives a folder in sFilePath: the platform's separator
// throughout, ending in one (an empty folder is thus the root).
[[nodiscard]] std::string walkFolderText(std::string folder);

// The sub-folders a walk of `folder` enters, in the order it enters them:
// natural name order, none reached through a symbolic link; none when the
// folder cannot be listed. A caller that walks each of them on its own, in
// this order, after the folder's own matches, gets the order of one walk.
[[nodiscard]] std::vector<std::string> subfoldersToEnter(const std::string& folder);

}  // namespace wurlo
