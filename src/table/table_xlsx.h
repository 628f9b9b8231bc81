#pragma once

// A result table as an Excel workbook: one sheet (more only past a sheet's
// row limit), the header row frozen, numbers as numbers, text as text,
// column widths fitted to the contents. Written beside the target and
// renamed over it, so a failure keeps an older file. See
// table/xlsx_table_writer.h for writing a table row by row.

#include <filesystem>

#include "base/error.h"
#include "table/result_table.h"

namespace wurlo {

Status writeTableXlsx(const ResultTable& table, const std::filesystem::path& target);

}  // namespace wurlo
