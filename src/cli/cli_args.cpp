#include "cli/cli_args.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <thread>

#include "base/threads.h"

namespace wurlo::cli {
namespace {

// The rules of --bom and its own options; empty when they hold.
std::string bomUsageError(const CliArgs& a, bool outputDirGiven) {
    if (!a.bomFile) return "--search-path, --flat and --depth need --bom";
    if (a.indexPath || a.mergeTarget || !a.queries.empty() || a.searchText || a.whereUsedModel || a.changes ||
        a.since || a.fullScan || a.shardCount != 1)
        return "--bom takes no --index, --merge or index questions";
    if (a.typed || a.batchDir || a.surveyDir || !a.modelFiles.empty())
        return "--bom takes one assembly and no --typed, --batch or model files";
    if (outputDirGiven || a.noReport || a.latest)
        return "--bom writes no reports: no -o, --no-report or --latest";
    if ((a.json ? 1 : 0) + (a.csvFile ? 1 : 0) + (a.xlsxFile ? 1 : 0) > 1)
        return "--bom takes one of --json, --csv and --xlsx";
    if (a.xlsxFile && *a.xlsxFile == "-") return "--xlsx needs a file name, not \"-\"";
    return {};
}

// What --thumbnail takes: model files or one tree, and --latest with it.
std::string thumbnailUsageError(const CliArgs& a, bool outputDirGiven, bool valuesGiven) {
    if (a.typed || a.surveyDir || a.indexPath || a.mergeTarget || a.bomFile || a.namesGiven ||
        outputDirGiven || valuesGiven || a.json || a.csvFile || a.xlsxFile || a.noReport || a.jobs != 0)
        return "--thumbnail takes model files or --batch DIR [--latest], nothing else";
    if (a.batchDir && !a.modelFiles.empty()) return "--batch takes no model files";
    if (!a.batchDir && a.modelFiles.empty()) return "no model file given";
    if (a.latest && !a.batchDir) return "--latest needs --batch";
    return {};
}

}  // namespace

std::string usageText() {
    return "Usage:\n"
           "  wurlo-cli [-p NAME]... [-o DIR] [--json] [--csv FILE] [--xlsx FILE] [--values text|table]\n"
           "            MODELFILE...\n"
           "  wurlo-cli --batch DIR [-p NAME]... [-o DIR] [--json] [--csv FILE] [--xlsx FILE]\n"
           "            [--values text|table] [--jobs N] [--latest]\n"
           "  wurlo-cli --typed [-p NAME]... [--no-report] [--json] [--csv FILE] [--xlsx FILE]\n"
           "            (MODELFILE... | --batch DIR)\n"
           "  wurlo-cli --typed --survey DIR\n"
           "  wurlo-cli --bom ASSEMBLY [--search-path DIR]... [-p NAME]... [--flat] [--depth N]\n"
           "            [--json | --csv FILE | --xlsx FILE] [--jobs N]\n"
           "  wurlo-cli --index DB --batch DIR [--full] [--jobs N] [--shard K/N] [--latest]\n"
           "  wurlo-cli --index DB --query NAME=VALUE|NAME~TEXT... [-p NAME]... [--json | --csv FILE | "
           "--xlsx FILE]\n"
           "  wurlo-cli --index DB (--search TEXT | --where-used MODEL | --changes [--since TIME])\n"
           "            [--json | --csv FILE | --xlsx FILE]\n"
           "  wurlo-cli --merge OUT SHARD...\n"
           "  wurlo-cli --thumbnail DIR (MODELFILE... | --batch DIR [--latest])\n"
           "\n"
           "Reads parameter values out of part and assembly model files (*.prt.N, *.asm.N)\n"
           "and writes one report BASENAME__Parameter.txt per model file into DIR.\n"
           "\n"
           "Options:\n"
           "  -p NAME      parameter name to look for; repeat for several (default: BENENNUNG).\n"
           "               An empty name ends the list, as in the window.\n"
           "  -o DIR       output folder for the reports (default: the current folder)\n"
           "  --json       one JSON object per model file and line\n"
           "  --values SOURCE  text: values and components cut from the file's text (default);\n"
           "               table: from the model's own parameter table\n"
           "  --csv FILE   also write a summary table (\"-\" writes it to stdout)\n"
           "  --xlsx FILE  also write the summary table as an Excel workbook (with --bom the\n"
           "               bill, with --index the answer)\n"
           "  --batch DIR  process every *.prt.* and then every *.asm.* file below DIR\n"
           "  --jobs N     worker threads for --batch (default: the number of cores, at most 4 per core)\n"
           "  --latest     with --batch: only the highest version of each model in a folder\n"
           "  --typed      read the model's own parameter table (name, type, value)\n"
           "  --no-report  with --typed: do not write the reports\n"
           "  --survey DIR with --typed: figures per release for every model file below DIR\n"
           "  --bom ASSEMBLY  the bill of materials of the assembly (no reports are written)\n"
           "  --search-path DIR  with --bom: also look for component files in DIR (repeatable)\n"
           "  --flat       with --bom: one row per part with its total quantity\n"
           "  --depth N    with --bom: list components down to level N (default: 50)\n"
           "  --index DB   the vault index (an SQLite database); with --batch it is brought\n"
           "               up to date, reading only files that changed\n"
           "  --full       with --index and --batch: read every file again\n"
           "  --shard K/N  with --index and --batch: only the files of shard K of N\n"
           "  --query C    models whose parameter NAME equals VALUE (NAME=VALUE; numbers\n"
           "               as numbers) or contains TEXT in any case (NAME~TEXT); repeat for \"and\"\n"
           "  --search T   full-text search over every parameter value\n"
           "  --where-used MODEL  the assemblies that hold MODEL, on up to the top\n"
           "  --changes    files added, changed and removed by the last scan\n"
           "  --since TIME with --changes: every change since TIME (YYYY-MM-DD[THH:MM[:SS]],\n"
           "               local time, or UTC with a final Z)\n"
           "  --merge OUT  join the shard indexes SHARD... of one folder into the index OUT\n"
           "  --thumbnail DIR  write each model's preview picture as DIR/<model file name>.jpg\n"
           "               (with --batch in the tree's folders below DIR)\n"
           "  --help       show this text\n"
           "  --version    print the program's version\n"
           "\n"
           "Exit status: 0 all files read and all reports written (--bom: every component\n"
           "found and read), 1 otherwise, 2 usage error;\n"
           "a run stopped early: 130 interrupted, 143 terminated, 129 hung up, 141 output closed.\n";
}

int maxJobs() {
    return 4 * defaultThreads();
}

namespace {

bool parseWhole(std::string_view text, int& n) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseShard(const std::string& text, int& index, int& count) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    int k = 0;
    int n = 0;
    if (!parseWhole(std::string_view(text).substr(0, slash), k) ||
        !parseWhole(std::string_view(text).substr(slash + 1), n))
        return false;
    if (n < 1 || k < 0 || k >= n) return false;
    index = k;
    count = n;
    return true;
}

// What the index modes take; an option one of them would ignore is a
// mistake worth hearing about.
std::string indexUsageError(const CliArgs& a, bool outputDirGiven) {
    const int outputs = (a.json ? 1 : 0) + (a.csvFile ? 1 : 0) + (a.xlsxFile ? 1 : 0);
    if (a.mergeTarget) {
        if (a.indexPath || a.batchDir || a.typed || a.surveyDir || a.namesGiven || outputDirGiven ||
            outputs > 0 || a.jobs != 0 || a.latest || a.noReport || a.fullScan || a.shardCount != 1 ||
            !a.queries.empty() || a.searchText || a.whereUsedModel || a.changes || a.since)
            return "--merge takes the joined index and the shard indexes, nothing else";
        if (a.modelFiles.empty()) return "--merge needs the shard indexes to join";
        return {};
    }
    const int questions = (a.queries.empty() ? 0 : 1) + (a.searchText ? 1 : 0) + (a.whereUsedModel ? 1 : 0) +
                          (a.changes ? 1 : 0);
    if (a.typed || a.surveyDir || a.noReport || outputDirGiven || !a.modelFiles.empty())
        return "--index takes no --typed, --survey, --no-report, -o or model files";
    if (a.batchDir) {
        if (questions > 0 || a.since || a.namesGiven || outputs > 0)
            return "--index with --batch scans; ask the index in another run";
        return {};
    }
    if (a.fullScan || a.shardCount != 1 || a.jobs != 0 || a.latest)
        return "--full, --shard, --jobs and --latest need --batch";
    if (questions == 0)
        return "--index needs --batch DIR or one of --query, --search, --where-used, --changes";
    if (questions > 1) return "ask one of --query, --search, --where-used, --changes at a time";
    if (a.namesGiven && a.queries.empty()) return "-p goes with --query";
    if (a.since && !a.changes) return "--since needs --changes";
    if (outputs > 1) return "choose one of --json, --csv, --xlsx";
    return {};
}

}  // namespace

