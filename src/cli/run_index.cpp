// wurlo-cli --index: brings a vault index up to date with a folder tree
// (--batch), asks it (--query, --search, --where-used, --changes), and
// joins shard indexes (--merge). The index itself lives in the core
// (index/); this file only turns options into calls and tables into output.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "base/replace_file.h"
#include "base/system.h"
#include "cli/index_wait.h"
#include "cli/modes.h"
#include "cli/progress_line.h"
#include "cli/run_control.h"
#include "cli/table_output.h"
#include "index/index_merge.h"
#include "index/index_query.h"
#include "index/index_scan.h"
#include "index/vault_index.h"
#include "table/table_xlsx.h"
#include "text/path_text.h"

namespace wurlo::cli {
namespace {

ExitCode fail(const Error& error) {
    std::cerr << "wurlo-cli: " << error.message() << '\n';
    return ExitCode::Failure;
}

ExitCode runScan(const CliArgs& args) {
    // Checked first, so that a mistyped folder leaves no new index behind.
    std::error_code ec;
    if (!std::filesystem::is_directory(toFsPath(*args.batchDir), ec)) {
        std::cerr << "wurlo-cli: cannot read folder \"" << *args.batchDir << "\": no such folder\n";
        return ExitCode::Failure;
    }
    Result<index::VaultIndex> db = index::VaultIndex::openForWriting(*args.indexPath, lockWaitMilliseconds());
    if (!db) return fail(db.error());
    ProgressLine progress(standardErrorIsTerminal(), std::cerr);
    index::ScanOptions options;
    options.folder = *args.batchDir;
    options.full = args.fullScan;
    options.jobs = args.jobs;
    options.shardIndex = args.shardIndex;
    options.shardCount = args.shardCount;
    options.latestOnly = args.latest;
    options.progress = [&progress](int64_t done, int64_t total) { progress.update(done, total); };
    options.stopRequested = runStopRequested;
    Result<index::ScanCounts> counts = index::scanFolder(*db, options);
    progress.clear();
    if (!counts && counts.error().kind() == ErrorKind::Stopped) {
        std::cerr << "wurlo-cli: " << counts.error().message() << "; the next scan goes on from there\n";
        return ExitCode::Failure;
    }
    if (!counts) return fail(counts.error());
    for (const std::string& problem : counts->problems) std::cerr << "wurlo-cli: " << problem << '\n';
    std::cerr << "wurlo-cli: " << counts->found << " found, " << counts->read << " read, "
              << counts->unchanged << " unchanged, " << counts->removed << " removed\n";
    return counts->problems.empty() ? ExitCode::Ok : ExitCode::Failure;
}

Status writeTextFile(const std::string& target, const std::string& text) {
    if (target == "-") {
        std::cout << text << std::flush;
        if (!std::cout) return Error(ErrorKind::WriteFailed, "cannot write the table to stdout");
        return {};
    }
    return replaceFileContents(toFsPath(target), text);
}

ExitCode show(const CliArgs& args, const ResultTable& table) {
    if (args.xlsxFile) {
        if (Status s = writeTableXlsx(table, toFsPath(*args.xlsxFile)); !s) return fail(s.error());
        return ExitCode::Ok;
    }
    if (args.csvFile) {
        if (Status s = writeTextFile(*args.csvFile, tableCsv(table, csvCells(args))); !s)
            return fail(s.error());
        return ExitCode::Ok;
    }
    std::cout << (args.json ? tableJsonLines(table) : tableText(table)) << std::flush;
    return std::cout ? ExitCode::Ok : ExitCode::Failure;
}

ExitCode runQuestion(const CliArgs& args) {
    // A large question runs on several threads, each of which gathers a few
    // megabytes of rows; this process asks one question and ends, so the
    // memory it sets aside for them is of no concern.
    growMemoryInLargeSteps(std::size_t{16} << 20);
    Result<index::VaultIndex> db = index::VaultIndex::openForReading(*args.indexPath, lockWaitMilliseconds());
    if (!db) return fail(db.error());
    std::optional<Result<ResultTable>> table;
    if (!args.queries.empty()) {
        std::vector<index::ValueCondition> conditions;
        for (const std::string& q : args.queries) conditions.push_back(*index::parseValueCondition(q));
        table.emplace(
            index::queryByValues(*db, conditions, args.namesGiven ? args.names : std::vector<std::string>{}));
    } else if (args.searchText) {
        table.emplace(index::searchValues(*db, *args.searchText));
    } else if (args.whereUsedModel) {
        table.emplace(index::whereUsed(*db, *args.whereUsedModel));
    } else {
        std::optional<int64_t> since;
        if (args.since) {
            since = index::parseMoment(*args.since);
            if (!since) {
                std::cerr << "wurlo-cli: --since needs a time such as 2026-12-22 or 2026-12-22T18:30, not \""
                          << *args.since << "\"\n";
                return ExitCode::Usage;
            }
        }
        table.emplace(index::changes(*db, since));
    }
    if (!*table) return fail(table->error());
    return show(args, table->value());
}

}  // namespace

ExitCode runIndex(const CliArgs& args) {
    if (args.mergeTarget) {
        Result<index::MergeCounts> merged =
            index::mergeShards(*args.mergeTarget, args.modelFiles, lockWaitMilliseconds());
        if (!merged) return fail(merged.error());
        std::cerr << "wurlo-cli: joined " << merged->shards << " shards, " << merged->files << " files\n";
        return ExitCode::Ok;
    }
    return args.batchDir ? runScan(args) : runQuestion(args);
}

}  // namespace wurlo::cli
