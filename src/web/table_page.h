#pragma once

// One page of a result table for the browser: sorted by a column on the
// server (so that paging and sorting agree however large the answer), then
// cut to the rows asked for, as JSON:
//   {"header": [...], "rows": [[cell, ...], ...], "links": [[key|null, ...], ...],
//    "total": N, "offset": O, "limit": L, "sort": C|null, "desc": true|false}
// A cell is its shown text or null when empty. Cells of the link columns
// name a model; "links" holds its key (as modelKey gives it) for the page's
// link, null elsewhere. Where each row stands for a model file, "previews"
// (after "links") holds each row's preview address, or null.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "table/result_table.h"

namespace wurlo::web {

struct PageRequest {
    std::optional<std::size_t> sortColumn;
    bool descending = false;
    std::size_t offset = 0;
    std::size_t limit = 100;
};

// Stable: rows of equal cells keep their order. Numbers before texts, both
// before empty cells; numbers by value, texts by their bytes. Returns the
// row each place now holds came from.
std::vector<std::size_t> sortTable(ResultTable& table, std::size_t column, bool descending);

// The columns of a table that hold a model's name or file: "Datei",
// "Baugruppe", and "Name" where the table has no file column.
[[nodiscard]] std::vector<std::size_t> linkColumns(const ResultTable& table);

// `previews`, where given, holds the preview address of each row of the
// page (the rows from page.offset on).
[[nodiscard]] std::string tablePageJson(const ResultTable& table, const PageRequest& page,
                                        const std::vector<std::size_t>& links,
                                        const std::vector<std::optional<std::string>>* previews = nullptr);

}  // namespace wurlo::web
