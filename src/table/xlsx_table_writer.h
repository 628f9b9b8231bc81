#pragma once

// A result table written as an Excel workbook row by row, so a batch of any
// size costs about one row of memory: the header row in bold and frozen,
// Number cells as numbers, Text cells as text, empty cells left out, each
// column as wide as its longest entry (within bounds).
//
// A sheet holds at most 1,048,576 rows; a longer table goes on in a further
// sheet ("Tabelle2", ...) that repeats the header, so no row is lost.
//
// The workbook is built under a temporary name in the target's folder
// (base/replace_file.h: created exclusively, so no other file is
// overwritten) and renamed over the target by finish(); a writer destroyed
// before that, or one whose finish fails, removes the temporary file and
// leaves an older target as it was. Errors carry the kind of the failure
// (a missing folder, a folder in the way, no permission, a full disk).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "table/result_table.h"

namespace wurlo {

class ReplacingWriter;

class XlsxTableWriter {
public:
    static constexpr int64_t kSheetRowLimit = 1048576;

    // rowsPerSheet: rows of a sheet, header included; at most (and by
    // default) a sheet's limit.
    explicit XlsxTableWriter(int64_t rowsPerSheet = kSheetRowLimit);
    ~XlsxTableWriter();
    XlsxTableWriter(const XlsxTableWriter&) = delete;
    XlsxTableWriter& operator=(const XlsxTableWriter&) = delete;

    // Creates the temporary file and writes the header row.
    Status begin(const std::filesystem::path& target, std::vector<std::string> header);
    // One row; cells beyond the header's width are dropped.
    Status addRow(const std::vector<TableCell>& row);
    // A picture (JPEG or PNG bytes) in `column` of the row just added,
    // scaled to kPictureSize pixels, the row made as high; the library
    // keeps its own copy of the bytes.
    Status addPicture(int64_t column, std::string_view picture);
    static constexpr int kPictureSize = 48;
    // Writes the workbook and puts it in the target's place.
    Status finish();

private:
    struct Workbook;
    Status startSheet();
    Status writeCell(int64_t column, const TableCell& cell, bool header);
    void discard();

    int64_t m_rowsPerSheet;
    std::unique_ptr<Workbook> m_book;
    std::filesystem::path m_target;
    std::unique_ptr<ReplacingWriter> m_file;  // the temporary file and its rename
    std::vector<std::string> m_header;
    std::vector<double> m_widths;  // in characters, per column
    int64_t m_row = 0;             // the next row of the current sheet, 0-based
};

}  // namespace wurlo
