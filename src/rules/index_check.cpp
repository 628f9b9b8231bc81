#include "rules/index_check.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "base/spread_work.h"
#include "base/threads.h"
#include "bom/component_file.h"
#include "index/readers_on_one_commit.h"
#include "rules/index_facts.h"
#include "rules/rule_check.h"
#include "rules/rule_checker.h"
#include "text/name_match.h"
#include "text/path_text.h"

namespace wurlo::rules {
namespace {

// Below this many files one connection answers sooner than several.
constexpr int64_t kFilesPerReader = 4000;
// The rules run for every file, so that a check, unlike a question of the
// index, has work for every core; the cap keeps the connections few on a
// large machine.
constexpr int kMostReaders = 32;
// The files are dealt out in this many ranges per reader, each reader
// taking the next range when done with one, so that a reader slowed down
// by a busy machine or a range of large files holds up no one for long.
constexpr int kRangesPerReader = 4;

// The model files of the index by name and kind, and what each assembly
// model holds, for the bill rule: a bill is followed through the index
// alone.
class IndexedBills {
public:
    Status load(index::Database& db) {
        Result<index::Statement> files = db.prepare("SELECT model_key, kind FROM files WHERE read_ok");
        if (!files) return files.error();
        for (;;) {
            Result<bool> row = files->step();
            if (!row) return row.error();
            if (!*row) break;
            m_models.insert(files->columnText(1) + ' ' + files->columnText(0));
        }
        Result<index::Statement> held = db.prepare(
            "SELECT f.model_key, c.name, c.kind FROM components c JOIN files f ON f.id = c.file_id "
            "ORDER BY f.path, c.position");
        if (!held) return held.error();
        for (;;) {
            Result<bool> row = held->step();
            if (!row) return row.error();
            if (!*row) break;
            std::vector<Held>& list = m_components[held->columnText(0)];
            list.push_back({held->columnText(1), held->columnText(2)});
        }
        return {};
    }

    // The problems of a bill whose top holds `components` (name, kind).
    [[nodiscard]] std::vector<std::string> problemsOf(
        const std::vector<std::pair<std::string, std::string>>& top) {
        m_walked.clear();
        std::vector<std::string> problems;
        std::unordered_set<std::string> onPath;
        for (const auto& [name, kind] : top) walk(name, kind, onPath, problems);
        return problems;
    }

private:
    struct Held {
        std::string name;
        std::string kind;
    };

    void walk(const std::string& name, const std::string& kind, std::unordered_set<std::string>& onPath,
              std::vector<std::string>& problems) {
        const std::string key = foldAsciiCase(bom::splitComponentName(name).fileBase());
        const bool part = m_models.count("part " + key) > 0;
        const bool assembly = m_models.count("assembly " + key) > 0;
        const bool asAssembly = kind == "assembly" || (kind != "part" && !part && assembly);
        if (!(kind == "part" ? part : kind == "assembly" ? assembly : part || assembly)) {
            problems.push_back(name + ": not found");
            return;
        }
        if (!asAssembly) return;
        if (onPath.count(key)) {
            problems.push_back(name + ": cycle");
            return;
        }
        // Each sub-assembly is followed once per bill, however often it is used.
        if (!m_walked.insert(key).second) return;
        onPath.insert(key);
        const auto found = m_components.find(key);
        if (found != m_components.end())
            for (const Held& h : found->second) walk(h.name, h.kind, onPath, problems);
        onPath.erase(key);
    }

    std::unordered_set<std::string> m_models;  // "KIND key"
    std::unordered_map<std::string, std::vector<Held>> m_components;
    std::unordered_set<std::string> m_walked;  // within one bill
};

// A file of a range that goes into the report: one with findings, or
// every file when the report lists them all.
struct Entry {
    std::size_t pathAt;  // the index's path, which sorts as the full one, in RangeFindings::paths
    std::size_t pathSize;
    std::size_t firstFinding;
    std::size_t findingCount;
};

// One range of the files: its entries in path order and their findings in
// the order the files were checked. The entries' paths lie one after the
// other in one string, so that they are compared and freed in one piece.
struct RangeFindings {
    std::string paths;
    std::vector<Entry> entries;
    std::vector<Finding> findings;
    std::size_t files = 0;

