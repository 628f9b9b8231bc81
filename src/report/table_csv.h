#pragma once

// A result table as the CSV file the summary of a run is written as: UTF-8
// behind a byte-order mark, RFC 4180 quoting, CRLF line ends (report/
// csv_table.h), a text that a spreadsheet would take for a formula
// neutralised unless `cells` is Raw. A number is written as the text it is
// shown as.

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "report/csv_table.h"
#include "table/result_table.h"

namespace wurlo {

// Standard: "," between fields and numbers as shown, as the command line
// writes them. German: ";" between fields and a decimal comma in numbers,
// as a spreadsheet program set to German reads a CSV file (with "," it
// sees one column, and "0.5" it takes for a date).
enum class CsvDialect { Standard, German };

// One row with its line end.
[[nodiscard]] std::string csvTableRow(const std::vector<TableCell>& row,
                                      CsvDialect dialect = CsvDialect::Standard,
                                      CsvCells cells = CsvCells::Neutralised);

// The whole file: byte-order mark, header, rows.
[[nodiscard]] std::string csvTableText(const ResultTable& table, CsvDialect dialect = CsvDialect::Standard,
                                       CsvCells cells = CsvCells::Neutralised);

// Writes csvTableText beside the target and renames it over the target, so
// that a failure keeps an older file.
[[nodiscard]] Status writeTableCsv(const ResultTable& table, const std::filesystem::path& target,
                                   CsvDialect dialect = CsvDialect::Standard,
                                   CsvCells cells = CsvCells::Neutralised);

}  // namespace wurlo
