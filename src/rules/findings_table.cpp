#include "rules/findings_table.h"

#include "report/json_string.h"

namespace wurlo::rules {

namespace {

const std::vector<std::string> kHeader = {"Datei",    "Zeile",    "Regel",   "Parameter",
                                          "Gefunden", "Verlangt", "Schwere", "Meldung"};

// The texts come copied or moved, as the caller wants.
std::vector<TableCell> rowOf(std::string file, int line, std::string rule, std::string subject,
                             std::string found, std::string wanted, Severity severity, std::string message) {
    return {TableCell::ofText(std::move(file)),        TableCell::ofNumber(line, std::to_string(line)),
            TableCell::ofText(std::move(rule)),        TableCell::ofText(std::move(subject)),
            TableCell::ofText(std::move(found)),       TableCell::ofText(std::move(wanted)),
            TableCell::ofText(severityName(severity)), TableCell::ofText(std::move(message))};
}

}  // namespace

ResultTable findingsTable(const CheckReport& report) {
    ResultTable table;
    table.header = kHeader;
    table.rows.reserve(report.findings.size());
    for (const Finding& f : report.findings)
        table.rows.push_back(
            rowOf(f.file, f.line, f.rule, f.subject, f.found, f.wanted, f.severity, f.message));
    return table;
}

ResultTable findingsTableTakingTexts(CheckReport& report) {
    ResultTable table;
    table.header = kHeader;
    table.rows.reserve(report.findings.size());
    for (Finding& f : report.findings)
        table.rows.push_back(rowOf(std::move(f.file), f.line, std::move(f.rule), std::move(f.subject),
                                   std::move(f.found), std::move(f.wanted), f.severity,
                                   std::move(f.message)));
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
