#include "index/index_query.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <limits>
#include <new>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "base/spread_work.h"
#include "base/system.h"
#include "base/threads.h"
#include "index/model_name.h"
#include "index/readers_on_one_commit.h"
#include "text/name_match.h"
#include "text/path_text.h"
#include "typed/typed_model.h"

namespace wurlo::index {
namespace {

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
    // A parameter bound by the caller, later: its number.
    int slot() { return ++m_count; }
    void bindTo(Statement& st) const {
        for (const auto& [at, value] : m_texts) st.bind(at, value);
        for (const auto& [at, value] : m_numbers) st.bind(at, value);
    }

private:
    int m_count = 0;
    std::vector<std::pair<int, std::string>> m_texts;
    std::vector<std::pair<int, double>> m_numbers;
};

const char* comparisonSign(ValueTest test) {
    switch (test) {
        case ValueTest::Below:
            return " < ";
        case ValueTest::AtMost:
            return " <= ";
        case ValueTest::Above:
            return " > ";
        case ValueTest::AtLeast:
            return " >= ";
        default:
            return " = ";
    }
}

// The ways a parameter row `alias` meets a condition, each a WHERE term
// that one index answers: contains; equal as text; and for a value that
// reads as a number also equal as a number (a row that holds a number is
// compared only as one); a comparison only as a number.
std::vector<std::string> matchTerms(const ValueCondition& c, const std::string& alias,
                                    SqlParameters& parameters) {
    const std::string name = alias + ".name_key = " + parameters.text(foldAsciiCase(c.name));
    if (c.test == ValueTest::Contains)
        return {name + " AND wurlo_contains(" + alias + ".value, " + parameters.text(c.value) + ")"};
    if (c.test != ValueTest::Equal)
        return {name + " AND " + alias + ".number" + comparisonSign(c.test) + parameters.number(*c.number)};
    std::vector<std::string> terms{name + " AND " + alias + ".number IS NULL AND " + alias +
                                   ".value = " + parameters.text(c.value)};
    if (c.number) terms.push_back(name + " AND " + alias + ".number = " + parameters.number(*c.number));
    return terms;
}

// The term a file row `alias` meets a condition on a fact by.
std::string factTerm(const ValueCondition& c, const std::string& alias, SqlParameters& parameters) {
    const std::string column = alias + "." + factColumn(*c.fact);
    if (c.test == ValueTest::Contains)
        return "wurlo_contains(" + column + ", " + parameters.text(c.value) + ")";
    if (c.fact == ModelFact::Material || c.fact == ModelFact::Units)
        return column + " = " + parameters.text(c.value);
    return column + comparisonSign(c.test) + parameters.number(*c.number);
}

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
    uint32_t key;   // in the Interned keys of its Found
    uint32_t name;  // in the spellings of its Found
    TableCell cell;
};

struct FileRow {
    int64_t id;
    std::string path;
    bool assembly;
    int64_t components;
    int64_t match;  // the parameter row that brought it; another one brings it again
    std::size_t firstValue = 0;
    std::size_t endValue = 0;
};

// The files one statement found, each with its values together in
// position order.
struct Found {
    Interned keys;
    Interned spellings;
    std::vector<Value> values;
    std::vector<FileRow> files;
};

bool pathOrder(const FileRow& a, const FileRow& b) {
    return a.path != b.path ? a.path < b.path : a.id < b.id;
}

// One thread's share of the leading condition's rows: the statement with
// the share's range in it, and what binds the range's bounds.
struct Share {
    const std::string* sql;
    std::function<void(Statement&)> bind;
    // With `idAt` set, the statement runs once for each of these leading
    // rows (none for none), the row's id bound at `idAt`.
    std::vector<int64_t> ids;
    int idAt = 0;
};

