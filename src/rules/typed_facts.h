#pragma once

// The facts of a model file as the typed reader delivers them, in the shape
// the rules are checked against.

#include <optional>

#include "rules/model_facts.h"
#include "typed/typed_model.h"

namespace wurlo::rules {

// nullopt while the reader does not deliver the facts.
[[nodiscard]] std::optional<ModelFacts> factsOfModel(const typed::TypedModel& model);

}  // namespace wurlo::rules
