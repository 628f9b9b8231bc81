#include "finder/find_model_files.h"

#include <iterator>
#include <string>
#include <vector>

#include "finder/cfindfile.h"

namespace wurlo {

Result<FoundModelFiles> findModelFiles(const std::string& folder, const std::function<bool()>& stop) {
    FoundModelFiles found;
    cFindFile finder;
    finder.MatchFound = [&found](const std::string& sFilename, const std::string& sFilePath) {
        found.files.push_back(sFilePath + sFilename);
    };
    // A folder is said once, however often it is met.
    finder.FolderUnreachable = [&found](const std::string& path, const Error& error) {
        for (const auto& [known, e] : found.unreachable) {
            if (known == path) return;
        }
        found.unreachable.emplace_back(path, error);
    };
    finder.RunStopped = stop;
    // One walk: the assemblies are kept aside and follow the parts, as a
    // walk per pattern gives them.
    std::vector<std::string> assemblies;
    finder.AlsoMatchFound = [&assemblies](std::size_t, const std::string& sFilename,
                                          const std::string& sFilePath) {
        assemblies.push_back(sFilePath + sFilename);
    };
    finder.sFileToFind("*.prt.*");
    finder.sAlsoToFind({"*.asm.*"});
    finder.sSearchpath(folder);
    if (Status searched = finder.sStartSearch(); !searched) return searched.error();
    found.files.insert(found.files.end(), std::make_move_iterator(assemblies.begin()),
                       std::make_move_iterator(assemblies.end()));
    return found;
}

}  // namespace wurlo
