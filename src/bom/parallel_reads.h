#pragma once

// Reading many model files at once: each on one of up to `jobs` threads,
// every file exactly once.

#include <optional>
#include <string>
#include <vector>

#include "bom/bill_of_materials.h"

namespace wurlo::bom {

// One result per file, in the order of `files`. A reader that throws gives
// an Error for that file; the others are still read. `jobs` of 0 means one
// thread per core. Once `stop` says true, the files not yet begun get
// ErrorKind::Stopped.
[[nodiscard]] std::vector<Result<typed::TypedModel>> readInParallel(const std::vector<std::string>& files,
                                                                    const ModelReader& reader, int jobs,
                                                                    const std::function<bool()>& stop = {});

}  // namespace wurlo::bom
