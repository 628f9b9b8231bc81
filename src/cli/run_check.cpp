// wurlo-cli --check RULES: the models (files, a folder or an index) against
// a rules file. The checks live in the core (rules/); this file turns the
// options into calls and the findings into output.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/replace_file.h"
#include "base/system.h"
#include "cli/index_wait.h"
#include "cli/line_text.h"
#include "cli/model_files_below.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "cli/table_output.h"
#include "index/vault_index.h"
#include "rules/findings_table.h"
#include "rules/index_check.h"
#include "rules/junit_report.h"
#include "rules/model_from_file.h"
#include "rules/rules_parser.h"
#include "table/table_xlsx.h"
#include "text/path_text.h"

namespace wurlo::cli {
namespace {

ExitCode fail(const std::string& message) {
    std::cerr << "wurlo-cli: " << lineText(message) << '\n';
    return ExitCode::Failure;
}

// `walkedWhole` turns false, after a line on stderr, where a folder below
// --batch could not be entered or the folder is missing.
Result<rules::CheckReport> checkFolderOrFiles(const CliArgs& args, const rules::RuleSet& rules,
                                              bool& walkedWhole) {
    const std::vector<std::string> files =
        args.batchDir ? modelFilesBelow(*args.batchDir, args.latest, walkedWhole) : args.modelFiles;
    if (runStopRequested()) return Error(ErrorKind::Stopped, "the check was stopped");
    rules::FileCheckOptions options;
    options.searchFolders = args.searchPaths;
    options.jobs = args.jobs;
    options.stopRequested = runStopRequested;
    rules::CheckReport report = rules::checkFiles(rules, files, options);
    if (report.fileCount < files.size()) return Error(ErrorKind::Stopped, "the check was stopped");
    return report;
}

Status writeTextFile(const std::string& target, const std::string& text) {
    if (target == "-") {
        std::cout << text << std::flush;
        if (!std::cout) return Error(ErrorKind::WriteFailed, "cannot write the findings to stdout");
        return {};
    }
    return replaceFileContents(toFsPath(target), text);
}

// The findings on stdout and into every file asked for; false when one of
// them could not be written (each failure said on stderr). JUnit XML and
// JSON are made from the findings as they are; the table, made last, then
// takes their texts over instead of copying them, which leaves the report
// its counts and severities alone.
bool writeFindings(const CliArgs& args, rules::CheckReport& report) {
    bool ok = true;
    auto wrote = [&](const Status& s) {
        if (!s) {
            std::cerr << "wurlo-cli: " << lineText(s.error().message()) << '\n';
            ok = false;
        }
    };
    std::optional<std::string> junit;
    if (args.junitFile) junit = rules::junitXml(report, *args.checkRules);
    const bool csvOnStdout = args.csvFile && *args.csvFile == "-";
    const bool tableShown = !args.json && !csvOnStdout;
    if (args.json) std::cout << rules::findingsJsonLines(report) << std::flush;
    if (tableShown || args.csvFile || args.xlsxFile) {
        const ResultTable table = rules::findingsTableTakingTexts(report);
        if (tableShown && !table.rows.empty()) std::cout << tableText(table) << std::flush;
        if (args.csvFile) wrote(writeTextFile(*args.csvFile, tableCsv(table, csvCells(args))));
        if (args.xlsxFile) wrote(writeTableXlsx(table, toFsPath(*args.xlsxFile)));
    }
    if (!std::cout) ok = false;
    if (junit) wrote(writeTextFile(*args.junitFile, *junit));
    return ok;
}

}  // namespace

ExitCode runCheck(const CliArgs& args) {
    // A rules file that does not parse is a mistake in what the user gave,
    // like an unknown option: nothing is checked.
    Result<rules::RuleSet> rules = rules::readRulesFile(toFsPath(*args.checkRules));
    if (!rules) {
        std::cerr << "wurlo-cli: " << lineText(rules.error().message()) << '\n';
        return ExitCode::Usage;
    }
    Result<rules::CheckReport> report = Error(ErrorKind::Other, "");
    bool walkedWhole = true;
    if (args.indexPath) {
        // As a question of the index: several threads each gather their
        // share of the files, and the process ends after this one check.
        growMemoryInLargeSteps(std::size_t{16} << 20);
        Result<index::VaultIndex> db =
            index::VaultIndex::openForReading(*args.indexPath, lockWaitMilliseconds());
        if (!db) return fail(db.error().message());
        report = rules::checkIndex(*db, *rules, args.junitFile.has_value());
    } else {
        report = checkFolderOrFiles(args, *rules, walkedWhole);
    }
    if (!report) return fail(report.error().message());
    // A file that could not be read is said on stderr too, as every mode
    // says it; its finding stays in the table.
    for (const rules::Finding& f : report->findings)
        if (f.line == 0) std::cerr << "wurlo-cli: " << lineText(f.found) << '\n';
    const bool written = writeFindings(args, *report);
    std::cerr << "wurlo-cli: " << rules::findingsSummary(*report) << '\n';
    return written && walkedWhole && report->errorCount() == 0 ? ExitCode::Ok : ExitCode::Failure;
}

}  // namespace wurlo::cli
