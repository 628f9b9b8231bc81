#pragma once

// Where the report of a model file goes: the output folder text T, the
// model file's base name B and the suffix "__Parameter.txt".

#include <string>

#include "text/path_text.h"

namespace wurlo {

inline constexpr const char* kReportSuffix = "__Parameter.txt";

// The report path for the output folder text and the base name.
// - empty folder text: B + suffix, relative to the current folder;
// - a bare drive ("C:") or a root of at most three characters that ends in a
//   separator ("C:\", "/"): T + B + suffix, since a root already separates;
// - anything else: T + separator + B + suffix. A text that already ends in a
//   separator keeps it, so the separator stands twice; file systems treat
//   that as one, and the path is shown as built.
[[nodiscard]] std::string reportPath(const std::string& folderText, const std::string& baseName,
                                     char separator = kNativeSeparator);

}  // namespace wurlo
