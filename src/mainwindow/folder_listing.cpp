#include "mainwindow/folder_listing.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "text/name_match.h"
#include "text/path_text.h"

namespace fs = std::filesystem;

namespace wurlo {

namespace {

std::vector<std::string> splitPatterns(const std::string& patternText) {
    std::vector<std::string> patterns;
    std::size_t start = 0;
    while (start <= patternText.size()) {
        const std::size_t end = std::min(patternText.find(';', start), patternText.size());
        if (end > start) patterns.push_back(patternText.substr(start, end - start));
        start = end + 1;
    }
    return patterns;
}

enum class EntryKind { File, Folder };

std::vector<std::string> listEntries(const std::string& folder, EntryKind kind,
                                     const std::vector<std::string>& patterns) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(toFsPath(folder), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = fromFsPath(it->path().filename());
        if (name.empty() || name.front() == '.') continue;
        std::error_code kindError;
        const bool wanted =
            kind == EntryKind::Folder ? it->is_directory(kindError) : it->is_regular_file(kindError);
        if (!wanted || kindError) continue;
        if (kind == EntryKind::File &&
            std::none_of(patterns.begin(), patterns.end(),
                         [&](const std::string& pattern) { return wildcardMatch(pattern, name); }))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
    return names;
}

}  // namespace

std::vector<std::string> listMatchingFiles(const std::string& folder, const std::string& patternText) {
    return listEntries(folder, EntryKind::File, splitPatterns(patternText));
}

std::vector<std::string> listSubfolders(const std::string& folder) {
    return listEntries(folder, EntryKind::Folder, {});
}

}  // namespace wurlo
