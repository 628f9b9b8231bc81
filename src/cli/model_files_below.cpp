#include "cli/model_files_below.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "cli/line_text.h"
#include "cli/run_control.h"
#include "finder/find_model_files.h"
#include "finder/latest_versions.h"
#include "text/path_text.h"

namespace wurlo::cli {

std::vector<std::string> modelFilesBelow(const std::string& dir, bool latest, bool& ok) {
    std::error_code ec;
    ok = true;
    if (!std::filesystem::is_directory(toFsPath(dir), ec)) {
        std::cerr << "wurlo-cli: cannot read folder \"" << lineText(dir) << "\": no such folder\n";
        ok = false;
        return {};
    }
    Result<FoundModelFiles> found = findModelFiles(dir, runStopRequested);
    if (!found) {
        std::cerr << "wurlo-cli: the search below \"" << lineText(dir) << "\" failed\n";
        ok = false;
        return {};
    }
    for (const auto& [folder, error] : found->unreachable) {
        std::cerr << "wurlo-cli: cannot enter folder \"" << lineText(folder) << "\": path too long\n";
        ok = false;
    }
    return latest ? latestVersionsOnly(found->files) : std::move(found->files);
}

}  // namespace wurlo::cli