// Runs the query statement for one share of the leading rows.
Result<Found> findFiles(Database& db, const Share& share, const SqlParameters& parameters) {
    Result<Statement> files = db.prepare(*share.sql);
    if (!files) return files.error();
    parameters.bindTo(*files);
    share.bind(*files);
    Found found;
    std::unordered_map<int64_t, std::size_t> fileOfId;
    int64_t lastId = 0;
    std::size_t lastFile = 0;
    auto addRow = [&](const Statement& row) {
        const int64_t match = row.columnInt(0);
        const int64_t id = row.columnInt(1);
        if (found.files.empty() || id != lastId) {
            const auto [at, added] = fileOfId.try_emplace(id, found.files.size());
            if (added)
                found.files.push_back({id, row.columnText(2), row.columnInt(3) != 0,
                                       static_cast<int64_t>(row.columnDouble(4)), match});
            lastId = id;
            lastFile = at->second;
        }
        if (found.files[lastFile].match != match || row.columnIsNull(7)) return;
        found.values.push_back({lastFile, row.columnInt(5), found.keys.idOf(row.columnView(7)),
                                found.spellings.idOf(row.columnView(6)), valueCell(row, 8, 9)});
    };
    const bool byId = share.idAt != 0;
    const std::size_t runs = byId ? share.ids.size() : 1;
    for (std::size_t run = 0; run < runs; ++run) {
        if (byId) {
            files->reset();  // which clears the bindings too
            parameters.bindTo(*files);
            files->bind(share.idAt, share.ids[run]);
        }
        for (;;) {
            Result<bool> more = files->step();
            if (!more) return more.error();
            if (!*more) break;
            addRow(*files);
        }
    }
    // Each file's values together, in position order: as they mostly come
    // already, so they are only moved when they do not.
    const auto before = [](const Value& a, const Value& b) {
        return a.file != b.file ? a.file < b.file : a.position < b.position;
    };
    if (!std::is_sorted(found.values.begin(), found.values.end(), before))
        std::stable_sort(found.values.begin(), found.values.end(), before);
    for (std::size_t v = 0; v < found.values.size(); ++v) {
        FileRow& file = found.files[found.values[v].file];
        if (file.endValue == 0) file.firstValue = v;
        file.endValue = v + 1;
    }
    // The files in path order (a value keeps its file's place by number, so
    // the rows, which hold their values' range, may move).
    std::sort(found.files.begin(), found.files.end(), pathOrder);
    return found;
}

// The ids of the leading rows in one share, without their files: the
// first step of a "contains" split, whose matches may cluster in one range
// of values.
Result<std::vector<int64_t>> leadingIds(Database& db, const Share& share, const SqlParameters& parameters) {
    Result<Statement> st = db.prepare(*share.sql);
    if (!st) return st.error();
    parameters.bindTo(*st);
    share.bind(*st);
    std::vector<int64_t> ids;
    for (;;) {
        Result<bool> more = st->step();
        if (!more) return more.error();
        if (!*more) break;
        ids.push_back(st->columnInt(0));
    }
    return ids;
}

// How many index entries the leading condition walks, counted up to
// `atMost`: enough to tell a question of a few rows from one of thousands.
// A "contains" walks every value of its name.
Result<int64_t> entriesToWalk(Database& db, const ValueCondition& c, int64_t atMost) {
    const std::string limit = " LIMIT " + std::to_string(atMost) + ")";
    std::vector<std::string> sql;
    if (c.test != ValueTest::Equal && c.test != ValueTest::Contains) {
        sql.push_back("SELECT count(*) FROM (SELECT 1 FROM params WHERE name_key = ?1 AND number" +
                      std::string(comparisonSign(c.test)) + "?3" + limit);
    } else if (c.test == ValueTest::Contains) {
        sql.push_back("SELECT count(*) FROM (SELECT 1 FROM params WHERE name_key = ?1" + limit);
    } else {
        sql.push_back("SELECT count(*) FROM (SELECT 1 FROM params WHERE name_key = ?1 AND value = ?2" +
                      limit);
        if (c.number)
            sql.push_back("SELECT count(*) FROM (SELECT 1 FROM params WHERE name_key = ?1 AND number = ?3" +
                          limit);
    }
    int64_t entries = 0;
    for (const std::string& q : sql) {
        Result<Statement> st = db.prepare(q);
        if (!st) return st.error();
        st->bind(1, foldAsciiCase(c.name));
        if (c.test == ValueTest::Equal) st->bind(2, c.value);
        if (c.number && c.test != ValueTest::Contains) st->bind(3, *c.number);
        Result<bool> row = st->step();
        if (!row) return row.error();
        if (*row) entries += st->columnInt(0);
    }
    return entries;
}

