#include "report/table_csv.h"

#include "base/replace_file.h"
#include "report/csv_table.h"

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
    return replaceFileContents(target, csvTableText(table));
}

}  // namespace wurlo
