#pragma once

// The summary row of the file a run has just processed, taken from the
// record (engine/summary_table.h has the table's shape and the pure rows):
// the command line writes it as CSV and workbook, the window shows it after
// a folder batch.

#include <string>
#include <vector>

#include "engine/summary_table.h"
#include "table/result_table.h"

namespace wurlo {

class Form1;

// From lbl_File, List_ergeb with lastValueTypes, and List_ASM; `read` says
// whether the model file could be read. Always one cell per header column:
// a name without a value gets an empty cell.
[[nodiscard]] std::vector<TableCell> summaryCells(const Form1& form, const std::vector<std::string>& names,
                                                  bool read);

}  // namespace wurlo
