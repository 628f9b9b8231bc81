#include "table/table_xlsx.h"

#include "table/xlsx_table_writer.h"

namespace wurlo {

Status writeTableXlsx(const ResultTable& table, const std::filesystem::path& target) {
    XlsxTableWriter writer;
    if (Status s = writer.begin(target, table.header); !s) return s;
    for (const std::vector<TableCell>& row : table.rows) {
        if (Status s = writer.addRow(row); !s) return s;
    }
    return writer.finish();
}

Status writeTableXlsxWithPictures(const ResultTable& table, const std::filesystem::path& target,
                                  const std::string& pictureHeader, const PictureOfRow& pictureOfRow) {
    XlsxTableWriter writer;
    std::vector<std::string> header = table.header;
    const auto pictureColumn = static_cast<int64_t>(header.size());
    header.push_back(pictureHeader);
    if (Status s = writer.begin(target, std::move(header)); !s) return s;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        if (Status s = writer.addRow(table.rows[r]); !s) return s;
        if (Status s = writer.addPicture(pictureColumn, pictureOfRow(r)); !s) return s;
    }
    return writer.finish();
}

}  // namespace wurlo
