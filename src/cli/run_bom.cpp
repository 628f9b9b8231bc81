// wurlo-cli --bom: the bill of materials of one assembly, printed as an
// indented tree or JSON lines, or written as a CSV table or a workbook, row
// by row, so that the output of a bill of any size costs no memory of its
// own. No reports are written.

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "bom/bill_of_materials.h"
#include "bom/bom_output.h"
#include "bom/bom_table.h"
#include "cli/csv_summary.h"
#include "cli/line_text.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "report/write_failure.h"
#include "table/xlsx_table_writer.h"
#include "text/path_text.h"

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

template <typename RowText>
void printRows(const bom::BillOfMaterials& bill, const RowText& rowText) {
    std::string piece;
    for (std::size_t i = 0; i < bill.rowCount(); ++i) {
        piece += rowText(bill.row(i));
        if (piece.size() >= kOutputPiece) {
            std::cout << piece;
            piece.clear();
        }
    }
    std::cout << piece;
    std::cout.flush();
}

bool writeCsv(const CliArgs& args, const bom::BillOfMaterials& bill) {
    const bom::BomTableRows table(bill.parameterNames);
    CsvSummary csv(*args.csvFile, {}, csvCells(args));
    Status status = csv.begin(table.header());
    if (status) {
        for (std::size_t i = 0; i < bill.rowCount(); ++i) csv.addRow(table.cells(bill.row(i)));
        status = csv.finish();
    }
    if (csv.toStdout()) return stdoutStatus().ok();  // said once, as the run ends
    if (status) return true;
    std::cerr << "wurlo-cli: " << csv.describe(status.error()) << '\n';
    return false;
}

bool writeXlsx(const CliArgs& args, const bom::BillOfMaterials& bill) {
    const bom::BomTableRows table(bill.parameterNames);
    XlsxTableWriter book;
    Status status = book.begin(toFsPath(*args.xlsxFile), table.header());
    for (std::size_t i = 0; status && i < bill.rowCount(); ++i)
        status = book.addRow(table.cells(bill.row(i)));
    if (status) status = book.finish();
    if (status) return true;
    // A failure of no known kind keeps the writer's own words, which name the target.
    const Error& e = status.error();
    std::cerr << "wurlo-cli: "
              << (e.kind() == ErrorKind::Other ? lineText(e.message())
                                               : englishFileNotWritten(lineText(*args.xlsxFile), e))
              << '\n';
    return false;
}

ExitCode printBill(const CliArgs& args, const bom::BomOptions& options, const bom::BillOfMaterials& bill) {
    bool ok = true;
    const bool tableToStdout = args.csvFile && *args.csvFile == "-";
    if (args.json)
        printRows(bill, [](const bom::BomRow& row) { return bom::bomJsonLine(row); });
    else if (!tableToStdout)
        printRows(bill, [](const bom::BomRow& row) { return bom::bomTextRow(row); });
    if (args.csvFile)
        ok = writeCsv(args, bill) && ok;
    else if (args.xlsxFile)
        ok = writeXlsx(args, bill) && ok;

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
