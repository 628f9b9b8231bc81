#pragma once

// A comparison's view of what the index stored of a file.

#include "compare/model_comparison.h"
#include "index/model_versions.h"

namespace wurlo::compare {

[[nodiscard]] ModelSnapshot snapshotOf(const index::IndexedFile& file);

}  // namespace wurlo::compare