// Values of the name at about `count` places spread over the parameter
// rows, sorted and each once: the bounds of value ranges that hold about as
// many of the name's entries each. A rare name gives few or none.
Result<std::vector<std::string>> sampleValues(Database& db, const std::string& nameKey, int64_t low,
                                              int64_t high, int count) {
    // A short run of rows from each place, in row id order: a file's values
    // lie together, so the name is mostly among the first few.
    Result<Statement> st =
        db.prepare("SELECT value FROM params WHERE id BETWEEN ?1 AND ?1 + 63 AND +name_key = ?2 LIMIT 1");
    if (!st) return st.error();
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i) {
        st->bind(1, low + (high - low) / count * i).bind(2, nameKey);
        Result<bool> row = st->step();
        if (!row) return row.error();
        if (*row) values.push_back(st->columnText(0));
        st->reset();
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// What one reading thread is worth: a question whose leading condition
// walks fewer than twice this many entries stays on one connection, since
// opening connections would cost more than the threads save.
constexpr int64_t kEntriesPerReader = 2000;
// A "contains" costs less per entry: it only compares the value, and few
// entries bring a file.
constexpr int64_t kContainsEntriesPerReader = 8000;
constexpr int kMostReaders = 8;
constexpr int kSamplesPerReader = 16;

// Runs task(i, reader i) for the first `count` readers, each on a thread of
// its own, and returns their results in order, or the first failure.
template <typename T, typename Task>
Result<std::vector<T>> onEachReader(std::vector<Database>& readers, std::size_t count, const Task& task) {
    std::vector<std::optional<Result<T>>> results(count);
    try {
        spreadWork(count, count, [&](std::size_t i) { results[i].emplace(task(i, readers[i])); });
    } catch (const std::bad_alloc&) {
        return Error(ErrorKind::NoMemory, "out of memory while the index was asked");
    }
    std::vector<T> out;
    out.reserve(count);  // a T may be copied, not moved, when a vector grows
    for (std::optional<Result<T>>& result : results) {
        if (!*result) return result->error();
        out.push_back(std::move(**result));
    }
    return out;
}

// The statements of the query: the whole of the leading condition's rows,
// or one range of them (bound at `from` and `to`).
struct QueryStatements {
    std::string whole;
    std::string idsBetween;  // m.id from ?from to ?to
    std::string oneId;       // m.id = ?from
    // Only the ids of the leading rows whose m.value lies from ?from up to,
    // not with, ?to; and from ?from on.
    std::string leadingIdsBetween;
    std::string leadingIdsFrom;
    int from = 0;
    int to = 0;
};

// The query statement on several threads, each on its own connection and
// its own share of the leading condition's rows, all reading one commit:
// for an equality a range of row ids, which narrows the value index's run
// of the value; for a "contains" a range of values, which narrows the
// name's run. Nullopt when the readers could not be opened or lined up on
// one commit, or a "contains" name is too rare to split (the caller then
// asks on one connection).
Result<std::optional<std::vector<Found>>> findFilesOnThreads(VaultIndex& index, int readers,
                                                             const ValueCondition& leading,
                                                             const QueryStatements& sql,
                                                             const SqlParameters& parameters) {
    const std::optional<std::vector<Found>> none;
    // Readers that cannot be had (too many open files, say) leave the
    // question to the one connection, which answers it or says what fails.
    Result<std::vector<Database>> dbs = openReadersOnOneCommit(index.path(), readers, 1000);
    if (!dbs) return none;
    Result<Statement> bounds =
        dbs->front().prepare("SELECT (SELECT min(id) FROM params), (SELECT max(id) FROM params)");
    if (!bounds) return bounds.error();
    Result<bool> row = bounds->step();
    if (!row) return row.error();
    const int64_t low = bounds->columnInt(0);
    const int64_t high = bounds->columnInt(1);

    std::vector<Share> shares;
    if (leading.test == ValueTest::Contains) {
        // First the matching rows' ids, on ranges of values cut where
        // samples of the name's values fall; then their files, the ids
        // dealt out evenly, since the matches may all lie in one range.
        Result<std::vector<std::string>> samples =
            sampleValues(dbs->front(), foldAsciiCase(leading.name), low, high, readers * kSamplesPerReader);
        if (!samples) return samples.error();
        std::vector<std::string> cuts;
        for (int k = 1; k < readers; ++k) {
            const std::size_t at =
                samples->size() * static_cast<std::size_t>(k) / static_cast<std::size_t>(readers);
            if (at > 0 && at < samples->size() && (cuts.empty() || cuts.back() < (*samples)[at]))
                cuts.push_back((*samples)[at]);
        }
        if (cuts.empty()) return none;
        std::vector<Share> ranges;
        for (std::size_t k = 0; k <= cuts.size(); ++k) {
            const std::string* from = k == 0 ? nullptr : &cuts[k - 1];
            const std::string* to = k == cuts.size() ? nullptr : &cuts[k];
            ranges.push_back({to != nullptr ? &sql.leadingIdsBetween : &sql.leadingIdsFrom,
                              [&sql, from, to](Statement& st) {
                                  st.bind(sql.from,
                                          from != nullptr ? std::string_view(*from) : std::string_view(""));
                                  if (to != nullptr) st.bind(sql.to, std::string_view(*to));
                              },
                              {},
                              0});
        }
        Result<std::vector<std::vector<int64_t>>> found = onEachReader<std::vector<int64_t>>(
            *dbs, ranges.size(),
            [&](std::size_t i, Database& db) { return leadingIds(db, ranges[i], parameters); });
        if (!found) return found.error();
        std::vector<int64_t> ids;
        for (const std::vector<int64_t>& part : *found) ids.insert(ids.end(), part.begin(), part.end());
        std::sort(ids.begin(), ids.end());
        for (std::size_t k = 0; k < static_cast<std::size_t>(readers); ++k) {
            Share share{&sql.oneId, [](Statement&) {}, {}, sql.from};
            share.ids.assign(ids.begin() + static_cast<std::ptrdiff_t>(ids.size() * k / readers),
                             ids.begin() + static_cast<std::ptrdiff_t>(ids.size() * (k + 1) / readers));
            shares.push_back(std::move(share));
        }
    } else {
        const int64_t width = (high - low) / readers + 1;
        for (int k = 0; k < readers; ++k) {
            const int64_t first = low + width * k;
            const int64_t last = k + 1 == readers ? high : first + width - 1;
            shares.push_back(
                {&sql.idsBetween,
                 [&sql, first, last](Statement& st) { st.bind(sql.from, first).bind(sql.to, last); },
                 {},
                 0});
        }
    }

    Result<std::vector<Found>> found = onEachReader<Found>(
        *dbs, shares.size(),
        [&](std::size_t i, Database& db) { return findFiles(db, shares[i], parameters); });
    if (!found) return found.error();
    return std::optional<std::vector<Found>>(std::move(*found));
}

}  // namespace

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

