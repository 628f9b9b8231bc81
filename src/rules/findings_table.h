#pragma once

// The findings of a check as the command line, the workbook and the
// window's "Prüfung" tab show them.

#include <string>

#include "rules/finding.h"
#include "table/result_table.h"

namespace wurlo::rules {

// "Datei", "Zeile", "Regel", "Parameter", "Gefunden", "Verlangt",
// "Schwere", "Meldung": one row per finding, the line as a number.
[[nodiscard]] ResultTable findingsTable(const CheckReport& report);

// The same table with each finding's texts moved into it instead of
// copied, for a report of many findings that is shown once: the report
// keeps its counts, lines and severities, its texts are left empty.
[[nodiscard]] ResultTable findingsTableTakingTexts(CheckReport& report);

// One JSON object per finding and line: file, line, rule, subject, found,
// wanted, severity, message.
[[nodiscard]] std::string findingsJsonLines(const CheckReport& report);

// "3 files checked, 2 errors, 1 warning": the closing line of a run.
[[nodiscard]] std::string findingsSummary(const CheckReport& report);

}  // namespace wurlo::rules
