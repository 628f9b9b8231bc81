#include "cli/cli_args.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <thread>

namespace wurlo::cli {
namespace {

// The rules of --bom and its own options; empty when they hold.
std::string bomUsageError(const CliArgs& a, bool outputDirGiven) {
    if (!a.bomFile) {
        if (a.xlsxFile) return "--xlsx needs --bom";
        return "--search-path, --flat and --depth need --bom";
    }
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
           "  wurlo-cli [-p NAME]... [-o DIR] [--json] [--csv FILE] MODELFILE...\n"
           "  wurlo-cli --batch DIR [-p NAME]... [-o DIR] [--json] [--csv FILE] [--jobs N] [--latest]\n"
           "  wurlo-cli --typed [-p NAME]... [--no-report] [--json] [--csv FILE] (MODELFILE... | --batch "
           "DIR)\n"
           "  wurlo-cli --typed --survey DIR\n"
           "  wurlo-cli --bom ASSEMBLY [--search-path DIR]... [-p NAME]... [--flat] [--depth N]\n"
           "            [--json | --csv FILE | --xlsx FILE] [--jobs N]\n"
           "\n"
           "Reads parameter values out of part and assembly model files (*.prt.N, *.asm.N)\n"
           "and writes one report BASENAME__Parameter.txt per model file into DIR.\n"
           "\n"
           "Options:\n"
           "  -p NAME      parameter name to look for; repeat for several (default: BENENNUNG).\n"
           "               An empty name ends the list, as in the window.\n"
           "  -o DIR       output folder for the reports (default: the current folder)\n"
           "  --json       one JSON object per model file and line\n"
           "  --csv FILE   also write a summary table (\"-\" writes it to stdout)\n"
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
           "  --xlsx FILE  with --bom: write the bill as a workbook\n"
           "  --help       show this text\n"
           "  --version    print the program's version\n"
           "\n"
           "Exit status: 0 all files read and all reports written (--bom: every component\n"
           "found and read), 1 otherwise, 2 usage error;\n"
           "a run stopped early: 130 interrupted, 143 terminated, 129 hung up, 141 output closed.\n";
}

int maxJobs() {
    return 4 * static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

ParseResult parseCliArgs(const std::vector<std::string>& argv) {
    ParseResult result;
    CliArgs& a = result.args;
    bool optionsEnded = false;
    bool outputDirGiven = false;  // -o, whose default cannot tell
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
        } else if (arg == "--xlsx") {
            auto v = value("--xlsx");
            if (!v) return result;
            a.xlsxFile = *v;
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
    if (a.bomFile || a.flat || a.depth || !a.searchPaths.empty() || a.xlsxFile) {
        result.error = bomUsageError(a, outputDirGiven);
        return result;
    }
    if (a.surveyDir && !a.typed) {
        result.error = "--survey needs --typed";
    } else if (a.surveyDir && (a.batchDir || !a.modelFiles.empty())) {
        result.error = "--survey takes no model files and no --batch";
    } else if (a.surveyDir &&
               (a.namesGiven || outputDirGiven || a.json || a.csvFile || a.noReport || a.latest)) {
        // The survey prints its table and nothing else; an option it would
        // ignore is a mistake worth hearing about.
        result.error = "--survey takes no -p, -o, --json, --csv, --no-report or --latest";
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
