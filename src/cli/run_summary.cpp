#include "cli/run_summary.h"

#include "engine/path_text.h"
#include "engine/summary_table.h"

namespace wurlo::cli {

RunSummary::RunSummary(const CliArgs& args, std::vector<std::string> names) : m_names(std::move(names)) {
    if (args.csvFile) m_csv.emplace(*args.csvFile, m_names);
    m_xlsxTarget = args.xlsxFile;
}

bool RunSummary::begin() {
    if (m_csv && !m_csv->begin()) m_problems.push_back(m_csv->error());
    if (m_xlsxTarget) {
        if (Status s = m_xlsx.begin(toFsPath(*m_xlsxTarget), wurlo::summaryHeader(m_names)); !s) {
            m_problems.push_back(s.error().message());
            m_xlsxFailed = true;
        }
    }
    return m_problems.empty();
}

void RunSummary::add(const Form1& form, bool read) {
    if (!m_csv && !m_xlsxTarget) return;
    const std::vector<TableCell> cells = summaryCellsOf(form, m_names, read);
    if (m_csv) m_csv->addRow(cells);
    if (m_xlsxTarget && !m_xlsxFailed) {
        if (Status s = m_xlsx.addRow(cells); !s) {
            m_problems.push_back(s.error().message());
            m_xlsxFailed = true;
        }
    }
}

bool RunSummary::finish() {
    const std::size_t before = m_problems.size();
    if (m_csv && !m_csv->finish()) m_problems.push_back(m_csv->error());
    if (m_xlsxTarget && !m_xlsxFailed) {
        if (Status s = m_xlsx.finish(); !s) m_problems.push_back(s.error().message());
    }
    // A workbook that failed while rows were added has its reason already.
    return m_problems.size() == before && !m_xlsxFailed;
}

}  // namespace wurlo::cli
