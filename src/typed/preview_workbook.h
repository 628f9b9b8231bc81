#pragma once

// A table as a workbook that shows each row's model: a last column
// "Vorschau" with the preview picture of the file its "Datei" column names.

#include <filesystem>

#include "base/error.h"
#include "table/result_table.h"

namespace wurlo::typed {

// A table without a "Datei" column is written as it is. A file named by
// several rows is read once, as long as the pictures kept stay small.
Status writeTableXlsxWithPreviews(const ResultTable& table, const std::filesystem::path& target);

}  // namespace wurlo::typed
