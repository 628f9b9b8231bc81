#pragma once

// The summary table of a run (--csv FILE): a header row "Datei", the
// parameter names in list order and "Bauteile", then one row per processed
// model file in processing order: its path, its values, and for an assembly
// the number of components its report names (empty for part files and for
// files that could not be read). The rows are written as the files are
// processed, so the table costs no memory however many files there are.

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/replace_file.h"
#include "report/csv_table.h"
#include "table/result_table.h"

namespace wurlo {
class Form1;
}

namespace wurlo::cli {

// The header row, with its line end.
[[nodiscard]] std::string summaryHeader(const std::vector<std::string>& names,
                                        CsvCells cells = CsvCells::Neutralised);

// The row of the file a run has just processed, from the record; `read` says
// whether the model file could be read.
[[nodiscard]] std::string summaryRow(const Form1& form, const std::vector<std::string>& names, bool read,
                                     CsvCells cells = CsvCells::Neutralised);

// The table on its way to its target. "-" writes to stdout. Any other
// target is written beside it under a temporary name and put in its place
// by finish(), so a run that fails or is cut short keeps an older table.
class CsvSummary {
public:
    // `cells`: whether fields that a spreadsheet would take for a formula
    // are neutralised (report/csv_table.h).
    CsvSummary(std::string target, std::vector<std::string> names, CsvCells cells = CsvCells::Neutralised);

    // Opens the target and writes the byte-order mark and the header.
    [[nodiscard]] Status begin();
    // The same with a header of the caller's (a table that is not a summary).
    [[nodiscard]] Status begin(const std::vector<std::string>& header);
    void add(const Form1& form, bool read);
    void addRow(const std::vector<TableCell>& cells);
    // Puts the table in place; a failed row write is reported here.
    [[nodiscard]] Status finish();

    // "cannot write \"TARGET\": REASON" for an error of begin or finish.
    [[nodiscard]] std::string describe(const Error& error) const;
    [[nodiscard]] bool toStdout() const { return m_target == "-"; }

private:
    std::string m_target;
    std::vector<std::string> m_names;
    CsvCells m_cells;
    std::optional<ReplacingWriter> m_file;
    std::optional<Error> m_writeFailure;
};

}  // namespace wurlo::cli
