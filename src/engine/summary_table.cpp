#include "engine/summary_table.h"

#include <algorithm>
#include <charconv>

#include "engine/extraction.h"

namespace wurlo {

std::vector<std::string> summaryHeader(const std::vector<std::string>& names) {
    std::vector<std::string> header{"Datei"};
    header.insert(header.end(), names.begin(), names.end());
    header.emplace_back("Bauteile");
    return header;
}

TableCell valueCell(const std::string& value, const std::string& type) {
    if (type == "real" || type == "integer") {
        double number = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (ec == std::errc() && end == value.data() + value.size() && !value.empty())
            return TableCell::ofNumber(number, value);
    }
    return TableCell::ofText(value);
}

std::vector<TableCell> summaryCells(const std::vector<std::string>& names, const std::string& file,
                                    const std::vector<std::string>& values,
                                    const std::vector<std::string>& types,
                                    const std::vector<std::string>& componentLines, bool read) {
    std::vector<TableCell> cells;
    cells.reserve(names.size() + 2);
    cells.push_back(TableCell::ofText(file));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i >= values.size()) {
            cells.push_back(TableCell::empty());
            continue;
        }
        cells.push_back(valueCell(values[i], i < types.size() ? types[i] : std::string()));
    }
    const bool assembly = !componentLines.empty() && componentLines.front() == kAssemblyHeader;
    if (read && assembly) {
        // Component names only: an assembly without components lists one
        // empty line under its heading, which names nothing.
        const auto count =
            static_cast<std::size_t>(std::count_if(componentLines.begin() + 1, componentLines.end(),
                                                   [](const std::string& line) { return !line.empty(); }));
        cells.push_back(TableCell::ofNumber(static_cast<double>(count), std::to_string(count)));
    } else {
        cells.push_back(TableCell::empty());
    }
    return cells;
}

ResultTable summaryTable(const std::vector<std::string>& names) {
    ResultTable table;
    table.header = summaryHeader(names);
    return table;
}

}  // namespace wurlo
