#pragma once

// The model files a folder mode of wurlo-cli reads: every part below the
// folder, then every assembly, in the order of the window's batch run.

#include <string>
#include <vector>

namespace wurlo::cli {

// With `latest` only the newest versions. `ok` turns false, after a line on
// stderr for each, where the folder is missing, the search fails or a
// folder below it cannot be entered.
[[nodiscard]] std::vector<std::string> modelFilesBelow(const std::string& dir, bool latest, bool& ok);

}  // namespace wurlo::cli
