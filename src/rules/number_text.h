#pragma once

// Numbers in rules and values: read from text the way a design office
// writes them, and shown as the shortest text that reads back the same.

#include <optional>
#include <string>
#include <string_view>

namespace wurlo::rules {

// The whole text as a finite number, blanks around it allowed, a decimal
// comma taken as a point ("18,4"); nullopt for anything else ("18.4 kg").
[[nodiscard]] std::optional<double> parseNumber(std::string_view text);

// The shortest decimal that reads back as the same double.
[[nodiscard]] std::string numberText(double value);

}  // namespace wurlo::rules