ParseResult parseCliArgs(const std::vector<std::string>& argv) {
    ParseResult result;
    CliArgs& a = result.args;
    bool optionsEnded = false;
    bool outputDirGiven = false;  // -o, whose default cannot tell
    bool valuesGiven = false;     // --values, likewise
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        auto value = [&](const char* option) -> std::optional<std::string> {
            if (i + 1 >= argv.size()) {
                result.error = std::string("option ") + option + " needs a value";
                return std::nullopt;
            }
            return argv[++i];
        };
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            a.modelFiles.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-p") {
            auto v = value("-p");
            if (!v) return result;
            // A line break or other control character would go raw into the
            // report and split its lines; no model stores such a name.
            if (std::any_of(v->begin(), v->end(), [](char c) {
                    const auto byte = static_cast<unsigned char>(c);
                    return byte < 0x20 || byte == 0x7f;
                })) {
                result.error = "-p NAME may not hold control characters";
                return result;
            }
            a.names.push_back(*v);
            a.namesGiven = true;
        } else if (arg == "-o") {
            auto v = value("-o");
            if (!v) return result;
            a.outputDir = *v;
            outputDirGiven = true;
        } else if (arg == "--json") {
            a.json = true;
        } else if (arg == "--batch") {
            auto v = value("--batch");
            if (!v) return result;
            a.batchDir = *v;
        } else if (arg == "--jobs") {
            auto v = value("--jobs");
            if (!v) return result;
            int n = 0;
            const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            if (ec != std::errc() || end != v->data() + v->size() || n < 1) {
                result.error = "--jobs needs a whole number of 1 or more";
                return result;
            }
            // More threads than this only cost memory and make the system
            // refuse threads; the run would be no faster.
            if (n > maxJobs()) {
                result.error = "--jobs is at most " + std::to_string(maxJobs()) + " (4 per core)";
                return result;
            }
            a.jobs = n;
        } else if (arg == "--csv") {
            auto v = value("--csv");
            if (!v) return result;
            a.csvFile = *v;
        } else if (arg == "--xlsx") {
            auto v = value("--xlsx");
            if (!v) return result;
            if (v->empty() || *v == "-") {
                result.error = "--xlsx needs a file name (a workbook cannot go to stdout)";
                return result;
            }
            a.xlsxFile = *v;
        } else if (arg == "--values") {
            auto v = value("--values");
            if (!v) return result;
            if (*v == "text") {
                a.values = ValueSource::Text;
            } else if (*v == "table") {
                a.values = ValueSource::Table;
            } else {
                result.error = "--values takes text or table, not \"" + *v + "\"";
                return result;
            }
            valuesGiven = true;
        } else if (arg == "--latest") {
            a.latest = true;
        } else if (arg == "--typed") {
            a.typed = true;
        } else if (arg == "--no-report") {
            a.noReport = true;
        } else if (arg == "--survey") {
            auto v = value("--survey");
            if (!v) return result;
            a.surveyDir = *v;
        } else if (arg == "--bom") {
            auto v = value("--bom");
            if (!v) return result;
            a.bomFile = *v;
        } else if (arg == "--search-path") {
            auto v = value("--search-path");
            if (!v) return result;
            a.searchPaths.push_back(*v);
        } else if (arg == "--flat") {
            a.flat = true;
        } else if (arg == "--depth") {
            auto v = value("--depth");
            if (!v) return result;
            int n = 0;
            const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            if (ec != std::errc() || end != v->data() + v->size() || n < 0) {
                result.error = "--depth needs a whole number of 0 or more";
                return result;
            }
            a.depth = n;
        } else if (arg == "--index" || arg == "--search" || arg == "--where-used" || arg == "--since" ||
                   arg == "--merge") {
            auto v = value(arg.c_str());
            if (!v) return result;
            std::optional<std::string>& target = arg == "--index"        ? a.indexPath
                                                 : arg == "--search"     ? a.searchText
                                                 : arg == "--where-used" ? a.whereUsedModel
                                                 : arg == "--since"      ? a.since
                                                                         : a.mergeTarget;
            target = *v;
        } else if (arg == "--thumbnail") {
            auto v = value("--thumbnail");
            if (!v) return result;
            a.thumbnailDir = *v;
        } else if (arg == "--query") {
            auto v = value("--query");
            if (!v) return result;
            if (v->find_first_of("=~") == std::string::npos || v->find_first_of("=~") == 0) {
                result.error = "--query needs NAME=VALUE or NAME~TEXT";
                return result;
            }
            a.queries.push_back(*v);
        } else if (arg == "--full") {
            a.fullScan = true;
        } else if (arg == "--changes") {
            a.changes = true;
        } else if (arg == "--shard") {
            auto v = value("--shard");
            if (!v) return result;
            if (!parseShard(*v, a.shardIndex, a.shardCount)) {
                result.error = "--shard needs K/N with whole numbers 0 <= K < N";
                return result;
            }
        } else if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else if (arg == "--version") {
            a.version = true;
        } else {
            result.error = "unknown option " + arg;
            return result;
        }
    }
    if (a.help || a.version) return result;
    if (a.thumbnailDir) {
        result.error = thumbnailUsageError(a, outputDirGiven, valuesGiven);
        return result;
    }
    if (a.bomFile || a.flat || a.depth || !a.searchPaths.empty()) {
        result.error = bomUsageError(a, outputDirGiven);
        return result;
    }
    if (a.indexPath || a.mergeTarget) {
        result.error = indexUsageError(a, outputDirGiven);
        return result;
    }
    if (!a.queries.empty() || a.searchText || a.whereUsedModel || a.changes || a.since || a.fullScan ||
        a.shardCount != 1) {
        result.error = "--query, --search, --where-used, --changes, --since, --full and --shard need --index";
        return result;
    }
    if (a.surveyDir && !a.typed) {
        result.error = "--survey needs --typed";
    } else if (a.surveyDir && (a.batchDir || !a.modelFiles.empty())) {
        result.error = "--survey takes no model files and no --batch";
    } else if (a.surveyDir && (a.namesGiven || outputDirGiven || a.json || a.csvFile || a.xlsxFile ||
                               a.noReport || a.latest)) {
        // The survey prints its table and nothing else; an option it would
        // ignore is a mistake worth hearing about.
        result.error = "--survey takes no -p, -o, --json, --csv, --xlsx, --no-report or --latest";
    } else if (valuesGiven && a.typed) {
        // The typed mode always reads the table; its reports are the byte cut.
        result.error = "--values goes with the single-file and --batch modes, not with --typed";
    } else if (a.csvFile && a.xlsxFile && *a.csvFile == *a.xlsxFile) {
        // One would be renamed over the other when the run ends.
        result.error = "--csv and --xlsx name the same file";
    } else if (a.batchDir && !a.modelFiles.empty()) {
        result.error = "--batch takes no model files";
    } else if (!a.surveyDir && !a.batchDir && a.modelFiles.empty()) {
        result.error = "no model file given";
    } else if (a.jobs != 0 && !a.batchDir) {
        result.error = "--jobs needs --batch";
    } else if (a.latest && !a.batchDir) {
        result.error = "--latest needs --batch";
    } else if (a.noReport && !a.typed) {
        result.error = "--no-report needs --typed";
    }
    return result;
}

}  // namespace wurlo::cli
