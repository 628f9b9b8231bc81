#pragma once

// Reading many model files at once: each on one of up to `jobs` threads,
// every file exactly once.

#include <functional>
#include <string>
#include <vector>

#include "bom/bill_of_materials.h"

namespace wurlo::bom {

// Reads files[i] and hands the result to take(i, result) on the thread that
// read it, so a caller can keep what it needs of a model and let the rest go
// before the next file is read. A reader that throws gives an Error for that
// file; the others are still read. `jobs` of 0 means one thread per core.
// Once `stop` says true, the files not yet begun get ErrorKind::Stopped.
// `take` is called once per file, for different i at the same time.
void readInParallel(const std::vector<std::string>& files, const ModelReader& reader, int jobs,
                    const std::function<bool()>& stop,
                    const std::function<void(std::size_t, Result<typed::TypedModel>&&)>& take);

}  // namespace wurlo::bom
