#pragma once

// The summary table of a run over model files (wurlo-cli --csv and --xlsx,
// the window's results table after a folder batch): a header "Datei", the
// parameter names in list order and "Bauteile", then one row per processed
// model file: its path, its values, and for an assembly the number of
// component names its report lists (empty for part files and for files that
// could not be read).
//
// Values read from the model's parameter table as reals or integers are
// Number cells; every other value (every byte-cut value among them, however
// much it looks like a number) is text, so a drawing number keeps its
// leading zeros.

#include <string>
#include <vector>

#include "table/result_table.h"

namespace wurlo {

[[nodiscard]] std::vector<std::string> summaryHeader(const std::vector<std::string>& names);

// The row of the file a run has just processed, from what it left in the
// record: the model file (lbl_File), its values (List_ergeb) with their
// types (Form1::lastValueTypes), its component lines (List_ASM, header
// included) and whether the model file could be read.
[[nodiscard]] std::vector<TableCell> summaryCells(const std::vector<std::string>& names,
                                                  const std::string& file,
                                                  const std::vector<std::string>& values,
                                                  const std::vector<std::string>& types,
                                                  const std::vector<std::string>& componentLines, bool read);

// An empty summary with its header; add rows with summaryCells.
[[nodiscard]] ResultTable summaryTable(const std::vector<std::string>& names);

// A value as a cell: a Number when its type (as the typed reader names it)
// is "real" or "integer" and the text reads back as a number, else text.
[[nodiscard]] TableCell valueCell(const std::string& value, const std::string& type);

}  // namespace wurlo
