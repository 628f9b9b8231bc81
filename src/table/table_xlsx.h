#pragma once

// A result table as an Excel workbook: one sheet, the header row frozen,
// numbers as numbers, text as text, column widths fitted to the contents.
// Written beside the target and renamed over it, so a failure keeps an
// older file.

#include <filesystem>

#include "base/error.h"
#include "table/result_table.h"

namespace wurlo {

Status writeTableXlsx(const ResultTable& table, const std::filesystem::path& target);

}  // namespace wurlo
