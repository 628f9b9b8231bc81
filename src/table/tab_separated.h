#pragma once

// Rows as tab-separated text, the form spreadsheet programs take from the
// clipboard and split into cells. A field that holds a tab, a line break or
// begins with a quote is quoted, quotes inside doubled, so that pasting keeps
// it in one cell.

#include <string>
#include <string_view>
#include <vector>

namespace wurlo {

[[nodiscard]] std::string tabSeparatedField(std::string_view text);

// The fields joined by tabs, each quoted as needed, ending in a line feed.
[[nodiscard]] std::string tabSeparatedRow(const std::vector<std::string>& fields);

}  // namespace wurlo