namespace {

// The statements of a value query. The first condition leads: its
// parameter rows come from the (name, value) or (name, number) index, and
// each brings its file and that file's values, whose rows lie on the same
// pages. Every further condition is a set of file ids from the same
// indexes, met by all. With columns named, only their values are fetched.
// The statement comes over all of the leading condition's rows and over one
// range of them, so that several threads can take a share each. SQLite
// sorts nothing: each file's few values are put in position order here, and
// the list of files in path order. The components are counted once per
// assembly, not once per value.
QueryStatements valueQueryStatements(const std::vector<ValueCondition>& conditions,
                                     const std::vector<std::string>& columns, SqlParameters& parameters) {
    // The conditions on parameters come first (queryByValues puts them
    // there); those on facts are terms on the file row.
    const auto firstFact = std::find_if(conditions.begin(), conditions.end(),
                                        [](const ValueCondition& c) { return c.fact.has_value(); });
    const auto parameterConditions = static_cast<std::size_t>(firstFact - conditions.begin());
    std::string others;
    for (std::size_t i = 1; i < parameterConditions; ++i) {
        others += others.empty() ? " AND m.file_id IN (" : " INTERSECT ";
        std::string set;
        for (const std::string& term : matchTerms(conditions[i], "q", parameters))
            set +=
                (set.empty() ? "" : " UNION ") + std::string("SELECT q.file_id FROM params q WHERE ") + term;
        others += "SELECT file_id FROM (" + set + ")";
    }
    if (!others.empty()) others += ")";
    std::string facts;
    for (auto c = firstFact; c != conditions.end(); ++c) facts += " AND " + factTerm(*c, "f", parameters);
    std::string wanted;
    for (const std::string& c : columns)
        wanted += (wanted.empty() ? " AND p.name_key IN (" : ", ") + parameters.text(foldAsciiCase(c));
    if (!wanted.empty()) wanted += ")";
    QueryStatements sql;
    sql.from = parameters.slot();
    sql.to = parameters.slot();
    const std::string fileColumns =
        "f.id, f.path, f.kind = 'assembly', CASE WHEN f.kind = 'assembly' THEN "
        "(SELECT total(quantity) FROM components c WHERE c.file_id = f.id) END, "
        "p.position, p.name, p.name_key, p.value, p.number";
    if (parameterConditions == 0) {
        // Only facts: the files lead, each its own match, on one connection.
        sql.whole = "SELECT f.id, " + fileColumns + " FROM files f LEFT JOIN params p ON p.file_id = f.id" +
                    wanted + " WHERE 1" + facts;
        return sql;
    }
    const std::vector<std::string> leading = matchTerms(conditions.front(), "m", parameters);
    auto statement = [&](const std::string& range) {
        std::string text;
        for (const std::string& term : leading) {
            if (!text.empty()) text += " UNION ALL ";
            text += "SELECT m.id, " + fileColumns +
                    " FROM params m JOIN files f ON f.id = m.file_id LEFT JOIN params p ON p.file_id = f.id" +
                    wanted + " WHERE " + term + range + others + facts;
        }
        return text;
    };
    const std::string from = "?" + std::to_string(sql.from);
    const std::string to = "?" + std::to_string(sql.to);
    sql.whole = statement("");
    sql.idsBetween = statement(" AND m.id BETWEEN " + from + " AND " + to);
    sql.oneId = statement(" AND m.id = " + from);
    const std::string leadingIds = "SELECT m.id FROM params m WHERE " + leading.front();
    sql.leadingIdsBetween = leadingIds + " AND m.value >= " + from + " AND m.value < " + to;
    sql.leadingIdsFrom = leadingIds + " AND m.value >= " + from;
    return sql;
}

// How many connections a question is asked on: a question of one condition
// that walks thousands of entries on several threads at once (all of them:
// counting on to tell how many would pay costs more than it could spare, a
// name's 100,000 values take several milliseconds to count, while the
// readers open at once). With further conditions each thread would make
// their sets of files in full: such a question stays on one connection.
Result<int> readersFor(Database& db, const std::vector<ValueCondition>& conditions, int mostThreads) {
    const int most = mostThreads > 0 ? mostThreads : std::min(defaultThreads(), kMostReaders);
    if (most <= 1 || conditions.size() != 1) return 1;
    if (conditions.front().fact) return 1;
    const int64_t perReader =
        conditions.front().test == ValueTest::Contains ? kContainsEntriesPerReader : kEntriesPerReader;
    const int64_t enough = 2 * perReader;
    Result<int64_t> entries = entriesToWalk(db, conditions.front(), enough);
    if (!entries) return entries.error();
    return *entries >= enough ? most : 1;
}

// The files that meet the conditions, in one part per connection asked.
Result<std::vector<Found>> findMatchingFiles(VaultIndex& index, int readers, const ValueCondition& leading,
                                             const QueryStatements& sql, const SqlParameters& parameters) {
    std::vector<Found> parts;
    if (readers > 1) {
        Result<std::optional<std::vector<Found>>> onThreads =
            findFilesOnThreads(index, readers, leading, sql, parameters);
        if (!onThreads) return onThreads.error();
        if (*onThreads) parts = std::move(**onThreads);
    }
    if (parts.empty()) {
        Result<Found> found = findFiles(index.db(), Share{&sql.whole, [](Statement&) {}, {}, 0}, parameters);
        if (!found) return found.error();
        parts.push_back(std::move(*found));
    }
    return parts;
}

// A file of one part.
struct Place {
    uint32_t part;
    uint32_t file;
};

FileRow& fileAt(std::vector<Found>& parts, const Place& at) {
    return parts[at.part].files[at.file];
}

const FileRow& fileAt(const std::vector<Found>& parts, const Place& at) {
    return parts[at.part].files[at.file];
}

// The parts' files in path order, each once: a file two of its values
// bring (in two parts, or twice in one) has the same path both times.
std::vector<Place> filesInPathOrder(const std::vector<Found>& parts) {
    std::vector<Place> order;
    const auto before = [&](const Place& a, const Place& b) {
        return pathOrder(fileAt(parts, a), fileAt(parts, b));
    };
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const auto sortedUpTo = static_cast<std::ptrdiff_t>(order.size());
        for (std::size_t f = 0; f < parts[p].files.size(); ++f)
            order.push_back({static_cast<uint32_t>(p), static_cast<uint32_t>(f)});
        std::inplace_merge(order.begin(), order.begin() + sortedUpTo, order.end(), before);
    }
    order.erase(std::unique(order.begin(), order.end(),
                            [&](const Place& a, const Place& b) {
                                return fileAt(parts, a).id == fileAt(parts, b).id;
                            }),
                order.end());
    return order;
}