    [[nodiscard]] std::string_view pathOf(const Entry& e) const {
        return std::string_view(paths).substr(e.pathAt, e.pathSize);
    }
};

// A statement read one row ahead, so that rows of several tables in file
// id order can be merged.
struct Cursor {
    std::optional<index::Statement> st;
    bool has = false;
    Status advance() {
        if (!st) return {};
        Result<bool> row = st->step();
        if (!row) return row.error();
        has = *row;
        return {};
    }
    [[nodiscard]] bool at(int64_t fileId) const { return has && st->columnInt(0) == fileId; }
    // Binds the range anew and reads its first row.
    Status start(int64_t first, int64_t last) {
        if (!st) return {};
        st->reset();
        st->bind(1, first).bind(2, last);
        return advance();
    }
};

struct Context {
    const RuleSet* rules;
    std::string root;
    std::string paramsSql;
    std::string componentsSql;
    std::string filesSql;
    // The rules' keys in byte order, each with its index in RuleSet::keys.
    std::vector<std::pair<std::string, std::size_t>> sortedKeys;
    IndexedBills* bills;  // null when no rule looks at the bill
    bool everyFile;       // the report lists every file, not only those with findings
    bool facts;           // a rule looks at the facts beyond parameters
};

// The index of a parameter's key among the rules' keys, or npos.
std::size_t keyIndexOf(const Context& c, std::string_view key) {
    const auto at = std::lower_bound(c.sortedKeys.begin(), c.sortedKeys.end(), key,
                                     [](const auto& entry, std::string_view k) { return entry.first < k; });
    if (at == c.sortedKeys.end() || at->first != key) return std::string::npos;
    return at->second;
}

// One connection's statements, prepared once and bound for each range in
// turn, and the checker that keeps what it found from range to range.
class RangeReader {
public:
    RangeReader(const Context& c, RuleChecker& checker) : m_c(c), m_checker(checker) {}

    Status prepare(index::Database& db) {
        Result<index::Statement> files = db.prepare(m_c.filesSql);
        if (!files) return files.error();
        m_files.emplace(std::move(*files));
        if (!m_c.paramsSql.empty()) {
            Result<index::Statement> st = db.prepare(m_c.paramsSql);
            if (!st) return st.error();
            m_params.st.emplace(std::move(*st));
        }
        if (!m_c.componentsSql.empty()) {
            Result<index::Statement> st = db.prepare(m_c.componentsSql);
            if (!st) return st.error();
            m_components.st.emplace(std::move(*st));
        }
        const std::vector<std::string>& keys = m_c.rules->parameterKeys();
        m_byKey.resize(keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k) m_byKey[k].key = keys[k];
        m_keyed.assign(keys.size(), nullptr);
        return {};
    }

    Result<RangeFindings> check(int64_t first, int64_t last);

private:
    // The first parameter of each of the rules' keys that the file holds
    // (rows of files before it belong to none the range lists).
    Status readParameters(int64_t id);
    Status readComponents(int64_t id);

