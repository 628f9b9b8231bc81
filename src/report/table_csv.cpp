#include "report/table_csv.h"

#include "report/csv_table.h"
#include "report/replace_file.h"

namespace wurlo {

std::string csvTableRow(const std::vector<TableCell>& row) {
    std::vector<std::string> fields;
    fields.reserve(row.size());
    for (const TableCell& cell : row) fields.push_back(cell.text);
    return csvRow(fields);
}

std::string csvTableText(const ResultTable& table) {
    std::string text(kUtf8ByteOrderMark);
    text += csvRow(table.header);
    for (const auto& row : table.rows) text += csvTableRow(row);
    return text;
}

Status writeTableCsv(const ResultTable& table, const std::filesystem::path& target) {
    const std::error_code ec = replaceFileContents(target, csvTableText(table));
    if (!ec) return {};
    const std::string message = "cannot write \"" + target.string() + "\": " + ec.message();
    if (ec.category() == std::generic_category() || ec.category() == std::system_category())
        return Error::fromErrno(ec.value(), message);
    return Error(ErrorKind::WriteFailed, message);
}

}  // namespace wurlo
