#include "report/path_split.h"

#include <string_view>

#include "text/path_text.h"

namespace wurlo {
namespace {

struct PathParts {
    std::string work;       // the path as the scan leaves it
    std::string extension;  // the first extension of the file name, with its dot
    std::string name;       // the file name after the last separator that has one
    bool stoppedAtSeparator = false;
};

// One right-to-left scan shared by GetExt and Zerlege. Every dot cuts the
// working text before it, so the dots of the file name are met from right to
// left and the extension that stands at the end belongs to the leftmost dot
// that still had characters after it. A dot that begins the file name (a
// hidden file, ".bracket.prt.1") is part of the name, not an extension, so
// two hidden files never share the report "__Parameter.txt". The scan stops
// at the last separator that has a file name after it, so dots in folder
// names are never reached.
// Sizes are size_t: a path of any length is scanned without overflow.
[[nodiscard]] PathParts scan(std::string_view path) {
    PathParts parts;
    parts.work.assign(path);
    // A drive prefix is recognised only by a colon in second place.
    if (parts.work.size() >= 2 && parts.work[1] == ':') parts.work.erase(0, 2);

    for (std::size_t i = parts.work.size(); i >= 1; --i) {
        const char c = parts.work[i - 1];
        const std::size_t after = parts.work.size() - i;
        const bool beginsTheName = i == 1 || isFolderSeparator(parts.work[i - 2]);
        if (c == '.' && beginsTheName && after >= 1 && !isFolderSeparator(parts.work[i])) {
            continue;
        } else if (c == '.') {
            if (after >= 1) parts.extension = parts.work.substr(i - 1);
            parts.work.resize(i - 1);
        } else if (isFolderSeparator(c) && after >= 1) {
            parts.name = parts.work.substr(i);
            parts.work.resize(i);
            parts.stoppedAtSeparator = true;
            break;
        }
    }
    return parts;
}

}  // namespace

std::string GetExt(const std::string& path) {
    return scan(path).extension;
}

std::string Zerlege(const std::string& path) {
    PathParts parts = scan(path);
    return parts.stoppedAtSeparator ? parts.name : parts.work;
}

}  // namespace wurlo
