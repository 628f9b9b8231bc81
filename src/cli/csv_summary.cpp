#include "cli/csv_summary.h"

#include <iostream>

#include "cli/line_text.h"
#include "engine/model_file.h"
#include "form/form1.h"
#include "form/summary_rows.h"
#include "report/csv_table.h"
#include "report/table_csv.h"
#include "report/write_failure.h"

namespace wurlo::cli {

std::string summaryHeader(const std::vector<std::string>& names, CsvCells cells) {
    return csvRow(wurlo::summaryHeader(names), ',', cells);
}

std::string summaryRow(const Form1& form, const std::vector<std::string>& names, bool read, CsvCells cells) {
    return csvTableRow(summaryCells(form, names, read), CsvDialect::Standard, cells);
}

CsvSummary::CsvSummary(std::string target, std::vector<std::string> names, CsvCells cells)
    : m_target(std::move(target)), m_names(std::move(names)), m_cells(cells) {}

Status CsvSummary::begin() {
    return begin(wurlo::summaryHeader(m_names));
}

Status CsvSummary::begin(const std::vector<std::string>& header) {
    const std::string head = std::string(kUtf8ByteOrderMark) + csvRow(header, ',', m_cells);
    if (toStdout()) {
        std::cout << head;
        return {};
    }
    Result<ReplacingWriter> file = ReplacingWriter::open(toFsPath(m_target));
    if (!file) return file.error();
    m_file.emplace(std::move(*file));
    return m_file->write(head);
}

void CsvSummary::add(const Form1& form, bool read) {
    addRow(summaryCells(form, m_names, read));
}

void CsvSummary::addRow(const std::vector<TableCell>& cells) {
    const std::string row = csvTableRow(cells, CsvDialect::Standard, m_cells);
    if (toStdout()) {
        std::cout << row;
    } else if (m_file && !m_writeFailure) {
        if (Status written = m_file->write(row); !written) m_writeFailure = written.error();
    }
}

Status CsvSummary::finish() {
    if (toStdout()) {
        std::cout.flush();
        if (!std::cout) return Error(ErrorKind::WriteFailed, "cannot write the table to stdout");
        return {};
    }
    if (m_writeFailure) return *m_writeFailure;
    if (!m_file) return Error(ErrorKind::Other, "the table was never begun");
    return m_file->commit();
}

std::string CsvSummary::describe(const Error& error) const {
    if (toStdout()) return "cannot write the table to stdout";
    return englishFileNotWritten(lineText(m_target), error);
}

}  // namespace wurlo::cli
