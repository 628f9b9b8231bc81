#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/modes.h"
#include "version/version.h"

int main(int argc, char** argv) {
    using namespace wurlo::cli;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = parseCliArgs(args);
    if (!parsed.error.empty()) {
        std::cerr << "wurlo-cli: " << parsed.error << "\n\n" << usageText();
        return static_cast<int>(ExitCode::Usage);
    }
    if (parsed.args.help) {
        std::cout << usageText();
        return static_cast<int>(ExitCode::Ok);
    }
    if (parsed.args.version) {
        std::cout << "wurlo-cli " << wurlo::kVersion << "\n";
        return static_cast<int>(ExitCode::Ok);
    }
    ExitCode code = ExitCode::Ok;
    if (parsed.args.bomFile)
        code = runBom(parsed.args);
    else if (parsed.args.typed)
        code = runTyped(parsed.args);
    else if (parsed.args.batchDir)
        code = runBatch(parsed.args);
    else
        code = runModelFiles(parsed.args);
    return static_cast<int>(code);
}
