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

// What a field that a spreadsheet program would take for a formula becomes.
// A value read from a model file may begin with "=", "+", "-" or "@" (or a
// tab or carriage return before one): opened in a spreadsheet, such a cell
// runs as a formula (=HYPERLINK(...) sends the table's contents away). As
// the spreadsheet programs' own guidance advises, such a field is written
// with a leading apostrophe, which they show as text; a field that is a
// plain decimal number ("-12.5", "+3", "1e-3") is left as it is. Raw
// (--csv-raw) writes every field as its bytes.
enum class CsvCells { Neutralised, Raw };

// True when the field begins with a character that starts a formula and is
// not a plain decimal number.
[[nodiscard]] bool startsLikeAFormula(std::string_view text);

// One field, neutralised and quoted as needed. Bytes that are not UTF-8 (a
// file name on Linux may hold any bytes) become U+FFFD, so the table is
// always UTF-8. `separator` is the field separator, which also makes a
// field quoted.
[[nodiscard]] std::string csvField(std::string_view text, char separator = ',',
                                   CsvCells cells = CsvCells::Neutralised);

// The fields joined by the separator, each as csvField makes it, with the
// line end.
[[nodiscard]] std::string csvRow(const std::vector<std::string>& fields, char separator = ',',
                                 CsvCells cells = CsvCells::Neutralised);

}  // namespace wurlo
