#include "index/index_query.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "engine/path_text.h"
#include "finder/name_match.h"
#include "index/model_name.h"

namespace wurlo::index {
namespace {

std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The path a person can open: the index's folder and the file's relative
// path, with the platform's separator.
std::string fullPath(const std::string& root, std::string relative) {
    for (char& c : relative)
        if (c == '/') c = kNativeSeparator;
    if (!root.empty() && isFolderSeparator(root.back())) return root + relative;
    return root + kNativeSeparator + relative;
}

Result<std::string> rootOf(VaultIndex& index) {
    return metaValue(index.db(), "root");
}

TableCell valueCell(const Statement& st, int valueColumn, int numberColumn) {
    if (!st.columnIsNull(numberColumn))
        return TableCell::ofNumber(st.columnDouble(numberColumn), st.columnText(valueColumn));
    return TableCell::ofText(st.columnText(valueColumn));
}

TableCell optionalText(const Statement& st, int column) {
    return st.columnIsNull(column) ? TableCell::empty() : TableCell::ofText(st.columnText(column));
}

// Days since 1970-01-01 of a date of the Gregorian calendar.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The date of a day counted from 1970-01-01 (the inverse of daysFromCivil),
// without the C library's time zone functions.
void civilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

std::string utcText(int64_t ns) {
    int64_t seconds = ns / 1'000'000'000;
    if (ns % 1'000'000'000 < 0) --seconds;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int64_t y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return text;
}

// The numbered parameters of one statement, bound once it is prepared.
class SqlParameters {
public:
    std::string text(std::string value) {
        m_texts.emplace_back(++m_count, std::move(value));
        return "?" + std::to_string(m_count);
    }
    std::string number(double value) {
        m_numbers.emplace_back(++m_count, value);
        return "?" + std::to_string(m_count);
    }
    void bindTo(Statement& st) const {
        for (const auto& [at, value] : m_texts) st.bind(at, value);
        for (const auto& [at, value] : m_numbers) st.bind(at, value);
    }

private:
    int m_count = 0;
    std::vector<std::pair<int, std::string>> m_texts;
    std::vector<std::pair<int, double>> m_numbers;
};

// The ways a parameter row `alias` meets a condition, each a WHERE term
// that one index answers: contains; equal as text; and for a value that
// reads as a number also equal as a number (a row that holds a number is
// compared only as one).
std::vector<std::string> matchTerms(const ValueCondition& c, const std::string& alias,
                                    SqlParameters& parameters) {
    const std::string name = alias + ".name_key = " + parameters.text(foldAsciiCase(c.name));
    if (c.contains)
        return {name + " AND wurlo_contains(" + alias + ".value, " + parameters.text(c.value) + ")"};
    std::vector<std::string> terms{name + " AND " + alias + ".number IS NULL AND " + alias +
                                   ".value = " + parameters.text(c.value)};
    if (const std::optional<double> number = parseNumber(c.value))
        terms.push_back(name + " AND " + alias + ".number = " + parameters.number(*number));
    return terms;
}

}  // namespace

std::optional<ValueCondition> parseValueCondition(const std::string& text) {
    const std::size_t at = text.find_first_of("=~");
    if (at == std::string::npos || at == 0) return std::nullopt;
    return ValueCondition{text.substr(0, at), text[at] == '~', text.substr(at + 1)};
}

Result<ResultTable> queryByValues(VaultIndex& index, const std::vector<ValueCondition>& conditions,
                                  const std::vector<std::string>& columns) {
    ReadSnapshot snapshot(index.db());
    if (conditions.empty())
        return Error(ErrorKind::Refused, "a query needs at least one NAME=VALUE or NAME~TEXT");
    Result<std::string> root = rootOf(index);
    if (!root) return root.error();

    // The first condition leads: its parameter rows come from the (name,
    // value) or (name, number) index, and each brings its file and that
    // file's values, whose rows lie on the same pages. Every further
    // condition is a set of file ids from the same indexes, met by all.
    SqlParameters parameters;
    std::string others;
    for (std::size_t i = 1; i < conditions.size(); ++i) {
        others += others.empty() ? " AND m.file_id IN (" : " INTERSECT ";
        std::string set;
        for (const std::string& term : matchTerms(conditions[i], "q", parameters))
            set +=
                (set.empty() ? "" : " UNION ") + std::string("SELECT q.file_id FROM params q WHERE ") + term;
        others += "SELECT file_id FROM (" + set + ")";
    }
    if (!others.empty()) others += ")";
    // With columns named, only their values are fetched.
    std::string wanted;
    for (const std::string& c : columns)
        wanted += (wanted.empty() ? " AND p.name_key IN (" : ", ") + parameters.text(foldAsciiCase(c));
    if (!wanted.empty()) wanted += ")";
    // SQLite sorts nothing: each file's few values are put in position
    // order here, and the list of files in path order. The components are
    // counted once per assembly, not once per value.
    std::string sql;
    for (const std::string& term : matchTerms(conditions.front(), "m", parameters)) {
        if (!sql.empty()) sql += " UNION ALL ";
        sql +=
            "SELECT m.id, f.id, f.path, f.kind = 'assembly', CASE WHEN f.kind = 'assembly' THEN "
            "(SELECT total(quantity) FROM components c WHERE c.file_id = f.id) END, "
            "p.position, p.name, p.name_key, p.value, p.number FROM params m JOIN files f ON f.id = "
            "m.file_id "
            "LEFT JOIN params p ON p.file_id = f.id" +
            wanted + " WHERE " + term + others;
    }
    Result<Statement> files = index.db().prepare(sql);
    if (!files) return files.error();
    parameters.bindTo(*files);

    // Names and their folded keys are kept once each and referred to by
    // number, so that a value costs no more than its cell.
    struct Interned {
        std::deque<std::string> texts;
        std::unordered_map<std::string_view, uint32_t> ids;
        uint32_t idOf(std::string_view text) {
            const auto found = ids.find(text);
            if (found != ids.end()) return found->second;
            const auto id = static_cast<uint32_t>(texts.size());
            ids.emplace(texts.emplace_back(text), id);
            return id;
        }
    };
    struct Value {
        std::size_t file;
        int64_t position;
        uint32_t key;
        uint32_t name;
        TableCell cell;
    };
    struct FileRow {
        std::string path;
        bool assembly;
        int64_t components;
        int64_t match;  // the parameter row that brought it; another one brings it again
        std::size_t firstValue = 0;
        std::size_t endValue = 0;
    };
    Interned keys;
    Interned spellings;
    std::vector<Value> values;
    std::vector<FileRow> fileRows;
    std::unordered_map<int64_t, std::size_t> fileOfId;
    int64_t lastId = 0;
    std::size_t lastFile = 0;
    for (;;) {
        Result<bool> more = files->step();
        if (!more) return more.error();
        if (!*more) break;
        const int64_t match = files->columnInt(0);
        const int64_t id = files->columnInt(1);
        if (fileRows.empty() || id != lastId) {
            const auto [at, added] = fileOfId.try_emplace(id, fileRows.size());
            if (added)
                fileRows.push_back({files->columnText(2), files->columnInt(3) != 0,
                                    static_cast<int64_t>(files->columnDouble(4)), match});
            lastId = id;
            lastFile = at->second;
        }
        if (fileRows[lastFile].match != match || files->columnIsNull(7)) continue;
        values.push_back({lastFile, files->columnInt(5), keys.idOf(files->columnView(7)),
                          spellings.idOf(files->columnView(6)), valueCell(*files, 8, 9)});
    }
    // Each file's values together, in position order: as they mostly come
    // already, so they are only moved when they do not.
    const auto before = [](const Value& a, const Value& b) {
        return a.file != b.file ? a.file < b.file : a.position < b.position;
    };
    if (!std::is_sorted(values.begin(), values.end(), before))
        std::stable_sort(values.begin(), values.end(), before);
    for (std::size_t v = 0; v < values.size(); ++v) {
        FileRow& file = fileRows[values[v].file];
        if (file.endValue == 0) file.firstValue = v;
        file.endValue = v + 1;
    }
    std::vector<std::size_t> order(fileRows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return fileRows[a].path < fileRows[b].path; });

