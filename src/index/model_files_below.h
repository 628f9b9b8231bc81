#pragma once

// The model files an index scan looks at: every part below a folder, then
// every assembly, each in the finder's depth-first natural order (the order
// findModelFiles lists them in), found in one walk instead of one per
// pattern. The top folder's sub-folders are walked on several threads, each
// with everything below it, and joined in order: on a share every folder
// listed is a round trip, and one walk of a large tree is a long row of
// them.

#include <functional>
#include <string>

#include "base/error.h"
#include "finder/find_model_files.h"

namespace wurlo::index {

// `jobs` walks at once at most (at least one). `stop` is asked after every
// entry, from all of them at once, and ends the walk.
[[nodiscard]] Result<FoundModelFiles> modelFilesBelow(const std::string& folder, int jobs,
                                                      const std::function<bool()>& stop);

}  // namespace wurlo::index
