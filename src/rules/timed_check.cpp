#include "rules/timed_check.h"

#include "report/table_csv.h"
#include "rules/findings_table.h"
#include "rules/model_from_file.h"
#include "rules/rules_parser.h"
#include "table/table_xlsx.h"
#include "text/path_text.h"

namespace wurlo::rules {

std::optional<Result<TimedCheckCounts>> checkTimedRun(const std::string& rulesPath,
                                                      const std::vector<std::string>& files,
                                                      const std::string& reportFolder) {
    if (rulesPath.empty()) return std::nullopt;
    Result<RuleSet> rules = readRulesFile(toFsPath(rulesPath));
    if (!rules) return Result<TimedCheckCounts>(rules.error());
    const CheckReport report = checkFiles(*rules, files);
    const ResultTable table = findingsTable(report);
    const std::filesystem::path folder = toFsPath(reportFolder);
    if (Status s = writeTableCsv(table, folder / (std::string(kTimedFindingsName) + ".csv")); !s)
        return Result<TimedCheckCounts>(s.error());
    if (Status s = writeTableXlsx(table, folder / (std::string(kTimedFindingsName) + ".xlsx")); !s)
        return Result<TimedCheckCounts>(s.error());
    const std::size_t errors = report.errorCount();
    return Result<TimedCheckCounts>(
        TimedCheckCounts{report.fileCount, errors, report.findings.size() - errors});
}

}  // namespace wurlo::rules
