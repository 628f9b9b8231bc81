#include "finder/find_model_files.h"

#include "finder/cfindfile.h"

namespace wurlo {

std::vector<std::string> findModelFiles(const std::string& folder) {
    std::vector<std::string> found;
    cFindFile finder;
    finder.MatchFound = [&found](const std::string& sFilename, const std::string& sFilePath) {
        found.push_back(sFilePath + sFilename);
    };
    for (const char* pattern : {"*.prt.*", "*.asm.*"}) {
        finder.sFileToFind(pattern);
        finder.sSearchpath(folder);
        finder.sStartSearch();
    }
    return found;
}

}  // namespace wurlo
