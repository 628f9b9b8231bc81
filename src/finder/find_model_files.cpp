#include "finder/find_model_files.h"

#include "finder/cfindfile.h"

namespace wurlo {

Result<FoundModelFiles> findModelFiles(const std::string& folder, const std::function<bool()>& stop) {
    FoundModelFiles found;
    cFindFile finder;
    finder.MatchFound = [&found](const std::string& sFilename, const std::string& sFilePath) {
        found.files.push_back(sFilePath + sFilename);
    };
    // Each pass meets the same folders; each is said once.
    finder.FolderUnreachable = [&found](const std::string& path, const Error& error) {
        for (const auto& [known, e] : found.unreachable) {
            if (known == path) return;
        }
        found.unreachable.emplace_back(path, error);
    };
    finder.RunStopped = stop;
    for (const char* pattern : {"*.prt.*", "*.asm.*"}) {
        finder.sFileToFind(pattern);
        finder.sSearchpath(folder);
        if (Status searched = finder.sStartSearch(); !searched) return searched.error();
    }
    return found;
}

}  // namespace wurlo