// The value columns of the table and which of them each parameter fills:
// the columns asked for, in their order (a name asked for twice fills
// both), or without them every parameter name in order of first appearance.
// Names and keys are numbered anew over all parts.
class ColumnLayout {
public:
    ColumnLayout(const std::vector<Found>& parts, const std::vector<Place>& order,
                 const std::vector<std::string>& columns)
        : m_names(columns), m_keyOf(parts.size()), m_spellingOf(parts.size()) {
        for (std::size_t p = 0; p < parts.size(); ++p) {
            for (const std::string& k : parts[p].keys.texts) m_keyOf[p].push_back(m_keys.idOf(k));
            for (const std::string& n : parts[p].spellings.texts)
                m_spellingOf[p].push_back(m_spellings.idOf(n));
        }
        m_columnsOfKey.resize(m_keys.texts.size());
        if (!columns.empty()) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                // A name no file has leaves its column empty.
                const auto found = m_keys.ids.find(foldAsciiCase(columns[c]));
                if (found != m_keys.ids.end()) m_columnsOfKey[found->second].push_back(c);
            }
            return;
        }
        for (const Place& at : order) {
            const FileRow& file = fileAt(parts, at);
            for (std::size_t v = file.firstValue; v < file.endValue; ++v) {
                const Value& value = parts[at.part].values[v];
                const uint32_t key = m_keyOf[at.part][value.key];
                if (!m_columnsOfKey[key].empty()) continue;
                m_columnsOfKey[key].push_back(m_names.size());
                m_names.push_back(m_spellings.texts[m_spellingOf[at.part][value.name]]);
            }
        }
    }

    [[nodiscard]] const std::vector<std::string>& names() const { return m_names; }

    // The columns a value of part `part` fills, in order.
    [[nodiscard]] const std::vector<std::size_t>& columnsOf(uint32_t part, const Value& value) const {
        return m_columnsOfKey[m_keyOf[part][value.key]];
    }

