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
    if (parsed.args.csvFile && *parsed.args.csvFile != "-") {
        const wurlo::Status target =
            wurlo::checkOutputTarget(*parsed.args.csvFile, parsed.args.modelFiles, parsed.args.batchDir);
        if (!target) {
            std::cerr << "wurlo-cli: --csv " << lineText(target.error().message()) << "\n\n" << usageText();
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
    else if (parsed.args.typed)
        code = runTyped(parsed.args);
    else if (parsed.args.batchDir)
        code = runBatch(parsed.args);
    else
        code = runModelFiles(parsed.args);
    return exitCodeAfterRun(code);
}
