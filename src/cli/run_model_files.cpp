#include <iostream>
#include <optional>

#include "cli/cli_host.h"
#include "cli/file_output.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "cli/run_summary.h"
#include "form/form1.h"

namespace wurlo::cli {

ExitCode runModelFiles(const CliArgs& args) {
    // With the table on stdout, stdout carries the table alone (problems
    // still go to stderr).
    RunSummary summary(args, parameterNames(args));
    if (!summary.begin()) {
        for (const std::string& problem : summary.problems()) std::cerr << "wurlo-cli: " << problem << '\n';
        return ExitCode::Failure;
    }
    const bool perFileOutput = !summary.toStdout();
    CliHost host;
    // One record for all files, as the window keeps one for all its runs.
    Form1 form;
    form.host = &host;
    ExitCode code = ExitCode::Ok;
    bool first = true;
    int64_t done = 0;
    for (const std::string& file : args.modelFiles) {
        if (runStopRequested()) {
            // A stopped run keeps an older table.
            std::cerr << stoppedLine(done, static_cast<int64_t>(args.modelFiles.size()));
            return ExitCode::Failure;
        }
        ++done;
        const FileResult result = runModelFile(form, file, args);
        summary.add(form, result.read);
        if (perFileOutput) {
            if (args.json) {
                std::cout << jsonLine(result);
            } else {
                if (!first) std::cout << '\n';
                std::cout << textOutput(result);
            }
            std::cout.flush();
        }
        first = false;
        if (!succeeded(result)) {
            std::cerr << problemLines(result);
            code = ExitCode::Failure;
        }
    }
    if (!summary.finish()) {
        for (const std::string& problem : summary.problems()) std::cerr << "wurlo-cli: " << problem << '\n';
        code = ExitCode::Failure;
    }
    return code;
}

}  // namespace wurlo::cli
