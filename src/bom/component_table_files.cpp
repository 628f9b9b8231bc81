#include "bom/component_table_files.h"

#include <set>
#include <utility>

#include "bom/component_file.h"

namespace wurlo::bom {

std::vector<std::string> componentTableFiles(const std::string& assemblyFile,
                                             const typed::TypedModel& model) {
    std::vector<std::string> files;
    ComponentFileFinder finder({});
    const std::string folder = folderOf(assemblyFile);
    // The rows are the distinct names and kinds in order of first occurrence.
    std::set<std::pair<std::string, typed::ComponentKind>> seen;
    for (const typed::Component& c : model.components) {
        if (!seen.emplace(c.name, c.kind).second) continue;
        const ComponentName name = splitComponentName(c.name);
        files.push_back(finder.find(folder, name.fileBase(), c.kind).value_or(std::string()));
    }
    return files;
}

}  // namespace wurlo::bom
