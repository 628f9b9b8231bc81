#include "table/tab_separated.h"

namespace wurlo {

std::string tabSeparatedField(std::string_view text) {
    const bool quoted =
        text.find_first_of("\t\r\n") != std::string_view::npos || (!text.empty() && text.front() == '"');
    if (!quoted) return std::string(text);
    std::string field = "\"";
    for (const char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

std::string tabSeparatedRow(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += '\t';
        row += tabSeparatedField(fields[i]);
    }
    row += '\n';
    return row;
}

}  // namespace wurlo