private:
    std::vector<std::string> m_names;
    Interned m_keys;
    Interned m_spellings;
    std::vector<std::vector<uint32_t>> m_keyOf;       // [part][key in the part] -> key
    std::vector<std::vector<uint32_t>> m_spellingOf;  // [part][name in the part] -> spelling
    std::vector<std::vector<std::size_t>> m_columnsOfKey;
};

// "Datei", the value columns, "Bauteile": one row per file, made on as many
// threads as the parts were found on, each a run of them. The first value
// of a name counts.
Result<ResultTable> valueTable(const std::string& root, std::vector<Found>& parts,
                               const std::vector<Place>& order, const ColumnLayout& layout) {
    const std::vector<std::string>& names = layout.names();
    ResultTable table;
    table.header.reserve(names.size() + 2);
    table.header.push_back("Datei");
    for (const std::string& n : names) table.header.push_back(n);
    table.header.push_back("Bauteile");
    table.rows.resize(order.size());
    auto makeRow = [&](std::size_t r) {
        const Place& at = order[r];
        FileRow& file = fileAt(parts, at);
        std::vector<TableCell>& cells = table.rows[r];
        cells.resize(names.size() + 2);
        cells.front() = TableCell::ofText(fullPath(root, std::move(file.path)));
        for (std::size_t v = file.firstValue; v < file.endValue; ++v) {
            Value& value = parts[at.part].values[v];
            const std::vector<std::size_t>& columns = layout.columnsOf(at.part, value);
            for (std::size_t k = 0; k < columns.size(); ++k) {
                TableCell& cell = cells[columns[k] + 1];
                if (cell.kind != TableCell::Kind::Empty) continue;
                cell = k + 1 == columns.size() ? std::move(value.cell) : value.cell;
            }
        }
        if (file.assembly)
            cells.back() =
                TableCell::ofNumber(static_cast<double>(file.components), std::to_string(file.components));
    };
    const std::size_t runs = parts.size();
    try {
        spreadWork(runs, runs, [&](std::size_t run) {
            for (std::size_t r = order.size() * run / runs; r < order.size() * (run + 1) / runs; ++r)
                makeRow(r);
        });
    } catch (const std::bad_alloc&) {
        return Error(ErrorKind::NoMemory, "out of memory while the table of files was made");
    }
    return table;
}

