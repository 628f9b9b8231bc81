#pragma once

// Case folding for "contains, without regard to case" on UTF-8 values:
// ASCII letters and the Latin letters of Windows-1252 (the code page the
// model files are written in: Ä, Ö, Ü, À ... Þ, Š, Œ, Ž, Ÿ) become lower
// case; every other byte stays as it is.

#include <string>
#include <string_view>

namespace wurlo::index {

[[nodiscard]] std::string foldCase(std::string_view utf8);
// The same into `out`, which keeps its room from one call to the next.
void foldCaseInto(std::string_view utf8, std::string& out);

}  // namespace wurlo::index
