#pragma once

// The model file named on the program's command line. File managers hand
// over the path either as it is or enclosed in double quotes; a shell may
// have split a path with blanks into several arguments.

#include <optional>
#include <string>
#include <vector>

namespace wurlo {

// The program's arguments (without the program's own name) joined by single
// blanks: the argument text of the command line.
[[nodiscard]] std::string joinArguments(const std::vector<std::string>& arguments);

// The model file path in an argument text: the text without its first and
// last character when both are double quotes, otherwise the text unchanged.
// nullopt when nothing is left, which starts no run.
[[nodiscard]] std::optional<std::string> modelFileFromArgument(const std::string& argumentText);

}  // namespace wurlo