// The facts' cells: in the columns that name a fact, or without columns
// in one column per fact the conditions name, before "Bauteile". A fact
// the file lacks leaves its cell empty.
Status addFactColumns(VaultIndex& index, ResultTable& table, const std::vector<int64_t>& fileIds,
                      const std::vector<ValueCondition>& conditions,
                      const std::vector<std::string>& columns) {
    std::vector<std::pair<std::size_t, ModelFact>> factCells;  // table column, fact
    if (!columns.empty()) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (const std::optional<ModelFact> fact = factNamed(columns[c]))
                factCells.emplace_back(c + 1, *fact);
    } else {
        for (const ValueCondition& c : conditions) {
            if (!c.fact) continue;
            const bool named = std::any_of(factCells.begin(), factCells.end(),
                                           [&](const auto& cell) { return cell.second == *c.fact; });
            if (named) continue;
            const std::size_t at = table.header.size() - 1;
            table.header.insert(table.header.begin() + static_cast<std::ptrdiff_t>(at),
                                foldAsciiCase(c.name));
            for (std::vector<TableCell>& row : table.rows)
                row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), TableCell::empty());
            factCells.emplace_back(at, *c.fact);
        }
    }
    if (factCells.empty()) return {};
    std::string sql = "SELECT ";
    for (std::size_t k = 0; k < factCells.size(); ++k)
        sql += std::string(k == 0 ? "" : ", ") + factColumn(factCells[k].second);
    Result<Statement> st = index.db().prepare(sql + " FROM files WHERE id = ?1");
    if (!st) return st.error();
    for (std::size_t r = 0; r < fileIds.size(); ++r) {
        st->bind(1, fileIds[r]);
        Result<bool> row = st->step();
        if (!row) return row.error();
        for (std::size_t k = 0; *row && k < factCells.size(); ++k) {
            const int column = static_cast<int>(k);
            if (st->columnIsNull(column)) continue;
            const ModelFact fact = factCells[k].second;
            const bool text = fact == ModelFact::Material || fact == ModelFact::Units;
            table.rows[r][factCells[k].first] =
                text ? TableCell::ofText(st->columnText(column))
                     : TableCell::ofNumber(st->columnDouble(column),
                                           typed::shortestDecimal(st->columnDouble(column)));
        }
        st->reset();
    }
    return {};
}

}  // namespace

