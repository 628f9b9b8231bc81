#include "report/table_csv.h"

#include "base/replace_file.h"
#include "report/csv_table.h"

namespace wurlo {

namespace {

char separatorOf(CsvDialect dialect) {
    return dialect == CsvDialect::German ? ';' : ',';
}

// A number's text with its decimal point as the dialect writes it.
std::string fieldText(const TableCell& cell, CsvDialect dialect) {
    if (dialect != CsvDialect::German || cell.kind != TableCell::Kind::Number) return cell.text;
    std::string text = cell.text;
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

}  // namespace

std::string csvTableRow(const std::vector<TableCell>& row, CsvDialect dialect) {
    std::vector<std::string> fields;
    fields.reserve(row.size());
    for (const TableCell& cell : row) fields.push_back(fieldText(cell, dialect));
    return csvRow(fields, separatorOf(dialect));
}

std::string csvTableText(const ResultTable& table, CsvDialect dialect) {
    std::string text(kUtf8ByteOrderMark);
    text += csvRow(table.header, separatorOf(dialect));
    for (const auto& row : table.rows) text += csvTableRow(row, dialect);
    return text;
}

Status writeTableCsv(const ResultTable& table, const std::filesystem::path& target, CsvDialect dialect) {
    return replaceFileContents(target, csvTableText(table, dialect));
}

}  // namespace wurlo
