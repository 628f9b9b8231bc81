// wurlo-cli --batch DIR: the window's directory batch run without the window
// and without its question, printing each file's result as it is processed.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "base/system.h"
#include "cli/cli_host.h"
#include "cli/file_output.h"
#include "cli/line_text.h"
#include "cli/modes.h"
#include "cli/progress_line.h"
#include "cli/run_control.h"
#include "cli/run_summary.h"
#include "engine/model_file.h"
#include "form/batch_run.h"
#include "form/form1.h"

namespace wurlo::cli {

ExitCode runBatch(const CliArgs& args) {
    const std::string& dir = *args.batchDir;
    // An empty folder would make the run walk the whole root folder.
    if (dir.empty()) {
        std::cerr << "wurlo-cli: --batch needs a folder\n";
        return ExitCode::Usage;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(toFsPath(dir), ec)) {
        std::cerr << "wurlo-cli: no such folder: " << lineText(dir) << '\n';
        return ExitCode::Failure;
    }

    CliHost host;
    Form1 form;
    form.host = &host;
    form.lbl_Dir = dir;
    form.List_param.Clear();
    for (const std::string& name : parameterNames(args)) form.List_param.AddItem(name);
    form.txt_Pfad = args.outputDir;
    form.chk_Tabelle = args.values == ValueSource::Table;

    // With the table on stdout, stdout carries the table alone; the per-file
    // output is left out and problems still go to stderr.
    RunSummary summary(args, form.List_param.items);
    if (!summary.begin()) {
        for (const std::string& problem : summary.problems()) std::cerr << "wurlo-cli: " << problem << '\n';
        return ExitCode::Failure;
    }
    const bool perFileOutput = !summary.toStdout();
    ProgressLine progress(standardErrorIsTerminal(), std::cerr);

    // A person at a terminal sees each file as it is done; a pipe or file
    // gets the output in pieces at most a tenth of a second apart, as one
    // write per file would cost the run more than the file's own result.
    const bool flushEachFile = standardOutputIsTerminal();
    constexpr auto kFlushInterval = std::chrono::milliseconds(100);
    auto lastFlush = std::chrono::steady_clock::now();
    const auto flushOutput = [&](bool now) {
        const auto time = std::chrono::steady_clock::now();
        if (!now && !flushEachFile && time - lastFlush < kFlushInterval) return;
        std::cout.flush();
        lastFlush = time;
    };

    int64_t problems = 0;
    BatchOptions options;
    options.jobs = args.jobs;
    options.latestVersionsOnly = args.latest;
    options.afterEachFile = [&](int64_t index) {
        const FileResult result = collectResult(form);
        summary.add(form, result.read);
        if (perFileOutput || !succeeded(result)) progress.clear();
        if (perFileOutput) {
            if (args.json) {
                std::cout << jsonLine(result);
            } else {
                if (index > 0) std::cout << '\n';
                std::cout << textOutput(result);
            }
            // Before a problem line, so that both keep their order when they
            // go to the same place.
            flushOutput(!succeeded(result));
        }
        if (!succeeded(result)) {
            std::cerr << problemLines(result);
            ++problems;
        }
        progress.update(index + 1, form.List1.ListCount());
    };
    const Result<BatchSummary> batch = runDirectoryBatch(form, options);
    flushOutput(true);
    progress.clear();

    if (!batch) {
        // The table begun is dropped with its temporary file.
        if (batch.error().kind() == ErrorKind::NotFound)
            std::cerr << "wurlo-cli: no model files found below " << lineText(dir) << '\n';
        else
            std::cerr << "wurlo-cli: the search below " << lineText(dir) << " failed\n";
        return ExitCode::Failure;
    }
    for (const auto& [folder, error] : batch->unreachable) {
        std::cerr << "wurlo-cli: cannot enter folder \"" << lineText(folder) << "\": path too long\n";
        ++problems;
    }
    if (batch->stopped) {
        // A stopped run keeps an older table: the one begun is dropped.
        std::cerr << stoppedLine(batch->processed, batch->collected);
        return ExitCode::Failure;
    }
    if (!summary.finish()) {
        for (const std::string& problem : summary.problems()) std::cerr << "wurlo-cli: " << problem << '\n';
        ++problems;
    }
    std::cerr << "wurlo-cli: " << batch->processed << (batch->processed == 1 ? " file" : " files")
              << " processed, " << problems << (problems == 1 ? " problem" : " problems") << '\n';
    return problems == 0 ? ExitCode::Ok : ExitCode::Failure;
}

}  // namespace wurlo::cli
