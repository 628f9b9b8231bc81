#pragma once

// The fixed texts of the info window. Everything is UTF-8.

#include <string>
#include <vector>

namespace wurlo {

// The heading above the info text.
[[nodiscard]] const std::string& infoHeading();

// The lines of the info text in their order, each without its line break.
// Several end in a blank on purpose: the text was laid out for a box of a
// fixed width and the blanks keep words apart when the box wraps them.
[[nodiscard]] const std::vector<std::string>& infoTextLines();

// The whole info text: every line followed by a carriage return and a line
// feed, the last one included.
[[nodiscard]] std::string infoText();

}  // namespace wurlo
