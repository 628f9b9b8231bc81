// wurlo-cli --compare OLD NEW and --history MODEL: what changed between
// versions of a model, as lines, JSON, a CSV table or a workbook.

#include <iostream>
#include <string>
#include <vector>

#include "cli/index_wait.h"
#include "cli/line_text.h"
#include "cli/model_files_below.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "cli/table_output.h"
#include "compare/comparison_output.h"
#include "compare/indexed_snapshot.h"
#include "compare/version_history.h"
#include "index/index_query.h"
#include "index/model_versions.h"
#include "index/vault_index.h"
#include "report/json_string.h"
#include "report/write_failure.h"
#include "table/table_xlsx.h"
#include "text/path_text.h"
#include "typed/typed_reader.h"

namespace wurlo::cli {
namespace {

using compare::ComparedFiles;
using compare::History;
using compare::HistoryStep;
using compare::ModelComparison;

// The preview's bytes are read, so that a changed picture is told from the
// same picture.
const typed::ReadOptions kWithPreview{false, true};

bool writeTable(const CliArgs& args, const ResultTable& table) {
    if (args.csvFile) return writeTableTextTo(*args.csvFile, tableCsv(table, csvCells(args)));
    if (const Status written = writeTableXlsx(table, toFsPath(*args.xlsxFile)); !written) {
        std::cerr << "wurlo-cli: " << englishFileNotWritten(lineText(*args.xlsxFile), written.error())
                  << '\n';
        return false;
    }
    return true;
}

void printLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::cout << lineText(line) << '\n';
}

compare::VersionRead readVersion(const std::string& file) {
    compare::VersionRead out;
    Result<typed::TypedModel> model = typed::readTypedFile(toFsPath(file), kWithPreview);
    if (!model) {
        out.error = model.error().message();
        return out;
    }
    out.read = true;
    out.snapshot = compare::snapshotOf(*model);
    return out;
}

std::vector<History> historiesBelow(const std::string& folder, const std::string& model, bool& ok) {
    const std::vector<std::string> files = modelFilesBelow(folder, false, ok);
    if (!ok) return {};
    std::vector<History> out;
    for (const compare::VersionSeries& series : compare::versionSeries(files, model))
        out.push_back(compare::historyOf(series, readVersion));
    return out;
}

std::vector<History> historiesInIndex(const std::string& indexPath, const std::string& model, bool& ok) {
    Result<index::VaultIndex> db = index::VaultIndex::openForReading(indexPath, lockWaitMilliseconds());
    if (!db) {
        std::cerr << "wurlo-cli: " << lineText(db.error().message()) << '\n';
        ok = false;
        return {};
    }
    Result<std::vector<index::IndexedFile>> files = index::filesOfModel(*db, model);
    if (!files) {
        std::cerr << "wurlo-cli: " << lineText(files.error().message()) << '\n';
        ok = false;
        return {};
    }
    std::vector<std::string> paths;
    for (const index::IndexedFile& f : *files) paths.push_back(f.path);
    std::vector<History> out;
    for (const compare::VersionSeries& series : compare::versionSeries(paths, model)) {
        out.push_back(compare::historyOf(series, [&](const std::string& path) {
            compare::VersionRead read;
            for (const index::IndexedFile& f : *files) {
                if (f.path != path) continue;
                read.read = f.readOk;
                if (!f.readOk) read.error = "could not be read when it was scanned";
                read.snapshot = compare::snapshotOf(f);
                read.scannedNs = f.scannedNs;
            }
            return read;
        }));
    }
    return out;
}

std::string stepJson(const HistoryStep& step, const std::string* previous) {
    std::string out = "{\"file\":" + jsonString(step.file) + ",\"version\":" + jsonString(step.version);
    if (step.scannedNs != 0) out += ",\"scanned\":" + jsonString(index::utcText(step.scannedNs));
    out += ",\"read\":" + std::string(step.read ? "true" : "false");
    if (!step.read) out += ",\"error\":" + jsonString(step.readError);
    out += ",\"previous\":" + (previous ? jsonString(*previous) : std::string("null"));
    if (step.read && !step.first && previous) {
        std::string changes = compare::comparisonJson({*previous, step.file}, step.changes);
        changes.pop_back();  // its line end
        out += ",\"changes\":" + changes;
    } else {
        out += ",\"changes\":null";
    }
    return out + "}\n";
}

// One row per change, with the file and its predecessor in front; a version
// without changes (or the first) gets one row that says so.
ResultTable historyTable(const std::vector<History>& histories) {
    ResultTable table;
    table.header = {"Datei", "Vorgänger"};
    const ResultTable changeHeader = compare::comparisonTable({});
    for (const std::string& h : changeHeader.header) table.header.push_back(h);
    for (const History& history : histories) {
        const std::string* previous = nullptr;
        for (const HistoryStep& step : history.steps) {
            std::vector<TableCell> lead{TableCell::ofText(step.file),
                                        previous ? TableCell::ofText(*previous) : TableCell::empty()};
            const ResultTable changes = compare::comparisonTable(step.changes);
            const char* note = !step.read             ? "nicht lesbar"
                               : step.first           ? "erste Version"
                               : changes.rows.empty() ? "keine Änderung"
                                                      : nullptr;
            if (note) {
                std::vector<TableCell> row = lead;
                row.resize(table.header.size());
                row[4] = TableCell::ofText(note);
                table.rows.push_back(std::move(row));
            }
            for (const auto& change : changes.rows) {
                std::vector<TableCell> row = lead;
                row.insert(row.end(), change.begin(), change.end());
                table.rows.push_back(std::move(row));
            }
            if (step.read) previous = &step.file;
        }
    }
    return table;
}

void printHistoryText(const std::vector<History>& histories) {
    for (const History& history : histories) {
        std::cout << lineText(history.series.folder + history.series.model) << " (" << history.steps.size()
                  << (history.steps.size() == 1 ? " version)\n" : " versions)\n");
        const std::string* previous = nullptr;
        for (const HistoryStep& step : history.steps) {
            std::string head = "  " + step.file;
            if (step.scannedNs != 0) head += "  scanned " + index::utcText(step.scannedNs);
            std::cout << lineText(head) << '\n';
            if (!step.read) {
                std::cout << "    cannot be read: " << lineText(step.readError) << '\n';
                continue;
            }
            if (!step.first && previous) {
                const std::vector<std::string> lines =
                    compare::comparisonLines({*previous, step.file}, step.changes);
                // The first line repeats the two files, which the head says.
                for (std::size_t i = 1; i < lines.size(); ++i)
                    std::cout << "  " << lineText(lines[i]) << '\n';
            }
            previous = &step.file;
        }
    }
}

}  // namespace

