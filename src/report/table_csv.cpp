#include "report/table_csv.h"

#include "base/replace_file.h"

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

std::string csvTableRow(const std::vector<TableCell>& row, CsvDialect dialect, CsvCells cells) {
    const char separator = separatorOf(dialect);
    std::string out;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out += separator;
        // A number is the program's own text, never a formula.
        out += csvField(fieldText(row[i], dialect), separator,
                        row[i].kind == TableCell::Kind::Number ? CsvCells::Raw : cells);
    }
    out += "\r\n";
    return out;
}

std::string csvTableText(const ResultTable& table, CsvDialect dialect, CsvCells cells) {
    std::string text(kUtf8ByteOrderMark);
    text += csvRow(table.header, separatorOf(dialect), cells);
    for (const auto& row : table.rows) text += csvTableRow(row, dialect, cells);
    return text;
}

Status writeTableCsv(const ResultTable& table, const std::filesystem::path& target, CsvDialect dialect,
                     CsvCells cells) {
    return replaceFileContents(target, csvTableText(table, dialect, cells));
}

}  // namespace wurlo
