#pragma once

// The model files of the rows of an assembly's component table
// (typed::componentTable), found as a bill of materials finds them: in the
// assembly's folder.

#include <string>
#include <vector>

#include "typed/typed_model.h"

namespace wurlo::bom {

// One file per row of typed::componentTable(model), in its order; empty
// where no file of the component's name and kind is in the folder.
[[nodiscard]] std::vector<std::string> componentTableFiles(const std::string& assemblyFile,
                                                           const typed::TypedModel& model);

}  // namespace wurlo::bom
