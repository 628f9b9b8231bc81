#include "cli/table_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "report/csv_table.h"
#include "report/json_string.h"

namespace wurlo::cli {
namespace {

// Characters on screen: UTF-8 continuation bytes take no room.
std::size_t shownWidth(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool isJsonNumber(const std::string& text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    // JSON has no leading "+", no leading zeros before digits, no bare ".5".
    const char first = text[0] == '-' ? (text.size() > 1 ? text[1] : '\0') : text[0];
    if (first < '0' || first > '9') return false;
    const std::size_t digitsAt = text[0] == '-' ? 1 : 0;
    if (text[digitsAt] == '0' && text.size() > digitsAt + 1 && text[digitsAt + 1] >= '0' &&
        text[digitsAt + 1] <= '9')
        return false;
    const std::size_t dot = text.find('.');
    return dot == std::string::npos ||
           (dot + 1 < text.size() && text[dot + 1] >= '0' && text[dot + 1] <= '9');
}

}  // namespace

std::string tableText(const ResultTable& table) {
    // Measured and written straight from the cells: a table of many rows
    // costs no copy of a cell, only the one text it becomes.
    std::vector<std::size_t> widths(table.header.size(), 0);
    std::vector<std::size_t> shown;  // each cell's width, in the order they are written
    std::size_t size = 0;
    auto measure = [&](std::size_t c, const std::string& text) {
        shown.push_back(shownWidth(text));
        widths[c] = std::max(widths[c], shown.back());
        size += text.size();
    };
    shown.reserve((table.rows.size() + 1) * table.header.size());
    for (std::size_t c = 0; c < table.header.size(); ++c) measure(c, table.header[c]);
    for (const auto& row : table.rows)
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) measure(c, row[c].text);
    std::size_t lineWidth = 0;
    for (const std::size_t w : widths) lineWidth += w + 2;
    std::string out;
    out.reserve(std::max(size, lineWidth * (table.rows.size() + 1)));
    std::size_t next = 0;
    // A line break in a value would break the rows: it is shown as a blank.
    auto cell = [&](std::size_t c, std::size_t count, const std::string& text) {
        const std::size_t at = out.size();
        out += text;
        std::replace_if(
            out.begin() + static_cast<std::ptrdiff_t>(at), out.end(),
            [](char ch) { return ch == '\n' || ch == '\r' || ch == '\t'; }, ' ');
        const std::size_t width = next < shown.size() ? shown[next] : shownWidth(text);
        ++next;
        if (c + 1 < count) out.append(widths[c] - width + 2, ' ');
    };
    auto endLine = [&] {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += '\n';
    };
    for (std::size_t c = 0; c < table.header.size(); ++c) cell(c, table.header.size(), table.header[c]);
    endLine();
    for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) cell(c, row.size(), row[c].text);
        endLine();
    }
    return out;
}

std::string tableJsonLines(const ResultTable& table) {
    // The keys are the same on every line: quoted once.
    std::vector<std::string> keys;
    for (const std::string& h : table.header) keys.push_back(jsonString(h) + ": ");
    std::string out;
    for (const auto& row : table.rows) {
        out += '{';
        for (std::size_t c = 0; c < row.size() && c < table.header.size(); ++c) {
            if (c > 0) out += ", ";
            out += keys[c];
            const TableCell& cell = row[c];
            if (cell.kind == TableCell::Kind::Empty)
                out += "null";
            else if (cell.kind == TableCell::Kind::Number && isJsonNumber(cell.text))
                out += cell.text;
            else
                out += jsonString(cell.text);
        }
        out += "}\n";
    }
    return out;
}

std::string tableCsv(const ResultTable& table) {
    std::string out(kUtf8ByteOrderMark);
    out += csvRow(table.header);
    for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += ',';
            out += csvField(row[c].text);
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace wurlo::cli
