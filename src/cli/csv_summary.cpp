#include "cli/csv_summary.h"

#include <filesystem>
#include <iostream>
#include <random>
#include <system_error>

#include "engine/form1.h"
#include "engine/model_file.h"
#include "report/csv_table.h"
#include "report/summary_table.h"
#include "report/table_csv.h"

namespace wurlo::cli {
namespace {

namespace fs = std::filesystem;

std::string temporaryBeside(const std::string& target) {
    std::random_device device;
    return target + ".tmp" + std::to_string(device() % 1000000007U);
}

}  // namespace

std::string summaryHeader(const std::vector<std::string>& names) {
    return csvRow(wurlo::summaryHeader(names));
}

std::string summaryRow(const Form1& form, const std::vector<std::string>& names, bool read) {
    return csvTableRow(summaryCells(form, names, read));
}

CsvSummary::CsvSummary(std::string target, std::vector<std::string> names)
    : m_target(std::move(target)), m_names(std::move(names)) {}

CsvSummary::~CsvSummary() {
    if (m_temporary.empty() || m_finished) return;
    m_file.close();
    std::error_code ec;
    fs::remove(toFsPath(m_temporary), ec);
}

bool CsvSummary::begin() {
    const std::string head = std::string(kUtf8ByteOrderMark) + summaryHeader(m_names);
    if (toStdout()) {
        std::cout << head;
        return true;
    }
    std::error_code ec;
    if (fs::is_directory(toFsPath(m_target), ec)) {
        m_error = "cannot write \"" + m_target + "\": is a folder";
        return false;
    }
    m_temporary = temporaryBeside(m_target);
    m_file.open(toFsPath(m_temporary), std::ios::binary | std::ios::trunc);
    if (!m_file.is_open()) {
        m_error = "cannot write \"" + m_target + "\": cannot create a file in its folder";
        m_temporary.clear();
        return false;
    }
    m_file << head;
    return true;
}

void CsvSummary::add(const Form1& form, bool read) {
    const std::string row = summaryRow(form, m_names, read);
    if (toStdout()) {
        std::cout << row;
    } else if (m_file.is_open()) {
        m_file << row;
    }
}

bool CsvSummary::finish() {
    if (toStdout()) {
        std::cout.flush();
        if (!std::cout) m_error = "cannot write the table to stdout";
        return static_cast<bool>(std::cout);
    }
    if (!m_file.is_open()) return false;
    m_file.flush();
    const bool written = static_cast<bool>(m_file);
    m_file.close();
    std::error_code ec;
    if (!written || !m_file) {
        m_error = "cannot write \"" + m_target + "\": write failed";
        fs::remove(toFsPath(m_temporary), ec);
        return false;
    }
    fs::rename(toFsPath(m_temporary), toFsPath(m_target), ec);
    if (ec) {
        m_error = "cannot write \"" + m_target + "\": " + ec.message();
        std::error_code ignored;
        fs::remove(toFsPath(m_temporary), ignored);
        return false;
    }
    m_finished = true;
    return true;
}

}  // namespace wurlo::cli
