#pragma once

// The files a folder batch collects, without a window: every "*.prt.*" entry
// below the folder, then every "*.asm.*" entry, each pass in the finder's
// depth-first natural order. Entries are full paths; a folder named like a
// model file is listed like a file, as in the batch run.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace wurlo {

struct FoundModelFiles {
    std::vector<std::string> files;
    // Folders that could not be entered because their path is too long.
    std::vector<std::pair<std::string, Error>> unreachable;
};

// Fails with the finder's error when the walk fails; a folder that cannot
// be listed is skipped. `stop` is asked after every entry and ends the walk.
[[nodiscard]] Result<FoundModelFiles> findModelFiles(const std::string& folder,
                                                     const std::function<bool()>& stop = {});

}  // namespace wurlo
