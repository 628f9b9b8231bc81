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

}  // namespace wurlo
