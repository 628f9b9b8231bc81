// wurlo-cli --bom: the bill of materials of one assembly, printed as an
// indented tree or JSON lines, or written as a CSV table or a workbook. No
// reports are written.

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "base/replace_file.h"
#include "bom/bill_of_materials.h"
#include "bom/bom_output.h"
#include "bom/bom_table.h"
#include "cli/line_text.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "cli/table_output.h"
#include "report/write_failure.h"
#include "table/table_xlsx.h"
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

}  // namespace

ExitCode runBom(const CliArgs& args) {
    bom::BomOptions options;
    options.searchFolders = args.searchPaths;
    options.names = askedNames(args);
    options.flat = args.flat;
    if (args.depth) options.maxDepth = *args.depth;
    options.jobs = args.jobs;
    options.stopRequested = [] { return runStopRequested(); };
    const bom::BillOfMaterials bill = bom::buildBillOfMaterials(*args.bomFile, options);
    if (bill.stopped) {
        // Half a bill would read as a whole one: nothing of it is printed.
        std::cerr << stoppedLine(static_cast<std::int64_t>(bill.filesRead),
                                 static_cast<std::int64_t>(bill.filesFound));
        return ExitCode::Failure;
    }

    bool ok = true;
    const bool tableToStdout = args.csvFile && *args.csvFile == "-";
    if (args.json) {
        std::string out;
        for (const bom::BomRow& row : bill.rows) out += bom::bomJsonLine(row);
        std::cout << out;
    } else if (!tableToStdout) {
        std::cout << bom::bomText(bill) << bom::bomTotalText(bom::totalMass(bill));
    }
    std::cout.flush();
    if (args.csvFile) {
        ok = writeTableTextTo(*args.csvFile, bom::tableCsv(bom::bomTable(bill))) && ok;
    } else if (args.xlsxFile) {
        // Each row's preview, read once per file however often it is used.
        std::map<std::string, std::string> pictures;
        const auto pictureOfRow = [&](std::size_t row) {
            const auto& file = bill.rows[row].file;
            if (!file) return std::string();
            auto [it, added] = pictures.try_emplace(*file);
            if (added) it->second = typed::readPreviewOfFile(toFsPath(*file));
            return it->second;
        };
        if (const Status written = writeTableXlsxWithPictures(bom::bomTable(bill), toFsPath(*args.xlsxFile),
                                                              "Vorschau", pictureOfRow);
            !written) {
            // A failure of no known kind keeps the writer's own words, which name the target.
            const Error& e = written.error();
            std::cerr << "wurlo-cli: "
                      << (e.kind() == ErrorKind::Other ? lineText(e.message())
                                                       : englishFileNotWritten(lineText(*args.xlsxFile), e))
                      << '\n';
            ok = false;
        }
    }

    for (const std::string& warning : bill.warnings)
        std::cerr << "wurlo-cli: warning: " << lineText(warning) << '\n';
    if (bill.cut) {
        std::cerr << "wurlo-cli: the bill was cut after " << options.maxRows
                  << " rows of the multi-level walk; a smaller --depth lists less\n";
        ok = false;
    }
    for (const bom::BomRow& row : bill.rows) {
        if (row.problem != bom::RowProblem::None)
            std::cerr << "wurlo-cli: " << lineText(bom::problemLine(row)) << '\n';
    }
    if (const std::size_t problems = bill.problemCount(); problems > 0) {
        std::cerr << "wurlo-cli: " << problems << " of " << bill.rows.size()
                  << (bill.rows.size() == 1 ? " row" : " rows")
                  << (problems == 1 ? " has a problem" : " have problems") << '\n';
        ok = false;
    }
    return ok ? ExitCode::Ok : ExitCode::Failure;
}

}  // namespace wurlo::cli
