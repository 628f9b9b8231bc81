#pragma once

// What the typed reader could not read of a model, in German, for a line
// beneath the window's tables.

#include <string>

#include "typed/typed_model.h"

namespace wurlo::typed {

// Empty when the reader read everything; else one sentence per gap: no
// readable parameter table, a table cut short, an assembly's component
// list that may be incomplete.
[[nodiscard]] std::string typedModelNote(const TypedModel& model);

}  // namespace wurlo::typed
