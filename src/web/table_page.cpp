#include "web/table_page.h"

#include <algorithm>

#include "index/model_name.h"
#include "web/json_text.h"

namespace wurlo::web {
namespace {

int rank(const TableCell& c) {
    switch (c.kind) {
        case TableCell::Kind::Number:
            return 0;
        case TableCell::Kind::Text:
            return 1;
        case TableCell::Kind::Empty:
            return 2;
    }
    return 2;
}

bool cellBefore(const TableCell& a, const TableCell& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    if (a.kind == TableCell::Kind::Number) return a.number < b.number;
    return a.text < b.text;
}

}  // namespace

std::vector<std::size_t> sortTable(ResultTable& table, std::size_t column, bool descending) {
    std::vector<std::size_t> order(table.rows.size());
    for (std::size_t r = 0; r < order.size(); ++r) order[r] = r;
    if (column >= table.header.size()) return order;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Empty cells stay last either way: they say nothing about the order.
        const TableCell& x = table.rows[a][column];
        const TableCell& y = table.rows[b][column];
        if ((x.kind == TableCell::Kind::Empty) != (y.kind == TableCell::Kind::Empty))
            return y.kind == TableCell::Kind::Empty;
        return descending ? cellBefore(y, x) : cellBefore(x, y);
    });
    std::vector<std::vector<TableCell>> sorted;
    sorted.reserve(order.size());
    for (const std::size_t r : order) sorted.push_back(std::move(table.rows[r]));
    table.rows = std::move(sorted);
    return order;
}

std::vector<std::size_t> linkColumns(const ResultTable& table) {
    std::vector<std::size_t> out;
    std::optional<std::size_t> name;
    for (std::size_t c = 0; c < table.header.size(); ++c) {
        if (table.header[c] == "Datei" || table.header[c] == "Baugruppe") out.push_back(c);
        if (table.header[c] == "Name" && !name) name = c;
    }
    if (out.empty() && name) out.push_back(*name);
    return out;
}

std::string tablePageJson(const ResultTable& table, const PageRequest& page,
                          const std::vector<std::size_t>& links,
                          const std::vector<std::optional<std::string>>* previews) {
    std::string out = "{\"header\":[";
    for (std::size_t c = 0; c < table.header.size(); ++c) out += (c ? "," : "") + jsonText(table.header[c]);
    out += "],\"rows\":[";
    const std::size_t first = std::min(page.offset, table.rows.size());
    const std::size_t last = std::min(table.rows.size(), first + page.limit);
    std::string linkRows;
    for (std::size_t r = first; r < last; ++r) {
        const auto& row = table.rows[r];
        out += r > first ? ",[" : "[";
        linkRows += r > first ? ",[" : "[";
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c) {
                out += ',';
                linkRows += ',';
            }
            out += row[c].kind == TableCell::Kind::Empty ? "null" : jsonText(row[c].text);
            const bool link = std::find(links.begin(), links.end(), c) != links.end() &&
                              row[c].kind != TableCell::Kind::Empty;
            linkRows += link ? jsonText(index::modelKey(row[c].text)) : "null";
        }
        out += ']';
        linkRows += ']';
    }
    out += "],\"links\":[" + linkRows + "]";
    if (previews != nullptr) {
        out += ",\"previews\":[";
        for (std::size_t r = first; r < last; ++r) {
            const std::optional<std::string>& key =
                r - first < previews->size() ? (*previews)[r - first] : std::nullopt;
            out += (r > first ? "," : "") + (key ? jsonText(*key) : std::string("null"));
        }
        out += "]";
    }
    out += ",\"total\":" + std::to_string(table.rows.size()) + ",\"offset\":" + std::to_string(first) +
           ",\"limit\":" + std::to_string(page.limit) +
           ",\"sort\":" + (page.sortColumn ? std::to_string(*page.sortColumn) : "null") +
           ",\"desc\":" + (page.descending ? "true" : "false") + "}";
    return out;
}

}  // namespace wurlo::web
