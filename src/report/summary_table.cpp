#include "report/summary_table.h"

#include <algorithm>

#include "engine/extraction.h"
#include "engine/form1.h"

namespace wurlo {

std::vector<std::string> summaryHeader(const std::vector<std::string>& names) {
    std::vector<std::string> header{"Datei"};
    header.insert(header.end(), names.begin(), names.end());
    header.emplace_back("Bauteile");
    return header;
}

ResultTable summaryTable(const std::vector<std::string>& names) {
    return ResultTable{summaryHeader(names), {}};
}

std::vector<TableCell> summaryCells(const Form1& form, const std::vector<std::string>& names, bool read) {
    std::vector<TableCell> row{TableCell::ofText(form.lbl_File)};
    const auto& values = form.List_ergeb.items;
    for (std::size_t i = 0; i < names.size(); ++i)
        row.push_back(i < values.size() ? TableCell::ofText(values[i]) : TableCell::empty());
    const auto& lines = form.List_ASM.items;
    const bool assembly = !lines.empty() && lines.front() == kAssemblyHeader;
    if (read && assembly) {
        // Component names only: an assembly without components lists one
        // empty line under its heading, which names nothing.
        const auto count = static_cast<std::size_t>(std::count_if(
            lines.begin() + 1, lines.end(), [](const std::string& line) { return !line.empty(); }));
        row.push_back(TableCell::ofNumber(static_cast<double>(count), std::to_string(count)));
    } else {
        row.push_back(TableCell::empty());
    }
    return row;
}

}  // namespace wurlo
