// wurlo-cli --batch DIR: the window's directory batch run without the window
// and without its question, printing each file's result as it is processed.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/cli_host.h"
#include "cli/csv_summary.h"
#include "cli/file_output.h"
#include "cli/modes.h"
#include "cli/progress_line.h"
#include "cli/terminal.h"
#include "engine/form1.h"
#include "engine/model_file.h"
#include "finder/batch_run.h"
#include "finder/cfindfile.h"

namespace wurlo::cli {

namespace {

// The batch run's own two boxes, "nothing found" and the finder's failure,
// are its outcome, which runBatch reports in English itself; whatever the
// extraction of a file shows still reaches stderr.
class BatchHost : public CliHost {
public:
    MsgBoxResult MsgBox(const std::string& text, MsgBoxButtons buttons) override {
        if (text == kNoFilesFoundText || text == kStartSearchFailedText) return MsgBoxResult::OK;
        return CliHost::MsgBox(text, buttons);
    }
};

}  // namespace

ExitCode runBatch(const CliArgs& args) {
    const std::string& dir = *args.batchDir;
    // An empty folder would make the run walk the whole root folder.
    if (dir.empty()) {
        std::cerr << "wurlo-cli: --batch needs a folder\n";
        return ExitCode::Usage;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(toFsPath(dir), ec)) {
        std::cerr << "wurlo-cli: no such folder: " << dir << '\n';
        return ExitCode::Failure;
    }

    BatchHost host;
    Form1 form;
    form.host = &host;
    form.lbl_Dir = dir;
    form.List_param.Clear();
    for (const std::string& name : parameterNames(args)) form.List_param.AddItem(name);
    form.txt_Pfad = args.outputDir;

    // With the table on stdout, stdout carries the table alone; the per-file
    // output is left out and problems still go to stderr.
    std::optional<CsvSummary> table;
    if (args.csvFile) {
        table.emplace(*args.csvFile, form.List_param.items);
        if (!table->begin()) {
            std::cerr << "wurlo-cli: " << table->error() << '\n';
            return ExitCode::Failure;
        }
    }
    const bool perFileOutput = !(table && table->toStdout());
    ProgressLine progress(stderrIsTerminal(), std::cerr);

    // A person at a terminal sees each file as it is done; a pipe or file
    // gets the output in pieces at most a tenth of a second apart, as one
    // write per file would cost the run more than the file's own result.
    const bool flushEachFile = stdoutIsTerminal();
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
        if (table) table->add(form, result.read);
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
    const BatchResult batch = runDirectoryBatch(form, options);
    flushOutput(true);
    progress.clear();

    switch (batch.outcome) {
        case BatchOutcome::NothingFound:
            std::cerr << "wurlo-cli: no model files found below " << dir << '\n';
            return ExitCode::Failure;
        case BatchOutcome::SearchFailed:
            std::cerr << "wurlo-cli: the search below " << dir << " failed\n";
            return ExitCode::Failure;
        case BatchOutcome::Refused:
            return ExitCode::Failure;  // a fresh record is never busy
        case BatchOutcome::Processed:
            break;
    }
    if (table && !table->finish()) {
        std::cerr << "wurlo-cli: " << table->error() << '\n';
        ++problems;
    }
    std::cerr << "wurlo-cli: " << batch.processed << (batch.processed == 1 ? " file" : " files")
              << " processed, " << problems << (problems == 1 ? " problem" : " problems") << '\n';
    return problems == 0 ? ExitCode::Ok : ExitCode::Failure;
}

}  // namespace wurlo::cli
