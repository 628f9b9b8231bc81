#include "cli/csv_summary.h"

#include <algorithm>
#include <iostream>

#include "cli/line_text.h"
#include "engine/extraction.h"
#include "engine/form1.h"
#include "engine/model_file.h"
#include "report/csv_table.h"
#include "report/write_failure.h"

namespace wurlo::cli {
std::string summaryHeader(const std::vector<std::string>& names) {
    std::vector<std::string> fields{"Datei"};
    fields.insert(fields.end(), names.begin(), names.end());
    fields.emplace_back("Bauteile");
    return csvRow(fields);
}

std::string summaryRow(const Form1& form, const std::vector<std::string>& names, bool read) {
    std::vector<std::string> fields{form.lbl_File};
    const auto& values = form.List_ergeb.items;
    for (std::size_t i = 0; i < names.size(); ++i)
        fields.push_back(i < values.size() ? values[i] : std::string());
    const auto& lines = form.List_ASM.items;
    const bool assembly = !lines.empty() && lines.front() == kAssemblyHeader;
    // Component names only: an assembly without components lists one empty
    // line under its heading, which names nothing.
    const auto components = assembly ? std::count_if(lines.begin() + 1, lines.end(),
                                                     [](const std::string& line) { return !line.empty(); })
                                     : 0;
    fields.push_back(read && assembly ? std::to_string(components) : std::string());
    return csvRow(fields);
}

CsvSummary::CsvSummary(std::string target, std::vector<std::string> names)
    : m_target(std::move(target)), m_names(std::move(names)) {}

Status CsvSummary::begin() {
    const std::string head = std::string(kUtf8ByteOrderMark) + summaryHeader(m_names);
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
    const std::string row = summaryRow(form, m_names, read);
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
