#pragma once

// The pieces of a summary table in the form spreadsheet programs read:
// fields separated by commas, a field quoted when it holds a comma, a quote,
// a carriage return or a line feed, quotes inside doubled, every row ending
// in carriage return and line feed, and the whole table UTF-8 behind a
// byte-order mark (without it, spreadsheet programs on Windows take the
// umlauts for the ANSI code page).

#include <string>
#include <string_view>
#include <vector>

namespace wurlo {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// One field, quoted as needed. Bytes that are not UTF-8 (a file name on
// Linux may hold any bytes) become U+FFFD, so the table is always UTF-8.
// `separator` is the field separator, which also makes a field quoted.
[[nodiscard]] std::string csvField(std::string_view text, char separator = ',');

// The fields joined by the separator, each quoted as needed, with the line end.
[[nodiscard]] std::string csvRow(const std::vector<std::string>& fields, char separator = ',');

}  // namespace wurlo
