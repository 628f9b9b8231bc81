// wurlo-cli --bom: the bill of materials of one assembly, printed as an
// indented tree or JSON lines, or written as a CSV table or a workbook, row
// by row, so that the output of a bill of any size costs no memory of its
// own. No reports are written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "bom/bill_of_materials.h"
#include "bom/bom_mass.h"
#include "bom/bom_output.h"
#include "bom/bom_table.h"
#include "cli/csv_summary.h"
#include "cli/line_text.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "cli/table_output.h"
#include "report/write_failure.h"
#include "table/xlsx_table_writer.h"
#include "text/path_text.h"
#include "typed/thumbnail.h"

namespace wurlo::cli {
namespace {

// The -p names up to the first empty one, which ends the list as an empty
// entry does in the window's name list.
std::vector<std::string> askedNames(const CliArgs& args) {
    std::vector<std::string> names;
    for (const std::string& n : args.names) {
        if (n.empty()) break;
        names.push_back(n);
    }
    return names;
}

// Text for stdout, gathered into pieces of this size before each write.
constexpr std::size_t kOutputPiece = std::size_t{1} << 16;

// Writing a large bill takes long: a stop signal or a closed stdout ends
// it between rows. Returns the rows written.
std::size_t rowsUntilStop(const bom::BillOfMaterials& bill,
                          const std::function<void(const bom::BomRow&)>& write) {
    for (std::size_t i = 0; i < bill.rowCount(); ++i) {
        if (runStopRequested()) return i;
        write(bill.row(i));
    }
    return bill.rowCount();
}

template <typename RowText>
std::size_t printRows(const bom::BillOfMaterials& bill, const RowText& rowText) {
    std::string piece;
    const std::size_t written = rowsUntilStop(bill, [&](const bom::BomRow& row) {
        piece += rowText(row);
        if (piece.size() >= kOutputPiece) {
            std::cout << piece;
            piece.clear();
        }
    });
    std::cout << piece;
    std::cout.flush();
    return written;
}

// The rows written; a table that was stopped is dropped, an older file of
// its name kept. `ok` turns false when the table could not be written.
std::size_t writeCsv(const CliArgs& args, const bom::BillOfMaterials& bill, bool& ok) {
    const bom::BomTableRows table(bill.parameterNames);
    CsvSummary csv(*args.csvFile, {}, csvCells(args));
    Status status = csv.begin(table.header());
    std::size_t written = 0;
    if (status) {
        written = rowsUntilStop(bill, [&](const bom::BomRow& row) { csv.addRow(table.cells(row)); });
        if (written < bill.rowCount()) return written;
        status = csv.finish();
    }
    if (csv.toStdout()) {
        ok = ok && stdoutStatus().ok();  // said once, as the run ends
    } else if (!status) {
        std::cerr << "wurlo-cli: " << csv.describe(status.error()) << '\n';
        ok = false;
    }
    return written;
}

std::size_t writeXlsx(const CliArgs& args, const bom::BillOfMaterials& bill, bool& ok) {
    const bom::BomTableRows table(bill.parameterNames);
    XlsxTableWriter book;
    std::vector<std::string> header = table.header();
    const auto pictureColumn = static_cast<int64_t>(header.size());
    header.push_back("Vorschau");
    Status status = book.begin(toFsPath(*args.xlsxFile), std::move(header));
    // Each row's preview, read once per file however often it is used.
    std::map<std::string, std::string> pictures;
    const std::size_t written = rowsUntilStop(bill, [&](const bom::BomRow& row) {
        if (status) status = book.addRow(table.cells(row));
        if (!status || !row.file) return;
        auto [it, added] = pictures.try_emplace(*row.file);
        if (added) it->second = typed::readPreviewOfFile(toFsPath(*row.file));
        status = book.addPicture(pictureColumn, it->second);
    });
    if (written < bill.rowCount()) return written;
    if (status) status = book.finish();
    if (status) return written;
    // A failure of no known kind keeps the writer's own words, which name the target.
    const Error& e = status.error();
    std::cerr << "wurlo-cli: "
              << (e.kind() == ErrorKind::Other ? lineText(e.message())
                                               : englishFileNotWritten(lineText(*args.xlsxFile), e))
              << '\n';
    ok = false;
    return written;
}

ExitCode printBill(const CliArgs& args, const bom::BomOptions& options, const bom::BillOfMaterials& bill) {
    bool ok = true;
    const bool tableToStdout = args.csvFile && *args.csvFile == "-";
    std::size_t written = bill.rowCount();
    if (args.json)
        written = printRows(bill, [](const bom::BomRow& row) { return bom::bomJsonLine(row); });
    else if (!tableToStdout)
        written = printRows(bill, [](const bom::BomRow& row) { return bom::bomTextRow(row); });
    if (!args.json && !tableToStdout && written == bill.rowCount()) {
        std::cout << bom::bomTotalText(bom::totalMass(bill));
        std::cout.flush();
    }
    if (written == bill.rowCount() && args.csvFile)
        written = writeCsv(args, bill, ok);
    else if (written == bill.rowCount() && args.xlsxFile)
        written = writeXlsx(args, bill, ok);
    if (written < bill.rowCount()) {
        // Part of a bill is no bill: said as such, with the stop's status.
        std::cerr << stoppedLine(static_cast<std::int64_t>(written),
                                 static_cast<std::int64_t>(bill.rowCount()), "row");
        return ExitCode::Failure;
    }

    for (const std::string& warning : bill.warnings)
        std::cerr << "wurlo-cli: warning: " << lineText(warning) << '\n';
    if (bill.cut) {
        std::cerr
            << "wurlo-cli: the bill was cut after " << options.maxRows
            << " rows of the multi-level walk (the rows it touched say \"cut\"); a smaller --depth lists "
               "less\n";
        ok = false;
    }
    for (std::size_t i = 0; i < bill.rowCount(); ++i) {
        const bom::BomRow row = bill.row(i);
        if (row.fails()) std::cerr << "wurlo-cli: " << lineText(bom::problemLine(row)) << '\n';
    }
    if (const std::size_t problems = bill.problemCount(); problems > 0) {
        std::cerr << "wurlo-cli: " << problems << " of " << bill.rowCount()
                  << (bill.rowCount() == 1 ? " row" : " rows")
                  << (problems == 1 ? " has a problem" : " have problems") << '\n';
        ok = false;
    }
    return ok ? ExitCode::Ok : ExitCode::Failure;
}

}  // namespace

ExitCode runBom(const CliArgs& args) {
    bom::BomOptions options;
    options.searchFolders = args.searchPaths;
    options.names = askedNames(args);
    options.flat = args.flat;
    if (args.depth) options.maxDepth = *args.depth;
    options.jobs = args.jobs;
    options.stopRequested = [] { return runStopRequested(); };
    try {
        const bom::BillOfMaterials bill = bom::buildBillOfMaterials(*args.bomFile, options);
        if (bill.stopped) {
            // Half a bill would read as a whole one: nothing of it is printed.
            std::cerr << stoppedLine(static_cast<std::int64_t>(bill.filesRead),
                                     static_cast<std::int64_t>(bill.filesFound));
            return ExitCode::Failure;
        }
        return printBill(args, options, bill);
    } catch (const std::bad_alloc&) {
        // The bill's own memory is bounded; this is a system with less to give.
        std::cout.flush();
        std::cerr << "wurlo-cli: not enough memory for the bill of materials\n";
        return ExitCode::Failure;
    }
}

}  // namespace wurlo::cli
