#include "cli/cli_args.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <thread>

#include "base/threads.h"
#include "index/value_condition.h"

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
           "  wurlo-cli --compare OLD NEW [--json | --csv FILE | --xlsx FILE]\n"
           "  wurlo-cli --history MODEL (--batch DIR | --index DB) [--json | --csv FILE | --xlsx FILE]\n"
           "  wurlo-cli --check RULES (MODELFILE... | --batch DIR | --index DB) [--json] [--csv FILE]\n"
           "            [--xlsx FILE] [--junit FILE] [--search-path DIR]... [--jobs N] [--latest]\n"
           "  wurlo-cli --thumbnail DIR (MODELFILE... | --batch DIR [--latest] | --index DB)\n"
           "  wurlo-cli --serve DB [--listen ADDRESS:PORT] [--token-file FILE] [--check RULES]\n"
           "\n"
           "Reads parameter values out of part and assembly model files (*.prt.N, *.asm.N)\n"
           "and writes one report BASENAME__Parameter.txt per model file into DIR.\n"
           "\n"
           "Options:\n"
           "  -p NAME      parameter name to look for; repeat for several (default: BENENNUNG).\n"
           "               An empty name ends the list, as in the window.\n"
           "  -o DIR       output folder for the reports (default: the current folder)\n"
           "  --json       one JSON object per model file and line\n"
           "  --values SOURCE  table (default): values and components from the model's own\n"
           "               parameter table; a file without one falls back to the text cut\n"
           "               and says so. text: values cut from the file's text, as the\n"
           "               first versions did (right for files of early releases only)\n"
           "  --csv FILE   also write a summary table (\"-\" writes it to stdout)\n"
           "  --csv-raw    with --csv: write every field as it is; by default a field that a\n"
           "               spreadsheet would run as a formula (=, +, -, @) gets a leading '\n"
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
           "               as numbers), contains TEXT in any case (NAME~TEXT), or compares\n"
           "               as a number (NAME<N, <=, >, >=); NAME may be model.mass,\n"
           "               model.volume, model.density, model.material or model.units;\n"
           "               repeat for \"and\"\n"
           "  --search T   full-text search over every parameter value\n"
           "  --where-used MODEL  the assemblies that hold MODEL, on up to the top\n"
           "  --changes    files added, changed and removed by the last scan\n"
           "  --since TIME with --changes: every change since TIME (YYYY-MM-DD[THH:MM[:SS]],\n"
           "               local time, or UTC with a final Z)\n"
           "  --merge OUT  join the shard indexes SHARD... of one folder into the index OUT\n"
           "  --compare    what changed from model file OLD to NEW: parameters, components\n"
           "  --history MODEL  every version of MODEL below --batch DIR or in --index DB,\n"
           "               each with what changed against the one before\n"
           "  --check RULES  check the models against the rules file RULES (docs/RULES.md);\n"
           "               one row per finding; with --index answered from the index alone;\n"
           "               with --serve the page's findings (\"Prüfung\")\n"
           "  --junit FILE with --check: also write the findings as JUnit XML\n"
           "  --thumbnail DIR  write each model's preview picture as DIR/<model file name>.jpg\n"
           "               (with --batch in the tree's folders below DIR; with --index from\n"
           "               the index, in the indexed folders below DIR)\n"
           "  --serve DB   serve a read-only web page over the index DB until stopped\n"
           "  --listen ADDRESS:PORT  with --serve: where to listen (default: 127.0.0.1:8080)\n"
           "  --token-file FILE  with --serve: every request must carry the token in FILE\n"
           "  --help       show this text\n"
           "  --version    print the program's version\n"
           "\n"
           "Exit status: 0 all files read and all reports written (--bom: every component\n"
           "found and read; --check: no finding of severity error; --compare: the two agree),\n"
           "1 otherwise, 2 usage error (--check: also a rules file that does not parse;\n"
           "--compare: also a file that cannot be read);\n"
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

