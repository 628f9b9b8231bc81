#include "finder/cfindfile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/path_text.h"
#include "finder/name_match.h"

namespace fs = std::filesystem;

namespace wurlo {

namespace {

constexpr int32_t kErrorNumber = 9999;

// The folder of one level as text: either separator becomes the platform's
// own, and the text ends in one. An empty folder is thus the root.
std::string folderText(std::string folder) {
    for (char& c : folder) {
        if (isFolderSeparator(c)) c = kNativeSeparator;
    }
    if (folder.empty() || folder.back() != kNativeSeparator) folder.push_back(kNativeSeparator);
    return folder;
}

// Reads one folder's entries and keeps the names that `keep` accepts, in
// natural order. A folder that cannot be opened, or stops answering midway,
// gives what was read so far: such folders are skipped, not reported.
template <typename Keep>
std::vector<std::string> listFolder(const fs::path& folder, const std::function<void()>& doEvents,
                                    Keep keep) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
        const fs::directory_entry& entry = *it;
        std::string name = fromFsPath(entry.path().filename());
        if (name != "." && name != ".." && keep(entry, name)) names.push_back(std::move(name));
        it.increment(ec);
        if (doEvents) doEvents();
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
    return names;
}

}  // namespace

cFindFile::cFindFile() {
    sFileFlag(439);
    sInclSubfolders(true);
}

void cFindFile::RaiseError(int32_t number, std::string source, std::string description) {
    throw cFindFileError(number, std::move(source), std::move(description));
}

void cFindFile::sStartSearch() {
    try {
        searchLevel();
    } catch (...) {
        // Whatever failed, at whatever depth and also inside a handler, the
        // owner gets the one error of the search.
        RaiseError(kErrorNumber, "cFindFile:sStartSearch Method", kStartSearchFailedText);
    }
}

void cFindFile::searchLevel() {
    // Every level reads the properties afresh: the recursion hands the next
    // folder down through sSearchpath.
    const std::string pattern = m_fileToFind;
    const std::string folder = folderText(m_searchpath);
    const bool inclSubfolders = m_inclSubfolders;
    const fs::path folderPath = toFsPath(folder);

    // A folder reached through a symbolic link is never entered: a link to
    // a folder above it would make the walk endless. It is still reported
    // below when its name matches.
    const std::vector<std::string> subfolders =
        listFolder(folderPath, DoEvents, [](const fs::directory_entry& entry, const std::string&) {
            std::error_code ec;
            return !entry.is_symlink(ec) && entry.is_directory(ec);
        });

    const std::vector<std::string> matches =
        listFolder(folderPath, DoEvents, [&pattern](const fs::directory_entry&, const std::string& name) {
            return wildcardMatch(pattern, name);
        });
    for (const std::string& name : matches) {
        if (MatchFound) MatchFound(name, folder);
    }

    if (!inclSubfolders || subfolders.empty()) return;
    for (const std::string& name : subfolders) {
        bool Cancel = false;
        if (StopSearch) StopSearch(Cancel);
        if (Cancel) return;
        m_searchpath = folder + name;
        searchLevel();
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
    try {
        return m_fileToFind;
    } catch (...) {
        RaiseError(kErrorNumber, "cFindFile:sFileToFind Property Get", "Fehler bei sFileToFind Property Get");
    }
}

void cFindFile::sSearchpath(std::string vData) {
    m_searchpath = std::move(vData);
}

std::string cFindFile::sSearchpath() const {
    try {
        return m_searchpath;
    } catch (...) {
        RaiseError(kErrorNumber, "cFindFile:sSearchpath Property Get", "Fehler bei sSearchpath Property Get");
    }
}

}  // namespace wurlo
