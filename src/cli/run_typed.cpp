// wurlo-cli --typed: the model's own parameter table and components, for
// the files given, for every model file below a folder (--batch), or as
// figures per release (--survey). The window's reports are still written
// from the same files unless --no-report is given.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/replace_file.h"
#include "cli/cli_host.h"
#include "cli/file_output.h"
#include "cli/line_text.h"
#include "cli/model_files_below.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "cli/table_output.h"
#include "engine/model_file.h"
#include "engine/windowed_bytes.h"
#include "finder/cfindfile.h"
#include "finder/find_model_files.h"
#include "finder/latest_versions.h"
#include "form/form1.h"
#include "report/write_failure.h"
#include "table/table_xlsx.h"
#include "typed/thumbnail.h"
#include "typed/typed_output.h"
#include "typed/typed_reader.h"
#include "typed/typed_tables.h"

namespace wurlo::cli {
namespace {

namespace fs = std::filesystem;
using typed::TypedFileResult;

// The typed reader needs the whole file in memory. Up to this size a file
// larger than one window is copied whole; a larger one is declined by the
// typed reader (its report is still written, with values cut from the text
// in bounded memory), so a run over a vault never holds more than this for
// one file.
constexpr int64_t kTypedWholeFileLimit = int64_t{160} << 20;

// The typed reader's words for a file it cannot read.
std::string typedReadError(const OpenedModelFile& opened) {
    if (opened.state == ModelFileState::Missing) return "no such file";
    if (!opened.error) return "read error";
    switch (opened.error->kind()) {
        case ErrorKind::IsAFolder:
        case ErrorKind::NotAFile:
            return "not a file";
        case ErrorKind::NoPermission:
            return "cannot open";
        default:
            return opened.error->message();
    }
}

// Opens the file once for both readers: `opened` keeps it (in memory when
// it was read whole) for the report.
TypedFileResult readOne(const std::string& file, std::optional<OpenedModelFile>& openedFile,
                        std::string& whole) {
    TypedFileResult r;
    r.file = file;
    OpenedModelFile& opened = openedFile.emplace(openModelFile(file));
    if (opened.state != ModelFileState::Read) {
        r.readError = typedReadError(opened);
        return r;
    }
    std::string_view bytes;
    if (opened.bytes->isWhole()) {
        bytes = opened.bytes->whole();
    } else if (opened.bytes->size() > kTypedWholeFileLimit) {
        r.readError = "too large for the typed reader (more than " +
                      std::to_string(kTypedWholeFileLimit >> 20) + " MiB)";
        return r;
    } else {
        Result<std::string> all = opened.bytes->copyAll();
        if (!all) {
            r.readError = all.error().message();
            return r;
        }
        whole = std::move(*all);
        opened.bytes.reset();
        opened.bytes.emplace(std::string_view(whole));
        bytes = whole;
    }
    try {
        r.model = typed::readTypedModel(bytes);
        r.read = true;
    } catch (const std::bad_alloc&) {
        r.readError = "not enough memory";
    }
    return r;
}

TypedFileResult readOne(const std::string& file) {
    std::optional<OpenedModelFile> opened;
    std::string whole;
    return readOne(file, opened, whole);
}

ExitCode runSurvey(const std::string& dir) {
    bool ok = true;
    const std::vector<std::string> files = modelFilesBelow(dir, false, ok);
    typed::Survey survey;
    int64_t done = 0;
    for (const std::string& f : files) {
        if (runStopRequested()) {
            std::cerr << stoppedLine(done, static_cast<int64_t>(files.size()));
            return ExitCode::Failure;
        }
        ++done;
        const TypedFileResult r = readOne(f);
        if (!r.read) {
            std::cerr << "wurlo-cli: cannot read \"" << lineText(f) << "\": " << r.readError << '\n';
            ok = false;
        }
        survey.add(r);
    }
    std::cout << survey.text();
    return ok ? ExitCode::Ok : ExitCode::Failure;
}

// Written beside the target under a name of its own and renamed, so that a
// failed write keeps the previous table.
}  // namespace

ExitCode runTyped(const CliArgs& args) {
    if (args.surveyDir) return runSurvey(*args.surveyDir);

    bool ok = true;
    const std::vector<std::string> files =
        args.batchDir ? modelFilesBelow(*args.batchDir, args.latest, ok) : args.modelFiles;
    if (args.batchDir && ok && files.empty()) {
        std::cerr << "wurlo-cli: no model files found below " << lineText(*args.batchDir) << '\n';
        return ExitCode::Failure;
    }
    const std::vector<std::string> names = args.namesGiven ? args.names : std::vector<std::string>{};
    const bool csvToStdout = args.csvFile && *args.csvFile == "-";

    CliHost host;
    Form1 form;
    form.host = &host;
    std::vector<TypedFileResult> results;
    bool first = true;
    for (const std::string& file : files) {
        if (runStopRequested()) {
            // A stopped run keeps an older table.
            std::cerr << stoppedLine(static_cast<int64_t>(results.size()),
                                     static_cast<int64_t>(files.size()));
            return ExitCode::Failure;
        }
        std::optional<OpenedModelFile> opened;
        std::string whole;
        TypedFileResult r = readOne(file, opened, whole);
        if (!csvToStdout) {
            if (args.json) {
                std::cout << typed::typedJsonLine(r, names);
            } else {
                if (!first) std::cout << '\n';
                std::cout << typed::typedText(r, names);
            }
            std::cout.flush();
        }
        first = false;
        if (!r.read) {
            std::cerr << "wurlo-cli: cannot read \"" << lineText(file) << "\": " << r.readError << '\n';
            ok = false;
        }
        // The report, as the window writes it by default, from the same
        // read; also for a file too large for the typed reader, whose values
        // are then cut from the text.
        if (!args.noReport && opened->state == ModelFileState::Read) {
            const FileResult report = runModelFileOn(form, file, args, *opened);
            if (!succeeded(report)) {
                std::cerr << problemLines(report);
                ok = false;
            }
        }
        results.push_back(std::move(r));
    }
    if (args.csvFile && !writeTableTextTo(*args.csvFile, typed::typedCsv(results, names, csvCells(args))))
        ok = false;
    if (args.xlsxFile) {
        // Each file's preview, read again while the workbook is written, so
        // that a run never holds more than one picture.
        const auto pictureOfRow = [&](std::size_t row) {
            return results[row].read ? typed::readPreviewOfFile(toFsPath(results[row].file)) : std::string();
        };
        if (const Status s = writeTableXlsxWithPictures(typed::typedSummaryTable(results, names),
                                                        toFsPath(*args.xlsxFile), "Vorschau", pictureOfRow);
            !s) {
            std::cerr << "wurlo-cli: " << englishFileNotWritten(lineText(*args.xlsxFile), s.error()) << '\n';
            ok = false;
        }
    }
    return ok ? ExitCode::Ok : ExitCode::Failure;
}

}  // namespace wurlo::cli