namespace {

// What the options told beyond CliArgs: defaults that cannot tell whether
// they were given.
struct Given {
    bool outputDir = false;  // -o
    bool values = false;     // --values
};

// An option's effect on the arguments; empty, or the usage error.
using Apply = std::string (*)(CliArgs& a, Given& given, const std::string& value);

struct Option {
    const char* name;
    bool takesValue;
    Apply apply;
};

bool hasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

std::string applyName(CliArgs& a, Given&, const std::string& v) {
    // A line break or other control character would go raw into the report
    // and split its lines; no model stores such a name.
    if (hasControlCharacter(v)) return "-p NAME may not hold control characters";
    a.names.push_back(v);
    a.namesGiven = true;
    return {};
}

std::string applyJobs(CliArgs& a, Given&, const std::string& v) {
    int n = 0;
    if (!parseWhole(v, n) || n < 1) return "--jobs needs a whole number of 1 or more";
    // More threads than this only cost memory and make the system refuse
    // threads; the run would be no faster.
    if (n > maxJobs()) return "--jobs is at most " + std::to_string(maxJobs()) + " (4 per core)";
    a.jobs = n;
    return {};
}

std::string applyXlsx(CliArgs& a, Given&, const std::string& v) {
    if (v.empty() || v == "-") return "--xlsx needs a file name (a workbook cannot go to stdout)";
    a.xlsxFile = v;
    return {};
}

std::string applyJunit(CliArgs& a, Given&, const std::string& v) {
    if (v.empty() || v == "-") return "--junit needs a file name";
    a.junitFile = v;
    return {};
}

std::string applyValues(CliArgs& a, Given& given, const std::string& v) {
    if (v == "text") {
        a.values = ValueSource::Text;
    } else if (v == "table") {
        a.values = ValueSource::Table;
    } else {
        return "--values takes text or table, not \"" + v + "\"";
    }
    given.values = true;
    return {};
}

std::string applyDepth(CliArgs& a, Given&, const std::string& v) {
    int n = 0;
    if (!parseWhole(v, n) || n < 0) return "--depth needs a whole number of 0 or more";
    a.depth = n;
    return {};
}

std::string applyQuery(CliArgs& a, Given&, const std::string& v) {
    if (const std::string problem = index::conditionProblem(v); !problem.empty())
        return "--query: " + problem;
    a.queries.push_back(v);
    return {};
}

std::string applyShard(CliArgs& a, Given&, const std::string& v) {
    if (!parseShard(v, a.shardIndex, a.shardCount)) return "--shard needs K/N with whole numbers 0 <= K < N";
    return {};
}

// Options that only set a field.
template <bool CliArgs::*kField>
std::string setFlag(CliArgs& a, Given&, const std::string&) {
    a.*kField = true;
    return {};
}
template <std::optional<std::string> CliArgs::*kField>
std::string setText(CliArgs& a, Given&, const std::string& v) {
    a.*kField = v;
    return {};
}

const Option kOptions[] = {
    {"-p", true, applyName},
    {"-o", true,
     [](CliArgs& a, Given& given, const std::string& v) {
         a.outputDir = v;
         given.outputDir = true;
         return std::string();
     }},
    {"--json", false, setFlag<&CliArgs::json>},
    {"--batch", true, setText<&CliArgs::batchDir>},
    {"--jobs", true, applyJobs},
    {"--csv", true, setText<&CliArgs::csvFile>},
    {"--csv-raw", false, setFlag<&CliArgs::csvRaw>},
    {"--xlsx", true, applyXlsx},
    {"--values", true, applyValues},
    {"--latest", false, setFlag<&CliArgs::latest>},
    {"--typed", false, setFlag<&CliArgs::typed>},
    {"--no-report", false, setFlag<&CliArgs::noReport>},
    {"--survey", true, setText<&CliArgs::surveyDir>},
    {"--bom", true, setText<&CliArgs::bomFile>},
    {"--search-path", true,
     [](CliArgs& a, Given&, const std::string& v) {
         a.searchPaths.push_back(v);
         return std::string();
     }},
    {"--flat", false, setFlag<&CliArgs::flat>},
    {"--depth", true, applyDepth},
    {"--index", true, setText<&CliArgs::indexPath>},
    {"--search", true, setText<&CliArgs::searchText>},
    {"--where-used", true, setText<&CliArgs::whereUsedModel>},
    {"--since", true, setText<&CliArgs::since>},
    {"--merge", true, setText<&CliArgs::mergeTarget>},
    {"--query", true, applyQuery},
    {"--full", false, setFlag<&CliArgs::fullScan>},
    {"--changes", false, setFlag<&CliArgs::changes>},
    {"--shard", true, applyShard},
    {"--compare", false, setFlag<&CliArgs::compare>},
    {"--history", true, setText<&CliArgs::historyModel>},
    {"--check", true, setText<&CliArgs::checkRules>},
    {"--junit", true, applyJunit},
    {"--thumbnail", true, setText<&CliArgs::thumbnailDir>},
    {"--serve", true, setText<&CliArgs::serveIndex>},
    {"--listen", true, setText<&CliArgs::listen>},
    {"--token-file", true, setText<&CliArgs::tokenFile>},
    {"--help", false, setFlag<&CliArgs::help>},
    {"-h", false, setFlag<&CliArgs::help>},
    {"--version", false, setFlag<&CliArgs::version>},
};

const Option* findOption(const std::string& name) {
    for (const Option& o : kOptions) {
        if (name == o.name) return &o;
    }
    return nullptr;
}

// The rules between the options of the modes that are neither the bill nor
// the index; empty when they hold.
std::string fileModeUsageError(const CliArgs& a, const Given& given) {
    if (!a.queries.empty() || a.searchText || a.whereUsedModel || a.changes || a.since || a.fullScan ||
        a.shardCount != 1)
        return "--query, --search, --where-used, --changes, --since, --full and --shard need --index";
    if (a.surveyDir && !a.typed) return "--survey needs --typed";
    if (a.surveyDir && (a.batchDir || !a.modelFiles.empty()))
        return "--survey takes no model files and no --batch";
    // The survey prints its table and nothing else; an option it would
    // ignore is a mistake worth hearing about.
    if (a.surveyDir &&
        (a.namesGiven || given.outputDir || a.json || a.csvFile || a.xlsxFile || a.noReport || a.latest))
        return "--survey takes no -p, -o, --json, --csv, --xlsx, --no-report or --latest";
    // The typed mode always reads the table, and so do its reports.
    if (given.values && a.typed)
        return "--values goes with the single-file and --batch modes, not with --typed";
    // One would be renamed over the other when the run ends.
    if (a.csvFile && a.xlsxFile && *a.csvFile == *a.xlsxFile) return "--csv and --xlsx name the same file";
    if (a.batchDir && !a.modelFiles.empty()) return "--batch takes no model files";
    if (!a.surveyDir && !a.batchDir && a.modelFiles.empty()) return "no model file given";
    if (a.jobs != 0 && !a.batchDir) return "--jobs needs --batch";
    if (a.latest && !a.batchDir) return "--latest needs --batch";
    if (a.noReport && !a.typed) return "--no-report needs --typed";
    return {};
}

// The web server takes its index, address and token and nothing else.
std::string serveUsageError(const CliArgs& a, const Given& given) {
    if (!a.serveIndex) return "--listen and --token-file need --serve";
    const bool other = a.indexPath || a.mergeTarget || a.bomFile || a.batchDir || a.typed || a.surveyDir ||
                       !a.modelFiles.empty() || a.namesGiven || given.outputDir || given.values || a.json ||
                       a.csvFile || a.xlsxFile || a.jobs != 0 || a.latest || a.noReport ||
                       !a.queries.empty() || a.searchText || a.whereUsedModel || a.changes || a.since ||
                       a.fullScan || a.shardCount != 1 || a.flat || a.depth || !a.searchPaths.empty() ||
                       a.compare || a.historyModel || a.junitFile;
    if (other) return "--serve takes the index, --listen, --token-file and --check RULES, nothing else";
    return {};
}

// What --check takes: the rules file and one source of models; the
// findings go to stdout (as text, --json or a CSV to "-") and to any of
// --csv, --xlsx and --junit.
std::string checkUsageError(const CliArgs& a, const Given& given) {
    if (!a.checkRules) return "--junit needs --check";
    const int sources = (a.modelFiles.empty() ? 0 : 1) + (a.batchDir ? 1 : 0) + (a.indexPath ? 1 : 0);
    if (sources == 0) return "--check needs model files, --batch DIR or --index DB";
    if (sources > 1) return "--check takes one of model files, --batch DIR and --index DB";
    if (a.namesGiven || given.outputDir || given.values || a.typed || a.noReport || a.surveyDir ||
        a.bomFile || a.mergeTarget || !a.queries.empty() || a.searchText || a.whereUsedModel || a.changes ||
        a.since || a.fullScan || a.shardCount != 1 || a.flat || a.depth || a.compare || a.historyModel)
        return "--check takes its rules file, the models, --json, --csv, --xlsx, --junit, --search-path, "
               "--jobs "
               "and --latest";
    if (a.indexPath && (a.jobs != 0 || a.latest || !a.searchPaths.empty()))
        return "--check with --index reads no files: no --jobs, --latest or --search-path";
    if (a.latest && !a.batchDir) return "--latest needs --batch";
    const std::vector<const std::optional<std::string>*> targets{&a.csvFile, &a.xlsxFile, &a.junitFile};
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = i + 1; j < targets.size(); ++j)
            if (*targets[i] && *targets[j] && **targets[i] == **targets[j])
                return "--csv, --xlsx and --junit must name different files";
    if (a.json && a.csvFile && *a.csvFile == "-") return "--json and --csv - both write to stdout";
    return {};
}

