#include "cli/table_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <vector>

#include "base/replace_file.h"
#include "base/spread_work.h"
#include "cli/line_text.h"
#include "cli/run_control.h"
#include "report/csv_table.h"
#include "report/json_string.h"
#include "report/table_csv.h"
#include "report/write_failure.h"
#include "text/path_text.h"
#include "text/visible_text.h"

namespace wurlo::cli {
namespace {

// Characters on screen: UTF-8 continuation bytes take no room.
// The characters a text takes on the terminal, control characters as the
// escapes they are shown as.
std::size_t shownWidth(const std::string& text) {
    auto count = [](const std::string& t) {
        return static_cast<std::size_t>(std::count_if(
            t.begin(), t.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    return hasControlCharacters(text) ? count(visibleText(text)) : count(text);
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

// A table of thousands of rows is written in runs of rows on several
// threads, each run into a text of its own, put together in order after.
constexpr std::size_t kRowsPerRun = 2000;
constexpr std::size_t kMostRuns = 8;

std::size_t runsFor(const ResultTable& table) {
    return std::clamp<std::size_t>(table.rows.size() / kRowsPerRun, 1, kMostRuns);
}

std::size_t runBegin(const ResultTable& table, std::size_t run, std::size_t runs) {
    return table.rows.size() * run / runs;
}

// `start`, then the runs' texts, in order.
std::string joined(std::string start, const std::vector<std::string>& runs) {
    std::size_t size = start.size();
    for (const std::string& r : runs) size += r.size();
    start.reserve(size);
    for (const std::string& r : runs) start += r;
    return start;
}

// `start`, then a line for each row, made by line(row, out).
template <typename Line>
std::string rowsText(const ResultTable& table, std::string start, const Line& line) {
    const std::size_t runs = runsFor(table);
    std::vector<std::string> texts(runs);
    spreadWork(runs, runs, [&](std::size_t run) {
        const std::size_t end = runBegin(table, run + 1, runs);
        for (std::size_t r = runBegin(table, run, runs); r < end; ++r) line(table.rows[r], texts[run]);
    });
    return joined(std::move(start), texts);
}

}  // namespace

std::string tableText(const ResultTable& table) {
    // Measured and written straight from the cells: a table of many rows
    // costs no copy of a cell, only the one text it becomes. Each run
    // measures its cells (their widths kept in the order they are written),
    // then all runs write with the widest of every column.
    const std::size_t columns = table.header.size();
    const std::size_t runs = runsFor(table);
    struct Measured {
        std::vector<std::size_t> widths;
        std::vector<std::size_t> shown;
        std::size_t size = 0;
    };
    std::vector<Measured> measured(runs);
    spreadWork(runs, runs, [&](std::size_t run) {
        Measured& m = measured[run];
        m.widths.assign(columns, 0);
        const std::size_t begin = runBegin(table, run, runs);
        const std::size_t end = runBegin(table, run + 1, runs);
        m.shown.reserve((end - begin) * columns);
        for (std::size_t r = begin; r < end; ++r) {
            const auto& row = table.rows[r];
            for (std::size_t c = 0; c < row.size() && c < columns; ++c) {
                m.shown.push_back(shownWidth(row[c].text));
                m.widths[c] = std::max(m.widths[c], m.shown.back());
                m.size += row[c].text.size();
            }
        }
    });
    std::vector<std::size_t> widths(columns, 0);
    for (std::size_t c = 0; c < columns; ++c) widths[c] = shownWidth(table.header[c]);
    for (const Measured& m : measured)
        for (std::size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], m.widths[c]);
    std::size_t lineWidth = 0;
    for (const std::size_t w : widths) lineWidth += w + 2;

    // A line break or an escape sequence in a value would break the rows or
    // reach the terminal: it is shown as text (text/visible_text.h).
    auto cell = [&](std::string& out, std::size_t c, std::size_t count, const std::string& text,
                    std::size_t width) {
        if (hasControlCharacters(text))
            out += visibleText(text);
        else
            out += text;
        if (c + 1 < count) out.append(widths[c] - width + 2, ' ');
    };
    auto endLine = [](std::string& out) {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += '\n';
    };
    std::string header;
    for (std::size_t c = 0; c < columns; ++c)
        cell(header, c, columns, table.header[c], shownWidth(table.header[c]));
    endLine(header);
    std::vector<std::string> texts(runs);
    spreadWork(runs, runs, [&](std::size_t run) {
        const Measured& m = measured[run];
        std::string& out = texts[run];
        const std::size_t begin = runBegin(table, run, runs);
        const std::size_t end = runBegin(table, run + 1, runs);
        out.reserve(std::max(m.size, lineWidth * (end - begin)));
        std::size_t next = 0;
        for (std::size_t r = begin; r < end; ++r) {
            const auto& row = table.rows[r];
            for (std::size_t c = 0; c < row.size(); ++c) {
                // A cell beyond the header's columns was not measured.
                const std::size_t width = c < columns ? m.shown[next++] : shownWidth(row[c].text);
                cell(out, c, row.size(), row[c].text, width);
            }
            endLine(out);
        }
    });
    return joined(std::move(header), texts);
}

std::string tableJsonLines(const ResultTable& table) {
    // The keys are the same on every line: quoted once.
    std::vector<std::string> keys;
    for (const std::string& h : table.header) keys.push_back(jsonString(h) + ": ");
    return rowsText(table, "", [&](const std::vector<TableCell>& row, std::string& out) {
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
    });
}

std::string tableCsv(const ResultTable& table, CsvCells cells) {
    std::string start(kUtf8ByteOrderMark);
    start += csvRow(table.header, ',', cells);
    return rowsText(table, std::move(start), [cells](const std::vector<TableCell>& row, std::string& out) {
        out += csvTableRow(row, CsvDialect::Standard, cells);
    });
}

bool writeTableTextTo(const std::string& target, const std::string& text) {
    if (target == "-") {
        std::cout << text;
        std::cout.flush();
        return stdoutStatus().ok();
    }
    if (const Status written = replaceFileContents(toFsPath(target), text); !written) {
        std::cerr << "wurlo-cli: " << englishFileNotWritten(lineText(target), written.error()) << '\n';
        return false;
    }
    return true;
}

}  // namespace wurlo::cli