Result<ResultTable> queryByValues(VaultIndex& index, const std::vector<ValueCondition>& asked,
                                  const std::vector<std::string>& columns, int mostThreads) {
    ReadSnapshot snapshot(index.db());
    if (asked.empty()) return Error(ErrorKind::Refused, "a query needs at least one NAME=VALUE or NAME~TEXT");
    std::vector<ValueCondition> conditions = asked;
    std::stable_partition(conditions.begin(), conditions.end(),
                          [](const ValueCondition& c) { return !c.fact.has_value(); });
    Result<std::string> root = rootOf(index);
    if (!root) return root.error();
    SqlParameters parameters;
    const QueryStatements sql = valueQueryStatements(conditions, columns, parameters);
    Result<int> readers = readersFor(index.db(), conditions, mostThreads);
    if (!readers) return readers.error();
    Result<std::vector<Found>> parts =
        findMatchingFiles(index, *readers, conditions.front(), sql, parameters);
    if (!parts) return parts.error();
    const std::vector<Place> order = filesInPathOrder(*parts);
    const ColumnLayout layout(*parts, order, columns);
    std::vector<int64_t> fileIds;
    fileIds.reserve(order.size());
    for (const Place& at : order) fileIds.push_back(fileAt(*parts, at).id);
    Result<ResultTable> table = valueTable(*root, *parts, order, layout);
    if (!table) return table;
    if (Status s = addFactColumns(index, *table, fileIds, asked, columns); !s) return s.error();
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

namespace {

// Reads exactly `digits` decimal digits at `at`, moving past them.
std::optional<int> fixedDigits(std::string_view text, std::size_t& at, std::size_t digits) {
    if (text.size() - at < digits) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    at += digits;
    return value;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

struct CalendarMoment {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool utc = false;
};

// "YYYY-MM-DD", then optionally "THH:MM" (or a space for the T) and ":SS",
// then optionally "Z"; every field in its range, the day one of its month.
std::optional<CalendarMoment> readCalendarMoment(std::string_view text) {
    CalendarMoment m;
    if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) {
        m.utc = true;
        text.remove_suffix(1);
    }
    std::size_t at = 0;
    const auto sign = [&](char c) {
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    };
    const std::optional<int> year = fixedDigits(text, at, 4);
    if (!year || !sign('-')) return std::nullopt;
    const std::optional<int> month = fixedDigits(text, at, 2);
    if (!month || !sign('-')) return std::nullopt;
    const std::optional<int> day = fixedDigits(text, at, 2);
    if (!day) return std::nullopt;
    m.year = *year;
    m.month = *month;
    m.day = *day;
    if (at < text.size()) {
        if (!sign('T') && !sign('t') && !sign(' ')) return std::nullopt;
        const std::optional<int> hour = fixedDigits(text, at, 2);
        if (!hour || !sign(':')) return std::nullopt;
        const std::optional<int> minute = fixedDigits(text, at, 2);
        if (!minute) return std::nullopt;
        m.hour = *hour;
        m.minute = *minute;
        if (at < text.size()) {
            if (!sign(':')) return std::nullopt;
            const std::optional<int> second = fixedDigits(text, at, 2);
            if (!second) return std::nullopt;
            m.second = *second;
        }
    }
    if (at != text.size()) return std::nullopt;
    // A leap second (60) is taken as the next moment.
    if (m.year < 1 || m.month < 1 || m.month > 12 || m.day < 1 || m.day > daysInMonth(m.year, m.month) ||
        m.hour > 23 || m.minute > 59 || m.second > 60)
        return std::nullopt;
    return m;
}

// Seconds as the nanoseconds the index stores, held at the ends of their
// range instead of wrapping.
int64_t nanosecondsHeld(int64_t seconds) {
    constexpr int64_t kNs = 1'000'000'000;
    if (seconds > std::numeric_limits<int64_t>::max() / kNs) return std::numeric_limits<int64_t>::max();
    if (seconds < std::numeric_limits<int64_t>::min() / kNs) return std::numeric_limits<int64_t>::min();
    return seconds * kNs;
}

}  // namespace

std::optional<int64_t> parseMoment(const std::string& text) {
    const std::optional<CalendarMoment> m = readCalendarMoment(text);
    if (!m) return std::nullopt;
    if (m->utc)
        return nanosecondsHeld(daysFromCivil(m->year, m->month, m->day) * 86400 + m->hour * 3600 +
                               m->minute * 60 + m->second);
    std::tm local{};
    local.tm_year = m->year - 1900;
    local.tm_mon = m->month - 1;
    local.tm_mday = m->day;
    local.tm_hour = m->hour;
    local.tm_min = m->minute;
    local.tm_sec = m->second;
    local.tm_isdst = -1;
    const std::optional<int64_t> seconds = secondsOfLocalCalendarTime(local);
    if (!seconds) return std::nullopt;
    return nanosecondsHeld(*seconds);
}

}  // namespace wurlo::index