    const Context& m_c;
    RuleChecker& m_checker;
    std::optional<index::Statement> m_files;
    Cursor m_params;
    Cursor m_components;
    // One model, filled anew for each file: its strings and lists keep
    // their memory from file to file.
    CheckedModel m_model;
    std::vector<CheckedParameter> m_byKey;  // per key; the rules look at neither name nor position
    KeyedParameters m_keyed;
    std::vector<std::size_t> m_keysHeld;  // the keys of m_keyed set for this file
    std::vector<std::pair<std::string, std::string>> m_held;
};

Status RangeReader::readParameters(int64_t id) {
    for (std::size_t k : m_keysHeld) m_keyed[k] = nullptr;
    m_keysHeld.clear();
    while (m_params.has && m_params.st->columnInt(0) < id)
        if (Status s = m_params.advance(); !s) return s.error();
    for (; m_params.at(id);) {
        const index::Statement& p = *m_params.st;
        const std::size_t k = keyIndexOf(m_c, p.columnView(1));
        // The first parameter of a name counts, as everywhere in the program.
        if (k != std::string::npos && m_keyed[k] == nullptr) {
            CheckedParameter& cp = m_byKey[k];
            cp.type = p.columnView(2);
            cp.value = p.columnView(3);
            cp.number.reset();
            if (!p.columnIsNull(4)) cp.number = p.columnDouble(4);
            m_keyed[k] = &cp;
            m_keysHeld.push_back(k);
        }
        if (Status s = m_params.advance(); !s) return s.error();
    }
    return {};
}

Status RangeReader::readComponents(int64_t id) {
    m_held.clear();
    while (m_components.has && m_components.st->columnInt(0) < id)
        if (Status s = m_components.advance(); !s) return s.error();
    for (; m_components.at(id);) {
        m_held.emplace_back(m_components.st->columnText(1), m_components.st->columnText(2));
        if (Status s = m_components.advance(); !s) return s.error();
    }
    m_model.components.clear();
    for (const auto& h : m_held) m_model.components.push_back(h.first);
    if (m_c.bills) m_model.billProblems = m_c.bills->problemsOf(m_held);
    return {};
}

Result<RangeFindings> RangeReader::check(int64_t first, int64_t last) {
    index::Statement& files = *m_files;
    files.reset();
    files.bind(1, first).bind(2, last);
    if (Status s = m_params.start(first, last); !s) return s.error();
    if (Status s = m_components.start(first, last); !s) return s.error();
    RangeFindings out;
    CheckedModel& m = m_model;
    const std::string& root = m_c.root;
    for (;;) {
        Result<bool> row = files.step();
        if (!row) return row.error();
        if (!*row) break;
        ++out.files;
        const int64_t id = files.columnInt(0);
        const std::string_view relative = files.columnView(1);
        m.path = root;
        if (!root.empty() && !isFolderSeparator(root.back())) m.path += kNativeSeparator;
        const std::size_t relativeAt = m.path.size();
        m.path += relative;
        if (kNativeSeparator != '/')
            std::replace(m.path.begin() + static_cast<std::ptrdiff_t>(relativeAt), m.path.end(), '/',
                         kNativeSeparator);
        m.assembly = files.columnView(2) == "assembly";
        m.release = static_cast<int>(files.columnInt(3));
        m.unreadable.clear();
        if (files.columnInt(4) == 0) {
            m.unreadable = files.columnText(5);
            if (m.unreadable.empty()) m.unreadable = "cannot read \"" + m.path + "\"";
        }
        if (m_c.facts) m.facts = indexFactsOfRow(files, 6);
        if (Status s = readParameters(id); !s) return s.error();
        if (Status s = readComponents(id); !s) return s.error();
        const std::size_t before = out.findings.size();
        m_checker.check(m, m_keyed, out.findings);
        const std::size_t found = out.findings.size() - before;
        if (found > 0 || m_c.everyFile) {
            out.entries.push_back({out.paths.size(), relative.size(), before, found});
            out.paths += relative;
        }
    }
    // Sorted here, on the reader's thread; the caller merges the ranges.
    std::sort(out.entries.begin(), out.entries.end(),
              [&](const Entry& a, const Entry& b) { return out.pathOf(a) < out.pathOf(b); });
    return out;
}

// Whether every range's entries come after those of the ranges before it,
// as where the ids were given in path order.
bool rangesInPathOrder(const std::vector<RangeFindings>& ranges) {
    std::optional<std::string_view> last;
    for (const RangeFindings& r : ranges) {
        if (r.entries.empty()) continue;
        if (last && !(*last < r.pathOf(r.entries.front()))) return false;
        last = r.pathOf(r.entries.back());
    }
    return true;
}

// The ranges, each in path order, merged into one report.
CheckReport mergedReport(std::vector<RangeFindings>& ranges, const std::string& root, bool listEveryFile) {
    CheckReport report;
    std::size_t findings = 0;
    std::size_t entries = 0;
    for (const RangeFindings& r : ranges) {
        report.fileCount += r.files;
        findings += r.findings.size();
        entries += r.entries.size();
    }
    report.findings.reserve(findings);
    if (listEveryFile) report.files.reserve(entries);
    auto take = [&](RangeFindings& range, const Entry& e) {
        if (listEveryFile) report.files.push_back(index::fullPath(root, std::string(range.pathOf(e))));
        for (std::size_t i = 0; i < e.findingCount; ++i)
            report.findings.push_back(std::move(range.findings[e.firstFinding + i]));
    };
    if (rangesInPathOrder(ranges)) {
        for (RangeFindings& range : ranges)
            for (const Entry& e : range.entries) take(range, e);
        return report;
    }
    // A heap of the ranges by their next entry's path, the first on top.
    // The first range gives entries while they come before the next one's
    // first entry: the ranges overlap in few places, where ids and paths
    // go different ways.
    std::vector<std::size_t> next(ranges.size(), 0);
    auto nextPath = [&](std::size_t k) { return ranges[k].pathOf(ranges[k].entries[next[k]]); };
    std::vector<std::size_t> heap;
    const auto later = [&](std::size_t a, std::size_t b) { return nextPath(b) < nextPath(a); };
    for (std::size_t k = 0; k < ranges.size(); ++k)
        if (!ranges[k].entries.empty()) heap.push_back(k);
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const std::size_t k = heap.back();
        const std::optional<std::string_view> bound =
            heap.size() > 1 ? std::optional<std::string_view>(nextPath(heap.front())) : std::nullopt;
        do {
            take(ranges[k], ranges[k].entries[next[k]++]);
        } while (next[k] < ranges[k].entries.size() && (!bound || nextPath(k) < *bound));
        if (next[k] < ranges[k].entries.size())
            std::push_heap(heap.begin(), heap.end(), later);
        else
            heap.pop_back();
    }
    return report;
}

}  // namespace

