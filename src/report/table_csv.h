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

// One row with its line end.
[[nodiscard]] std::string csvTableRow(const std::vector<TableCell>& row,
                                      CsvCells cells = CsvCells::Neutralised);

// The whole file: byte-order mark, header, rows.
[[nodiscard]] std::string csvTableText(const ResultTable& table, CsvCells cells = CsvCells::Neutralised);

// Writes csvTableText beside the target and renames it over the target, so
// that a failure keeps an older file.
[[nodiscard]] Status writeTableCsv(const ResultTable& table, const std::filesystem::path& target,
                                   CsvCells cells = CsvCells::Neutralised);

}  // namespace wurlo