ExitCode runCompare(const CliArgs& args) {
    const ComparedFiles files{args.modelFiles[0], args.modelFiles[1]};
    Result<typed::TypedModel> older = typed::readTypedFile(toFsPath(files.older), kWithPreview);
    Result<typed::TypedModel> newer = typed::readTypedFile(toFsPath(files.newer), kWithPreview);
    bool readable = true;
    for (const auto* side : {&older, &newer}) {
        if (*side) continue;
        const std::string& file = side == &older ? files.older : files.newer;
        std::cerr << "wurlo-cli: cannot read \"" << lineText(file) << "\": " << side->error().message()
                  << '\n';
        readable = false;
    }
    // Like diff: neither "the same" nor "different" can be said.
    if (!readable) return ExitCode::Usage;

    const ModelComparison c = compare::compareModels(*older, *newer);
    bool written = true;
    if (args.csvFile || args.xlsxFile)
        written = writeTable(args, compare::comparisonTable(c));
    else if (args.json)
        std::cout << compare::comparisonJson(files, c);
    else
        printLines(compare::comparisonLines(files, c));
    std::cout.flush();
    if (!written || !stdoutStatus()) return ExitCode::Usage;
    return c.same() ? ExitCode::Ok : ExitCode::Failure;
}

ExitCode runHistory(const CliArgs& args) {
    bool ok = true;
    const std::vector<History> histories = args.batchDir
                                               ? historiesBelow(*args.batchDir, *args.historyModel, ok)
                                               : historiesInIndex(*args.indexPath, *args.historyModel, ok);
    if (!ok) return ExitCode::Failure;
    if (histories.empty()) {
        std::cerr << "wurlo-cli: no version of \"" << lineText(*args.historyModel) << "\" found\n";
        return ExitCode::Failure;
    }
    for (const History& h : histories)
        for (const HistoryStep& step : h.steps)
            if (!step.read) {
                std::cerr << "wurlo-cli: cannot read \"" << lineText(step.file) << "\": " << step.readError
                          << '\n';
                ok = false;
            }
    if (args.csvFile || args.xlsxFile) {
        ok = writeTable(args, historyTable(histories)) && ok;
    } else if (args.json) {
        for (const History& h : histories) {
            const std::string* previous = nullptr;
            for (const HistoryStep& step : h.steps) {
                std::cout << stepJson(step, previous);
                if (step.read) previous = &step.file;
            }
        }
    } else {
        printHistoryText(histories);
    }
    std::cout.flush();
    return ok && stdoutStatus() ? ExitCode::Ok : ExitCode::Failure;
}

}  // namespace wurlo::cli
