#include "report/table_csv.h"

#include "base/replace_file.h"

namespace wurlo {

std::string csvTableRow(const std::vector<TableCell>& row, CsvCells cells) {
    std::string out;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out += ',';
        // A number is the program's own text, never a formula.
        out += csvField(row[i].text, row[i].kind == TableCell::Kind::Number ? CsvCells::Raw : cells);
    }
    out += "\r\n";
    return out;
}

std::string csvTableText(const ResultTable& table, CsvCells cells) {
    std::string text(kUtf8ByteOrderMark);
    text += csvRow(table.header, cells);
    for (const auto& row : table.rows) text += csvTableRow(row, cells);
    return text;
}

Status writeTableCsv(const ResultTable& table, const std::filesystem::path& target, CsvCells cells) {
    return replaceFileContents(target, csvTableText(table, cells));
}

}  // namespace wurlo
