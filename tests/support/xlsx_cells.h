#pragma once

// Reading a written workbook back for checks: an entry of the zip container
// inflated, and the cells of a sheet's XML with their type and content. Only
// what the tests need: stored and deflated entries, no encryption, and the
// cell forms a workbook writer emits (numbers, shared and inline strings).

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace wurlo::test {

// The bytes of one entry ("xl/worksheets/sheet1.xml"), or nullopt when the
// file is no zip or lacks the entry.
[[nodiscard]] std::optional<std::string> zipEntry(const std::filesystem::path& zip, const std::string& name);

struct SheetCell {
    std::string type;  // "n" for a number, "s" for a shared string, "inlineStr", ...
    std::string text;  // the number as written, or the string (shared ones looked up)
};

// The cells of a sheet by reference ("A1"), strings unescaped; nullopt when
// the workbook or the sheet cannot be read.
[[nodiscard]] std::optional<std::map<std::string, SheetCell>> sheetCells(
    const std::filesystem::path& workbook, int sheet = 1);

}  // namespace wurlo::test