// The rules of --compare and --history; empty when they hold.
std::string compareUsageError(const CliArgs& a, const Given& given) {
    if (a.compare && a.historyModel) return "choose one of --compare and --history";
    if (a.namesGiven || given.outputDir || given.values || a.typed || a.noReport || a.latest || a.jobs != 0 ||
        a.surveyDir || a.bomFile || a.mergeTarget || !a.queries.empty() || a.searchText || a.whereUsedModel ||
        a.changes || a.since || a.fullScan || a.shardCount != 1)
        return "--compare and --history take only their files, --batch or --index, and one of --json, --csv, "
               "--xlsx";
    if ((a.json ? 1 : 0) + (a.csvFile ? 1 : 0) + (a.xlsxFile ? 1 : 0) > 1)
        return "choose one of --json, --csv, --xlsx";
    if (a.compare) {
        if (a.batchDir || a.indexPath) return "--compare takes two model files, no --batch or --index";
        if (a.modelFiles.size() != 2) return "--compare needs two model files: OLD NEW";
        return {};
    }
    if (!a.modelFiles.empty())
        return "--history takes a model name and --batch DIR or --index DB, no model files";
    if ((a.batchDir ? 1 : 0) + (a.indexPath ? 1 : 0) != 1)
        return "--history needs one of --batch DIR and --index DB";
    return {};
}

