#pragma once

// A result table as an Excel workbook: one sheet (more only past a sheet's
// row limit), the header row frozen, numbers as numbers, text as text,
// column widths fitted to the contents. Written beside the target and
// renamed over it, so a failure keeps an older file. See
// table/xlsx_table_writer.h for writing a table row by row.

#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"
#include "table/result_table.h"

namespace wurlo {

Status writeTableXlsx(const ResultTable& table, const std::filesystem::path& target);

// The picture of a row (JPEG bytes), empty for none.
using PictureOfRow = std::function<std::string(std::size_t row)>;

// The table with a last column `pictureHeader` that shows each row's
// picture ("Vorschau": the model's preview).
Status writeTableXlsxWithPictures(const ResultTable& table, const std::filesystem::path& target,
                                  const std::string& pictureHeader, const PictureOfRow& pictureOfRow);

}  // namespace wurlo
