#pragma once

// The facts of a model file as the typed reader delivers them, in the shape
// the rules are checked against.

#include <optional>

#include "rules/model_facts.h"
#include "typed/typed_model.h"

namespace wurlo::rules {

// The mass, material, units and preview the reader found; a fact the file
// does not hold stays empty.
[[nodiscard]] std::optional<ModelFacts> factsOfModel(const typed::TypedModel& model);

}  // namespace wurlo::rules
