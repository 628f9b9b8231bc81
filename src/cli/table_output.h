#pragma once

// A ResultTable on the command line: aligned columns for people, one JSON
// object per row, a CSV table (the summary table's form), or a workbook.

#include <ostream>
#include <string>

#include "report/csv_table.h"
#include "table/result_table.h"

namespace wurlo::cli {

// The header and then every row, columns separated by two blanks and
// padded to the widest cell; the last column is not padded.
[[nodiscard]] std::string tableText(const ResultTable& table);

// One {"HEADER": value, ...} object per row and line: numbers as numbers,
// empty cells as null.
[[nodiscard]] std::string tableJsonLines(const ResultTable& table);

// RFC 4180, CRLF, UTF-8 with a byte-order mark, as --csv writes elsewhere.
[[nodiscard]] std::string tableCsv(const ResultTable& table, CsvCells cells = CsvCells::Neutralised);

// A table's text to stdout ("-") or in place of the file `target`; false
// after a line on stderr that says why (a closed stdout is said once, as the
// run ends).
bool writeTableTextTo(const std::string& target, const std::string& text);

}  // namespace wurlo::cli
