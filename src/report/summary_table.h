#pragma once

// The summary table of a run over several model files, as cells: a header
// "Datei", the parameter names in list order and "Bauteile", then one row per
// processed model file in processing order with its path, its values and, for
// an assembly, the number of component lines its report lists (empty for part
// files and for files that could not be read). The command line writes it as
// CSV; the window shows it after a folder batch.

#include <string>
#include <vector>

#include "table/result_table.h"

namespace wurlo {

class Form1;

[[nodiscard]] std::vector<std::string> summaryHeader(const std::vector<std::string>& names);

// An empty summary with its header; add rows with summaryCells.
[[nodiscard]] ResultTable summaryTable(const std::vector<std::string>& names);

// The row of the file a run has just processed, from the record; `read` says
// whether the model file could be read. Always one cell per header column:
// a name without a value gets an empty cell.
[[nodiscard]] std::vector<TableCell> summaryCells(const Form1& form, const std::vector<std::string>& names,
                                                  bool read);

}  // namespace wurlo
