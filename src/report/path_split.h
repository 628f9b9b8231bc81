#pragma once

// A model file's path taken apart, as the report names it: "\" and "/" both
// separate folders, and a drive prefix ("C:") is dropped.

#include <string>

namespace wurlo {

// The first extension of the file name, with its dot (".prt" of
// "a/x.prt.3"); empty when the name has none.
[[nodiscard]] std::string GetExt(const std::string& path);

// The file name without any of its extensions ("x" of "a/x.prt.3").
[[nodiscard]] std::string Zerlege(const std::string& path);

}  // namespace wurlo
