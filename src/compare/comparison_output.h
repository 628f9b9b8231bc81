#pragma once

// A comparison as the command line, the window and the web page show it:
// English lines, one JSON object, and a result table (German headings, as
// every table of the program) for CSV and workbooks.

#include <string>
#include <vector>

#include "compare/model_comparison.h"
#include "table/result_table.h"

namespace wurlo::compare {

// The two files compared, as given.
struct ComparedFiles {
    std::string older;
    std::string newer;
};

// "OLD -> NEW", then one line per change, or "no change", without line
// ends: values are quoted as they are, so a front end escapes what its
// output cannot show. A side that could not be read whole is said.
[[nodiscard]] std::vector<std::string> comparisonLines(const ComparedFiles& files, const ModelComparison& c);

// {"old","new","same","oldComplete","newComplete","parameters":[{"name","change",
// "old":{"type","value"}|null,"new":{...}|null}],"components":[{"name","kind","change","old","new"}],
// "facts":[{"name","change","old","new"}]}
// and '\n'.
[[nodiscard]] std::string comparisonJson(const ComparedFiles& files, const ModelComparison& c);

// One row per change: "Bereich" (Parameter, Bauteil), "Name", "Änderung"
// (hinzugefügt, entfernt, geändert), "Typ alt", "Alt", "Typ neu", "Neu";
// counts of components as numbers.
[[nodiscard]] ResultTable comparisonTable(const ModelComparison& c);

}  // namespace wurlo::compare
