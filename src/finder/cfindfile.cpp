#include "finder/cfindfile.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "text/name_match.h"
#include "text/path_text.h"

namespace fs = std::filesystem;

namespace wurlo {

namespace {

// A folder reached through a symbolic link is never entered: a link to a
// folder above it would make the walk endless. It is still reported when
// its name matches.
bool isFolderToEnter(const fs::directory_entry& entry) {
    std::error_code ec;
    return !entry.is_symlink(ec) && entry.is_directory(ec);
}

// One folder's entries as a walk uses them, each list in natural order.
struct FolderListing {
    std::vector<std::string> subfolders;            // the folders to enter
    std::vector<std::vector<std::string>> matches;  // per pattern, every entry whose name it takes
};

void sortNaturally(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
}

// Reads one folder's entries once and keeps the folders to enter and, per
// pattern, the names it takes. A folder that cannot be opened, or stops
// answering midway, gives what was read so far; `openError` holds why it
// could not be opened. `stop` is asked after every entry and ends the
// listing early.
FolderListing listFolder(const fs::path& folder, const std::function<void()>& doEvents,
                         const std::function<bool()>& stop, std::error_code& openError,
                         const std::vector<const std::string*>& patterns) {
    FolderListing listing;
    listing.matches.resize(patterns.size());
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    openError = ec;
    const fs::directory_iterator end;
    while (!ec && it != end) {
        const fs::directory_entry& entry = *it;
        std::string name = fromFsPath(entry.path().filename());
        if (name != "." && name != "..") {
            for (std::size_t p = 0; p < patterns.size(); ++p) {
                if (wildcardMatch(*patterns[p], name)) listing.matches[p].push_back(name);
            }
            if (isFolderToEnter(entry)) listing.subfolders.push_back(std::move(name));
        }
        it.increment(ec);
        if (doEvents) doEvents();
        if (stop && stop()) break;
    }
    sortNaturally(listing.subfolders);
    for (std::vector<std::string>& names : listing.matches) sortNaturally(names);
    return listing;
}

}  // namespace

std::string walkFolderText(std::string folder) {
    for (char& c : folder) {
        if (isFolderSeparator(c)) c = kNativeSeparator;
    }
    if (folder.empty() || folder.back() != kNativeSeparator) folder.push_back(kNativeSeparator);
    return folder;
}

std::vector<std::string> subfoldersToEnter(const std::string& folder) {
    std::error_code openError;
    return listFolder(toFsPath(walkFolderText(folder)), {}, {}, openError, {}).subfolders;
}

// One folder of the walk: its text and the sub-folders still to enter.
struct cFindFile::Level {
    std::string folder;
    std::vector<std::string> subfolders;
    std::size_t next = 0;
};

cFindFile::cFindFile() {
    sFileFlag(439);
    sInclSubfolders(true);
}

Status cFindFile::sStartSearch() {
    try {
        walk();
        return {};
    } catch (const std::bad_alloc&) {
        return Error(ErrorKind::NoMemory, "the search failed: not enough memory", ENOMEM);
    } catch (const std::exception& e) {
        return Error(ErrorKind::Other, std::string("the search failed: ") + e.what());
    } catch (...) {
        // Whatever failed, at whatever depth and also inside a handler, the
        // owner gets the one error of the search.
        return Error(ErrorKind::Other, "the search failed");
    }
}

cFindFile::Level cFindFile::openLevel(const std::string& folder) {
    // Copies: a handler may set other patterns while the level is read.
    const std::string pattern = m_fileToFind;
    const std::vector<std::string> also = m_alsoToFind;
    std::vector<const std::string*> patterns{&pattern};
    for (const std::string& p : also) patterns.push_back(&p);
    const fs::path folderPath = toFsPath(folder);
    Level level{folder, {}, 0};
    const auto stopped = [this] { return RunStopped && RunStopped(); };

    std::error_code openError;
    FolderListing listing = listFolder(folderPath, DoEvents, RunStopped, openError, patterns);
    if (openError) {
        // Only a path the system cannot take is a problem to report; an
        // unreadable folder is skipped silently, as it always was.
        if (openError == std::errc::filename_too_long && FolderUnreachable)
            FolderUnreachable(folder, Error(ErrorKind::NameTooLong, "path too long", ENAMETOOLONG));
        return level;
    }
    level.subfolders = std::move(listing.subfolders);
    if (stopped()) return level;
    for (const std::string& name : listing.matches[0]) {
        if (stopped()) break;
        if (MatchFound) MatchFound(name, folder);
    }
    for (std::size_t p = 1; p < listing.matches.size(); ++p) {
        for (const std::string& name : listing.matches[p]) {
            if (stopped()) break;
            if (AlsoMatchFound) AlsoMatchFound(p - 1, name, folder);
        }
    }
    if (!m_inclSubfolders) level.subfolders.clear();
    return level;
}

void cFindFile::walk() {
    const auto stopped = [this] { return RunStopped && RunStopped(); };
    // Depth first, as a recursion would go: a folder's own matches, then each
    // sub-folder in turn with everything below it, before the next.
    std::vector<Level> pending;
    pending.push_back(openLevel(walkFolderText(m_searchpath)));
    while (!pending.empty()) {
        if (stopped()) return;
        Level& level = pending.back();
        if (level.next >= level.subfolders.size()) {
            pending.pop_back();
            continue;
        }
        bool Cancel = false;
        if (StopSearch) StopSearch(Cancel);
        if (Cancel) {
            // Ends the level that asked; the one above goes on asking.
            pending.pop_back();
            continue;
        }
        // Every level reads the properties afresh, as sSearchpath names the
        // folder entered last.
        m_searchpath = level.folder + level.subfolders[level.next++];
        std::string next = walkFolderText(m_searchpath);
        pending.push_back(openLevel(next));
    }
}

void cFindFile::sFileFlag(int32_t vData) {
    m_fileFlag = vData;
}

int32_t cFindFile::sFileFlag() const {
    return m_fileFlag;
}

void cFindFile::sInclSubfolders(bool vData) {
    m_inclSubfolders = vData;
}

bool cFindFile::sInclSubfolders() const {
    return m_inclSubfolders;
}

void cFindFile::sFileToFind(std::string vData) {
    m_fileToFind = std::move(vData);
}

std::string cFindFile::sFileToFind() const {
    return m_fileToFind;
}

void cFindFile::sAlsoToFind(std::vector<std::string> patterns) {
    m_alsoToFind = std::move(patterns);
}

void cFindFile::sSearchpath(std::string vData) {
    m_searchpath = std::move(vData);
}

std::string cFindFile::sSearchpath() const {
    return m_searchpath;
}

}  // namespace wurlo