    // Each key leads to the first column it fills and each column to the
    // next one of the same key, for a name asked for twice.
    constexpr int kNone = -1;
    std::vector<std::string> names = columns;
    std::vector<int> firstColumnOfKey(keys.texts.size(), kNone);
    std::vector<int> nextColumnOfKey;
    auto addColumn = [&](uint32_t key) {
        const int column = static_cast<int>(nextColumnOfKey.size());
        nextColumnOfKey.push_back(kNone);
        int* link = &firstColumnOfKey[key];
        while (*link != kNone) link = &nextColumnOfKey[static_cast<std::size_t>(*link)];
        *link = column;
    };
    if (!columns.empty()) {
        for (const std::string& c : columns) {
            const auto found = keys.ids.find(foldAsciiCase(c));
            if (found != keys.ids.end()) {
                addColumn(found->second);
            } else {
                nextColumnOfKey.push_back(kNone);  // no file has it: the column stays empty
            }
        }
    } else {
        for (const std::size_t f : order)
            for (std::size_t v = fileRows[f].firstValue; v < fileRows[f].endValue; ++v)
                if (firstColumnOfKey[values[v].key] == kNone) {
                    names.push_back(spellings.texts[values[v].name]);
                    addColumn(values[v].key);
                }
    }

    ResultTable table;
    table.header.reserve(names.size() + 2);
    table.header.push_back("Datei");
    for (const std::string& n : names) table.header.push_back(n);
    table.header.push_back("Bauteile");
    table.rows.reserve(order.size());
    for (const std::size_t f : order) {
        FileRow& file = fileRows[f];
        std::vector<TableCell> cells(names.size() + 2);
        cells.front() = TableCell::ofText(fullPath(*root, std::move(file.path)));
        for (std::size_t v = file.firstValue; v < file.endValue; ++v) {
            Value& value = values[v];
            for (int c = firstColumnOfKey[value.key]; c != kNone;
                 c = nextColumnOfKey[static_cast<std::size_t>(c)]) {
                TableCell& cell = cells[static_cast<std::size_t>(c) + 1];
                if (cell.kind != TableCell::Kind::Empty) continue;  // the first of a name counts
                cell = nextColumnOfKey[static_cast<std::size_t>(c)] == kNone ? std::move(value.cell)
                                                                             : value.cell;
            }
        }
        if (file.assembly)
            cells.back() =
                TableCell::ofNumber(static_cast<double>(file.components), std::to_string(file.components));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

Result<ResultTable> searchValues(VaultIndex& index, const std::string& text) {
    ReadSnapshot snapshot(index.db());
    // Every word as a quoted prefix, so that no character of the text is
    // read as search syntax.
    std::istringstream words(text);
    std::string word;
    std::string match;
    while (words >> word) {
        std::string quoted = "\"";
        for (char c : word) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        if (!match.empty()) match += ' ';
        match += quoted + "\"*";
    }
    if (match.empty()) return Error(ErrorKind::Refused, "nothing to search for");
    Result<std::string> root = rootOf(index);
    if (!root) return root.error();
    Result<Statement> st = index.db().prepare(
        "SELECT f.path, p.name, p.value, p.number FROM params_fts JOIN params p ON p.id = params_fts.rowid "
        "JOIN files f ON f.id = p.file_id WHERE params_fts MATCH ?1 ORDER BY f.path, p.position");
    if (!st) return st.error();
    st->bind(1, match);
    ResultTable table;
    table.header = {"Datei", "Parameter", "Wert"};
    for (;;) {
        Result<bool> more = st->step();
        if (!more) return more.error();
        if (!*more) break;
        table.rows.push_back({TableCell::ofText(fullPath(*root, st->columnText(0))),
                              TableCell::ofText(st->columnText(1)), valueCell(*st, 2, 3)});
    }
    return table;
}

Result<ResultTable> whereUsed(VaultIndex& index, const std::string& model) {
    ReadSnapshot snapshot(index.db());
    const std::string key = modelKey(model);
    if (key.empty()) return Error(ErrorKind::Refused, "no model name given");
    Result<std::string> root = rootOf(index);
    if (!root) return root.error();
    Result<Statement> st = index.db().prepare(
        "SELECT f.path, f.model_key, c.name, c.quantity FROM components c JOIN files f ON f.id = c.file_id "
        "WHERE c.name_key = ?1 ORDER BY f.path, c.position");
    if (!st) return st.error();

    ResultTable table;
    table.header = {"Ebene", "Baugruppe", "Bauteil", "Menge"};
    // Level by level, each model once, so that a loop of assemblies that
    // hold each other ends.
    std::set<std::string> visited{key};
    std::vector<std::string> level{key};
    for (int depth = 1; !level.empty(); ++depth) {
        std::set<std::string> next;
        std::vector<std::vector<TableCell>> rows;
        for (const std::string& k : level) {
            st->bind(1, k);
            for (;;) {
                Result<bool> more = st->step();
                if (!more) {
                    st->reset();
                    return more.error();
                }
                if (!*more) break;
                const int64_t quantity = st->columnInt(3);
                rows.push_back(
                    {TableCell::ofNumber(depth, std::to_string(depth)),
                     TableCell::ofText(fullPath(*root, st->columnText(0))),
                     TableCell::ofText(st->columnText(2)),
                     TableCell::ofNumber(static_cast<double>(quantity), std::to_string(quantity))});
                const std::string parent = st->columnText(1);
                if (visited.insert(parent).second) next.insert(parent);
            }
            st->reset();
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::tie(a[1].text, a[2].text) < std::tie(b[1].text, b[2].text);
        });
        for (auto& r : rows) table.rows.push_back(std::move(r));
        level.assign(next.begin(), next.end());
    }
    return table;
}

Result<ResultTable> changes(VaultIndex& index, std::optional<int64_t> sinceNs) {
    ReadSnapshot snapshot(index.db());
    Result<std::string> root = rootOf(index);
    if (!root) return root.error();
    const std::string where = sinceNs ? "c.at_ns >= ?1" : "c.scan_id = (SELECT max(id) FROM scans)";
    Result<Statement> st = index.db().prepare(
        "SELECT c.at_ns, c.change, c.path, v.name, v.old_value, v.new_value FROM changes c "
        "LEFT JOIN value_changes v ON v.change_id = c.id WHERE " +
        where +
        (sinceNs ? " ORDER BY c.at_ns, c.path, c.id, v.position" : " ORDER BY c.path, c.id, v.position"));
    if (!st) return st.error();
    if (sinceNs) st->bind(1, *sinceNs);
    ResultTable table;
    table.header = {"Zeit", "Änderung", "Datei", "Parameter", "Alt", "Neu"};
    // A scan's rows share its moment: written as text once.
    std::optional<int64_t> lastAt;
    std::string lastAtText;
    for (;;) {
        Result<bool> more = st->step();
        if (!more) return more.error();
        if (!*more) break;
        const int64_t at = st->columnInt(0);
        if (at != lastAt) {
            lastAt = at;
            lastAtText = utcText(at);
        }
        table.rows.push_back({TableCell::ofText(lastAtText), TableCell::ofText(st->columnText(1)),
                              TableCell::ofText(fullPath(*root, st->columnText(2))), optionalText(*st, 3),
                              optionalText(*st, 4), optionalText(*st, 5)});
    }
    return table;
}

std::optional<int64_t> parseMoment(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::string rest = text;
    bool utc = false;
    if (!rest.empty() && (rest.back() == 'Z' || rest.back() == 'z')) {
        utc = true;
        rest.pop_back();
    }
    char sep = 0;
    int used = 0;
    const int fields = std::sscanf(rest.c_str(), "%4d-%2d-%2d%n%c%2d:%2d%n:%2d%n", &year, &month, &day, &used,
                                   &sep, &hour, &minute, &used, &second, &used);
    const bool dateOnly = fields == 3;
    const bool withTime = (fields == 6 || fields == 7) && (sep == 'T' || sep == 't' || sep == ' ');
    if ((!dateOnly && !withTime) || used != static_cast<int>(rest.size())) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    if (utc) {
        const int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
        return seconds * 1'000'000'000;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(seconds) * 1'000'000'000;
}

}  // namespace wurlo::index
