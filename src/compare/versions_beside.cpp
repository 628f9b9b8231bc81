#include "compare/versions_beside.h"

#include <filesystem>
#include <system_error>

#include "compare/version_history.h"
#include "finder/latest_versions.h"
#include "text/path_text.h"

namespace wurlo::compare {

std::vector<std::string> versionsBeside(const std::string& modelFile) {
    const std::optional<ModelVersion> own = modelVersionOf(modelFile);
    if (!own) return {modelFile};
    std::vector<std::string> files;
    std::error_code ec;
    const std::string folder = own->folder.empty() ? std::string(".") : own->folder;
    for (std::filesystem::directory_iterator it(toFsPath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        files.push_back(own->folder + fromFsPath(it->path().filename()));
    }
    for (const VersionSeries& series : versionSeries(files, own->model)) {
        if (series.folder == own->folder) return series.files;
    }
    return {modelFile};
}

}  // namespace wurlo::compare
