#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/line_text.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "finder/output_target.h"
#include "version/version.h"

int main(int argc, char** argv) {
    using namespace wurlo::cli;
    beginRunControl();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = parseCliArgs(args);
    if (!parsed.error.empty()) {
        std::cerr << "wurlo-cli: " << parsed.error << "\n\n" << usageText();
        return static_cast<int>(ExitCode::Usage);
    }
    // Checked before anything is written: a table must never replace an input.
    std::vector<std::string> inputs = parsed.args.modelFiles;
    if (parsed.args.bomFile) inputs.push_back(*parsed.args.bomFile);
    for (const auto& [option, file] :
         {std::pair{"--csv", parsed.args.csvFile}, std::pair{"--xlsx", parsed.args.xlsxFile}}) {
        if (!file || *file == "-") continue;
        const wurlo::Status target = wurlo::checkOutputTarget(*file, inputs, parsed.args.batchDir);
        if (!target) {
            std::cerr << "wurlo-cli: " << option << ' ' << lineText(target.error().message()) << "\n\n"
                      << usageText();
            return static_cast<int>(ExitCode::Usage);
        }
    }
    if (parsed.args.help) {
        std::cout << usageText();
        return exitCodeAfterRun(ExitCode::Ok);
    }
    if (parsed.args.version) {
        std::cout << "wurlo-cli " << wurlo::kVersion << "\n";
        return exitCodeAfterRun(ExitCode::Ok);
    }
    ExitCode code = ExitCode::Ok;
    if (parsed.args.indexPath || parsed.args.mergeTarget)
        code = runIndex(parsed.args);
    else if (parsed.args.bomFile)
        code = runBom(parsed.args);
    else if (parsed.args.typed)
        code = runTyped(parsed.args);
    else if (parsed.args.batchDir)
        code = runBatch(parsed.args);
    else
        code = runModelFiles(parsed.args);
    return exitCodeAfterRun(code);
}