Result<CheckReport> checkIndex(index::VaultIndex& index, const RuleSet& rules, bool listEveryFile,
                               int mostThreads) {
    index::ReadSnapshot snapshot(index.db());
    Result<std::string> root = index::metaValue(index.db(), "root");
    if (!root) return root.error();
    // The ends of the ids, each from the table's tree at once: a count, or
    // min and max in one SELECT, would read the whole table.
    Result<index::Statement> bounds =
        index.db().prepare("SELECT (SELECT min(id) FROM files), (SELECT max(id) FROM files)");
    if (!bounds) return bounds.error();
    if (Result<bool> row = bounds->step(); !row) return row.error();
    const int64_t low = bounds->columnInt(0);
    const int64_t high = bounds->columnInt(1);

    // The facts' columns, and the picture's size from another table, cost
    // as much again as the rest of a file's row: asked for where a rule
    // looks at them.
    Context c{&rules, *root, {}, {}, {}, {}, nullptr, listEveryFile, rules.needsFacts()};
    c.filesSql = "SELECT id, path, kind, release, read_ok, problem" + (c.facts ? indexFactColumns() : "") +
                 " FROM files f WHERE id BETWEEN ?1 AND ?2 ORDER BY id";
    const std::vector<std::string>& keys = rules.parameterKeys();
    if (!keys.empty()) {
        // Every parameter of the range's files, by the index by file; the
        // rules' names are picked here, which costs less than SQLite's
        // looking each row's name up in a list.
        c.paramsSql =
            "SELECT file_id, name_key, type, value, number FROM params WHERE file_id BETWEEN ?1 AND ?2 "
            "ORDER BY file_id";
        for (std::size_t k = 0; k < keys.size(); ++k) c.sortedKeys.emplace_back(keys[k], k);
        std::sort(c.sortedKeys.begin(), c.sortedKeys.end());
    }
    if (rules.needsComponents() || rules.needsBill())
        c.componentsSql =
            "SELECT file_id, name, kind FROM components WHERE file_id BETWEEN ?1 AND ?2 ORDER BY file_id, "
            "position";

    int readers = mostThreads > 0 ? mostThreads : std::min(defaultThreads(), kMostReaders);
    readers = static_cast<int>(std::clamp<int64_t>((high - low + 1) / kFilesPerReader, 1, readers));
    // The bill's walk keeps what it has walked: one thread follows the bills.
    if (rules.needsBill()) readers = 1;
    IndexedBills bills;
    if (rules.needsBill()) {
        if (Status s = bills.load(index.db()); !s) return s.error();
        c.bills = &bills;
    }

    std::optional<Result<std::vector<index::Database>>> dbs;
    if (readers > 1) {
        dbs.emplace(index::openReadersOnOneCommit(index.path(), readers, 1000));
        if (!*dbs) readers = 1;
    }
    const std::size_t rangeCount = readers == 1 ? 1 : static_cast<std::size_t>(readers) * kRangesPerReader;
    const int64_t width = (high - low) / static_cast<int64_t>(rangeCount) + 1;
    std::vector<std::optional<Result<RangeFindings>>> parts(rangeCount);
    std::atomic<std::size_t> nextRange{0};
    // Reader k checks ranges on connection k until none is left, then
    // closes the connection on its own thread, beside the others.
    auto read = [&](std::size_t k) {
        index::Database& db = readers == 1 ? index.db() : (**dbs)[k];
        {
            RuleChecker checker(rules);
            RangeReader reader(c, checker);
            const Status prepared = reader.prepare(db);
            for (std::size_t r = nextRange++; r < rangeCount; r = nextRange++) {
                if (!prepared) {
                    parts[r].emplace(prepared.error());
                    continue;
                }
                const int64_t first = low + width * static_cast<int64_t>(r);
                const int64_t last = r + 1 == rangeCount ? high : first + width - 1;
                parts[r].emplace(reader.check(first, last));
            }
        }
        if (readers > 1) (**dbs)[k] = index::Database();
    };
    try {
        spreadWork(static_cast<std::size_t>(readers), static_cast<std::size_t>(readers), read);
    } catch (const std::bad_alloc&) {
        return Error(ErrorKind::NoMemory, "out of memory while the index was checked");
    }
    std::vector<RangeFindings> ranges;
    ranges.reserve(rangeCount);
    for (auto& part : parts) {
        // A range no reader came to: one ran out of memory.
        if (!part) return Error(ErrorKind::NoMemory, "out of memory while the index was checked");
        if (!*part) return part->error();
        ranges.push_back(std::move(part->value()));
    }
    return mergedReport(ranges, c.root, listEveryFile);
}

}  // namespace wurlo::rules
