#include "rules/findings_table.h"

#include "report/json_string.h"

namespace wurlo::rules {

ResultTable findingsTable(const CheckReport& report) {
    ResultTable table;
    table.header = {"Datei", "Zeile", "Regel", "Parameter", "Gefunden", "Verlangt", "Schwere", "Meldung"};
    table.rows.reserve(report.findings.size());
    for (const Finding& f : report.findings) {
        table.rows.push_back({TableCell::ofText(f.file), TableCell::ofNumber(f.line, std::to_string(f.line)),
                              TableCell::ofText(f.rule), TableCell::ofText(f.subject),
                              TableCell::ofText(f.found), TableCell::ofText(f.wanted),
                              TableCell::ofText(severityName(f.severity)), TableCell::ofText(f.message)});
    }
    return table;
}

std::string findingsJsonLines(const CheckReport& report) {
    std::string out;
    for (const Finding& f : report.findings) {
        out += "{\"file\":" + jsonString(f.file) + ",\"line\":" + std::to_string(f.line) +
               ",\"rule\":" + jsonString(f.rule) + ",\"subject\":" + jsonString(f.subject) +
               ",\"found\":" + jsonString(f.found) + ",\"wanted\":" + jsonString(f.wanted) +
               ",\"severity\":" + jsonString(severityName(f.severity)) +
               ",\"message\":" + jsonString(f.message) + "}\n";
    }
    return out;
}

std::string findingsSummary(const CheckReport& report) {
    const std::size_t errors = report.errorCount();
    const std::size_t warnings = report.findings.size() - errors;
    auto counted = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return counted(report.fileCount, "file", "files") + " checked, " + counted(errors, "error", "errors") +
           ", " + counted(warnings, "warning", "warnings");
}

}  // namespace wurlo::rules
