#include "cli/run_summary.h"

#include "cli/line_text.h"
#include "form/summary_rows.h"
#include "report/write_failure.h"
#include "text/path_text.h"

namespace wurlo::cli {

RunSummary::RunSummary(const CliArgs& args, std::vector<std::string> names) : m_names(std::move(names)) {
    if (args.csvFile) m_csv.emplace(*args.csvFile, m_names, csvCells(args));
    m_xlsxTarget = args.xlsxFile;
}

void RunSummary::xlsxFailed(const Error& error) {
    m_problems.push_back(englishFileNotWritten(lineText(*m_xlsxTarget), error));
    m_xlsxFailed = true;
}

bool RunSummary::begin() {
    if (m_csv) {
        if (const Status begun = m_csv->begin(); !begun) m_problems.push_back(m_csv->describe(begun.error()));
    }
    if (m_xlsxTarget) {
        if (const Status begun = m_xlsx.begin(toFsPath(*m_xlsxTarget), wurlo::summaryHeader(m_names)); !begun)
            xlsxFailed(begun.error());
    }
    return m_problems.empty();
}

void RunSummary::add(const Form1& form, bool read) {
    if (!m_csv && !m_xlsxTarget) return;
    const std::vector<TableCell> cells = summaryCells(form, m_names, read);
    if (m_csv) m_csv->addRow(cells);
    if (m_xlsxTarget && !m_xlsxFailed) {
        if (const Status added = m_xlsx.addRow(cells); !added) xlsxFailed(added.error());
    }
}

bool RunSummary::finish() {
    const std::size_t before = m_problems.size();
    if (m_csv) {
        if (const Status finished = m_csv->finish(); !finished)
            m_problems.push_back(m_csv->describe(finished.error()));
    }
    if (m_xlsxTarget && !m_xlsxFailed) {
        if (const Status finished = m_xlsx.finish(); !finished) xlsxFailed(finished.error());
    }
    // A workbook that failed while rows were added has its reason already.
    return m_problems.size() == before && !m_xlsxFailed;
}

}  // namespace wurlo::cli
