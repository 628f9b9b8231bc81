#include "index/model_files_below.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "base/spread_work.h"
#include "finder/cfindfile.h"
#include "text/name_match.h"

namespace wurlo::index {
namespace {

// What one walk found: its parts and its assemblies apart, so that the
// pieces of several walks join as one walk's two lists.
struct Piece {
    std::vector<std::string> parts;
    std::vector<std::string> assemblies;
    std::vector<std::pair<std::string, Error>> unreachable;
};

Status walk(const std::string& folder, bool withSubfolders, const std::function<bool()>& stop, Piece& piece) {
    cFindFile finder;
    finder.MatchFound = [&piece](const std::string& name, const std::string& path) {
        if (wildcardMatch("*.prt.*", name))
            piece.parts.push_back(path + name);
        else if (wildcardMatch("*.asm.*", name))
            piece.assemblies.push_back(path + name);
    };
    if (stop) finder.RunStopped = stop;
    finder.FolderUnreachable = [&piece](const std::string& path, const Error& error) {
        piece.unreachable.emplace_back(path, error);
    };
    finder.sInclSubfolders(withSubfolders);
    finder.sFileToFind("*");
    finder.sSearchpath(folder);
    return finder.sStartSearch();
}

template <typename T>
void append(std::vector<T>& to, std::vector<T>& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

Result<FoundModelFiles> modelFilesBelow(const std::string& folder, int jobs,
                                        const std::function<bool()>& stop) {
    // The folder's own entries, then each sub-folder's walk: the order of
    // one walk, which reports a folder's matches before it enters the
    // first of its sub-folders.
    std::vector<Piece> pieces(1);
    if (Status s = walk(folder, false, stop, pieces.front()); !s) return s.error();
    const std::string top = walkFolderText(folder);
    const std::vector<std::string> subfolders = subfoldersToEnter(folder);
    pieces.resize(1 + subfolders.size());
    std::vector<std::optional<Error>> failures(subfolders.size());
    spreadWork(subfolders.size(), static_cast<std::size_t>(std::max(jobs, 1)), [&](std::size_t i) {
        if (stop && stop()) return;
        if (Status s = walk(top + subfolders[i], true, stop, pieces[i + 1]); !s) failures[i] = s.error();
    });
    for (const std::optional<Error>& failure : failures)
        if (failure) return *failure;

    FoundModelFiles found;
    std::vector<std::string> assemblies;
    for (Piece& piece : pieces) {
        append(found.files, piece.parts);
        append(assemblies, piece.assemblies);
        append(found.unreachable, piece.unreachable);
    }
    append(found.files, assemblies);
    return found;
}

}  // namespace wurlo::index
