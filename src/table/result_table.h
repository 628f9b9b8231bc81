#pragma once

// A plain table of results: a header row and rows of cells, each cell empty,
// a text or a number. The summary table (--csv, --xlsx), the bill of
// materials, the index's query rows and the window's results table all take
// this one shape, so every writer and view serves all of them.

#include <string>
#include <utility>
#include <vector>

namespace wurlo {

struct TableCell {
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    std::string text;   // UTF-8; for a number, the text it is shown as
    double number = 0;  // the value of a Number cell

    [[nodiscard]] static TableCell empty() { return {}; }
    [[nodiscard]] static TableCell ofText(std::string text) { return {Kind::Text, std::move(text), 0}; }
    [[nodiscard]] static TableCell ofNumber(double value, std::string shownAs) {
        return {Kind::Number, std::move(shownAs), value};
    }
};

struct ResultTable {
    std::vector<std::string> header;
    std::vector<std::vector<TableCell>> rows;  // each as long as the header
};

}  // namespace wurlo