// What --thumbnail takes: model files, one tree (and --latest with it) or
// an index.
std::string thumbnailUsageError(const CliArgs& a, const Given& given) {
    if (a.typed || a.surveyDir || a.mergeTarget || a.bomFile || a.compare || a.historyModel || a.checkRules ||
        a.junitFile || a.namesGiven || given.outputDir || given.values || a.json || a.csvFile || a.xlsxFile ||
        a.noReport || a.jobs != 0 || !a.queries.empty() || a.searchText || a.whereUsedModel || a.changes ||
        a.since || a.fullScan || a.shardCount != 1 || a.flat || a.depth || !a.searchPaths.empty())
        return "--thumbnail takes model files, --batch DIR [--latest] or --index DB, nothing else";
    if ((a.batchDir ? 1 : 0) + (a.indexPath ? 1 : 0) + (a.modelFiles.empty() ? 0 : 1) > 1)
        return "--thumbnail takes one of model files, --batch DIR and --index DB";
    if (!a.batchDir && !a.indexPath && a.modelFiles.empty()) return "no model file given";
    if (a.latest && !a.batchDir) return "--latest needs --batch";
    return {};
}

Error usageError(std::string message) {
    return Error(ErrorKind::Usage, std::move(message));
}

}  // namespace

Result<CliArgs> parseCliArgs(const std::vector<std::string>& argv) {
    CliArgs a;
    Given given;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            a.modelFiles.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const Option* option = findOption(arg);
        if (option == nullptr) return usageError("unknown option " + arg);
        std::string value;
        if (option->takesValue) {
            if (i + 1 >= argv.size()) return usageError("option " + arg + " needs a value");
            value = argv[++i];
        }
        std::string problem = option->apply(a, given, value);
        if (!problem.empty()) return usageError(std::move(problem));
    }
    if (a.help || a.version) return a;
    if (a.csvRaw && !a.csvFile) return usageError("--csv-raw needs --csv");
    std::string problem;
    if (a.thumbnailDir)
        problem = thumbnailUsageError(a, given);
    else if (a.serveIndex || a.listen || a.tokenFile)
        problem = serveUsageError(a, given);
    else if (a.checkRules || a.junitFile)
        problem = checkUsageError(a, given);
    else if (a.compare || a.historyModel)
        problem = compareUsageError(a, given);
    else if (a.bomFile || a.flat || a.depth || !a.searchPaths.empty())
        problem = bomUsageError(a, given.outputDir);
    else if (a.indexPath || a.mergeTarget)
        problem = indexUsageError(a, given.outputDir);
    else
        problem = fileModeUsageError(a, given);
    if (!problem.empty()) return usageError(std::move(problem));
    return a;
}

}  // namespace wurlo::cli
