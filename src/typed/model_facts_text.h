#pragma once

// The model's mass, material and units as the window shows them above the
// parameter table: a German label and its text, one pair a line.

#include <string>
#include <utility>
#include <vector>

#include "typed/typed_model.h"

namespace wurlo::typed {

// What the window shows where the model holds no preview picture.
inline constexpr const char* kNoPreviewText = "keine Vorschau";

// {"Masse", "..."}, {"Werkstoff", "..."}, {"Einheiten", "..."}: always the
// three, each saying "nicht berechnet", "keiner" or "nicht angegeben" where
// the file holds none; a mass whose density is the default says
// kDensityNotSet (typed_tables.h).
[[nodiscard]] std::vector<std::pair<std::string, std::string>> modelFactLines(const TypedModel& model);

}  // namespace wurlo::typed
