#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/system.h"
#include "cli/cli_args.h"
#include "cli/line_text.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "finder/output_target.h"
#include "version/version.h"

int main(int argc, char** argv) {
    using namespace wurlo::cli;
    beginRunControl();
    const std::vector<std::string> args = wurlo::programArguments(argc, argv);
    const wurlo::Result<CliArgs> parsed = parseCliArgs(args);
    if (!parsed) {
        std::cerr << "wurlo-cli: " << parsed.error().message() << "\n\n" << usageText();
        return static_cast<int>(ExitCode::Usage);
    }
    // Checked before anything is written: no file the run writes besides its
    // reports may take the place of an input (a model file, a shard index).
    const CliArgs& a = *parsed;
    const std::pair<const char*, std::optional<std::string>> targets[] = {
        {"--csv", a.csvFile && *a.csvFile != "-" ? a.csvFile : std::nullopt},
        {"--xlsx", a.xlsxFile},
        {"--merge", a.mergeTarget},
        {"--junit", a.junitFile},
    };
    // A bill's assembly is an input as much as the model files are, and so
    // are a rules file and the index it is checked on.
    std::vector<std::string> inputs = a.modelFiles;
    if (a.bomFile) inputs.push_back(*a.bomFile);
    if (a.checkRules) inputs.push_back(*a.checkRules);
    if (a.checkRules && a.indexPath) inputs.push_back(*a.indexPath);
    for (const auto& [option, target] : targets) {
        if (!target) continue;
        const wurlo::Status checked = wurlo::checkOutputTarget(*target, inputs, a.batchDir);
        if (!checked) {
            std::cerr << "wurlo-cli: " << option << ' ' << lineText(checked.error().message()) << "\n\n"
                      << usageText();
            return static_cast<int>(ExitCode::Usage);
        }
    }
    if (a.help) {
        std::cout << usageText();
        return exitCodeAfterRun(ExitCode::Ok);
    }
    if (a.version) {
        std::cout << "wurlo-cli " << wurlo::kVersion << "\n";
        return exitCodeAfterRun(ExitCode::Ok);
    }
    ExitCode code = ExitCode::Ok;
    if (a.thumbnailDir)
        code = runThumbnails(a);
    else if (a.serveIndex)
        code = runServe(a);
    else if (a.compare)
        code = runCompare(a);
    else if (a.historyModel)
        code = runHistory(a);
    else if (a.checkRules)
        code = runCheck(a);
    else if (a.indexPath || a.mergeTarget)
        code = runIndex(a);
    else if (a.bomFile)
        code = runBom(a);
    else if (a.typed)
        code = runTyped(a);
    else if (a.batchDir)
        code = runBatch(a);
    else
        code = runModelFiles(a);
    return exitCodeAfterRun(code);
}
