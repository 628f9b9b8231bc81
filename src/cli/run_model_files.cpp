#include <iostream>

#include "cli/cli_host.h"
#include "cli/file_output.h"
#include "cli/modes.h"
#include "engine/form1.h"

namespace wurlo::cli {

ExitCode runModelFiles(const CliArgs& args) {
    if (args.csvFile) {
        std::cerr << "wurlo-cli: --csv is not available yet\n";
        return ExitCode::Failure;
    }
    CliHost host;
    // One record for all files, as the window keeps one for all its runs.
    Form1 form;
    form.host = &host;
    ExitCode code = ExitCode::Ok;
    bool first = true;
    for (const std::string& file : args.modelFiles) {
        const FileResult result = runModelFile(form, file, args);
        if (args.json) {
            std::cout << jsonLine(result);
        } else {
            if (!first) std::cout << '\n';
            std::cout << textOutput(result);
        }
        std::cout.flush();
        first = false;
        if (!succeeded(result)) {
            std::cerr << problemLines(result);
            code = ExitCode::Failure;
        }
    }
    return code;
}

}  // namespace wurlo::cli
