#pragma once

// The command line of wurlo-cli, parsed into one value. Parsing never exits
// or prints; the caller decides what to do with a usage error.

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "engine/value_source.h"
#include "report/csv_table.h"

namespace wurlo::cli {

enum class ExitCode { Ok = 0, Failure = 1, Usage = 2 };

struct CliArgs {
    std::vector<std::string> names;  // -p NAME, in order; empty means the default list
    bool namesGiven = false;         // at least one -p was given (even "-p ''")
    std::string outputDir = ".";     // -o DIR
    bool json = false;               // --json
    std::vector<std::string> modelFiles;

    std::optional<std::string> batchDir;       // --batch DIR
    int jobs = 0;                              // --jobs N; 0 = number of cores
    std::optional<std::string> csvFile;        // --csv FILE ("-" = stdout)
    std::optional<std::string> xlsxFile;       // --xlsx FILE
    ValueSource values = kDefaultValueSource;  // --values text|table
    bool latest = false;                       // --latest
    bool csvRaw = false;                       // --csv-raw: fields as their bytes, none neutralised

    bool typed = false;                    // --typed
    bool noReport = false;                 // --no-report
    std::optional<std::string> surveyDir;  // --survey DIR (with --typed)

    // The vault index: scanned with --batch, asked with one of --query,
    // --search, --where-used or --changes; --merge OUT joins shards.
    std::optional<std::string> indexPath;  // --index DB
    bool fullScan = false;                 // --full
    int shardIndex = 0;                    // --shard K/N
    int shardCount = 1;
    std::vector<std::string> queries;           // --query NAME=VALUE | NAME~TEXT, in order
    std::optional<std::string> searchText;      // --search TEXT
    std::optional<std::string> whereUsedModel;  // --where-used MODEL
    bool changes = false;                       // --changes
    std::optional<std::string> since;           // --since TIME
    std::optional<std::string> mergeTarget;     // --merge OUT (the shards are in modelFiles)

    std::optional<std::string> bomFile;    // --bom ASSEMBLY
    std::vector<std::string> searchPaths;  // --search-path DIR, in order
    bool flat = false;                     // --flat
    std::optional<int> depth;              // --depth N

    // What changed between versions: --compare OLD NEW (in modelFiles),
    // --history MODEL with --batch DIR or --index DB.
    bool compare = false;                     // --compare
    std::optional<std::string> historyModel;  // --history MODEL

    // The rules check: the rules file, and the JUnit XML it also writes.
    std::optional<std::string> checkRules;  // --check RULES
    std::optional<std::string> junitFile;   // --junit FILE

    std::optional<std::string> thumbnailDir;  // --thumbnail DIR
    // The web page over an index: --serve DB [--listen ADDRESS:PORT] [--token-file FILE].
    std::optional<std::string> serveIndex;  // --serve DB
    std::optional<std::string> listen;      // --listen ADDRESS:PORT
    std::optional<std::string> tokenFile;   // --token-file FILE

    bool help = false;     // --help
    bool version = false;  // --version
};

// How the CSV table writes a field that a spreadsheet would take for a
// formula: neutralised unless --csv-raw.
[[nodiscard]] inline CsvCells csvCells(const CliArgs& args) {
    return args.csvRaw ? CsvCells::Raw : CsvCells::Neutralised;
}

// The arguments, or an Error of kind Usage whose message says what is
// wrong, in English.
[[nodiscard]] Result<CliArgs> parseCliArgs(const std::vector<std::string>& argv);

// The most worker threads --jobs takes: 4 per core.
[[nodiscard]] int maxJobs();

// The usage text printed by --help and after a usage error.
[[nodiscard]] std::string usageText();

}  // namespace wurlo::cli
