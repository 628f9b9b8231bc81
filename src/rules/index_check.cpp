#include "rules/index_check.h"

#include <re2/re2.h>

#include <algorithm>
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
#include "text/name_match.h"
#include "text/path_text.h"

namespace wurlo::rules {
namespace {

// Below this many files one connection answers sooner than several.
constexpr int64_t kFilesPerReader = 4000;
constexpr int kMostReaders = 8;

std::string fullPath(const std::string& root, std::string relative) {
    for (char& c : relative)
        if (c == '/') c = kNativeSeparator;
    if (root.empty()) return relative;
    if (isFolderSeparator(root.back())) return root + relative;
    return root + kNativeSeparator + relative;
}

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

// A file of a share that goes into the report: one with findings, or
// every file when the report lists them all.
struct Entry {
    std::string relative;  // the index's path, which sorts as the full one
    std::size_t firstFinding;
    std::size_t findingCount;
};

bool byPath(const Entry& a, const Entry& b) {
    return a.relative < b.relative;
}

// One thread's share of the files: its entries in path order and their
// findings in the order the files were checked.
struct ShareFindings {
    std::vector<Entry> entries;
    std::vector<Finding> findings;
    std::size_t files = 0;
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
};

struct Context {
    const RuleSet* rules;
    std::string root;
    std::string paramsSql;
    std::string componentsSql;
    std::string filesSql;
    IndexedBills* bills;  // null when no rule looks at the bill
    bool everyFile;       // the report lists every file, not only those with findings
};

// The rules with regular expressions of their own: RE2 keeps the states it
// has built behind a lock, which threads sharing one expression wait on.
RuleSet withOwnExpressions(const RuleSet& rules) {
    RuleSet copy = rules;
    for (Rule& r : copy.rules)
        if (r.regex) r.regex = std::make_shared<const RE2>(r.regex->pattern(), r.regex->options());
    return copy;
}

Result<ShareFindings> checkRange(index::Database& db, const Context& c, int64_t first, int64_t last) {
    // The whole index is read: mapped, its pages are not copied in one
    // by one.
    (void)db.exec("PRAGMA mmap_size = 4294967296");
    const RuleSet rules = withOwnExpressions(*c.rules);
    const std::vector<std::string> keys = rules.parameterKeys();
    Result<index::Statement> files = db.prepare(c.filesSql);
    if (!files) return files.error();
    files->bind(1, first).bind(2, last);
    Cursor params;
    if (!c.paramsSql.empty()) {
        Result<index::Statement> st = db.prepare(c.paramsSql);
        if (!st) return st.error();
        st->bind(1, first).bind(2, last);
        for (std::size_t i = 0; i < keys.size(); ++i) st->bind(static_cast<int>(i) + 3, keys[i]);
        params.st.emplace(std::move(*st));
    }
    Cursor components;
    if (!c.componentsSql.empty()) {
        Result<index::Statement> st = db.prepare(c.componentsSql);
        if (!st) return st.error();
        st->bind(1, first).bind(2, last);
        components.st.emplace(std::move(*st));
    }
    if (Status s = params.advance(); !s) return s.error();
    if (Status s = components.advance(); !s) return s.error();

    ShareFindings out;
    // One model, filled anew for each file: its strings and lists keep
    // their memory from file to file.
    CheckedModel m;
    std::vector<std::pair<std::string, std::string>> held;
    for (;;) {
        Result<bool> row = files->step();
        if (!row) return row.error();
        if (!*row) break;
        ++out.files;
        const int64_t id = files->columnInt(0);
        const std::string_view relative = files->columnView(1);
        m.path = c.root;
        if (!c.root.empty() && !isFolderSeparator(c.root.back())) m.path += kNativeSeparator;
        const std::size_t relativeAt = m.path.size();
        m.path += relative;
        if (kNativeSeparator != '/')
            std::replace(m.path.begin() + static_cast<std::ptrdiff_t>(relativeAt), m.path.end(), '/',
                         kNativeSeparator);
        m.assembly = files->columnView(2) == "assembly";
        m.release = static_cast<int>(files->columnInt(3));
        m.unreadable.clear();
        if (files->columnInt(4) == 0) {
            m.unreadable = files->columnText(5);
            if (m.unreadable.empty()) m.unreadable = "cannot read \"" + m.path + "\"";
        }
        m.facts = indexFactsOfRow(*files, 6);
        // Rows of files before this one belong to none the range lists.
        while (params.has && params.st->columnInt(0) < id)
            if (Status s = params.advance(); !s) return s.error();
        std::size_t count = 0;
        for (; params.at(id); ++count) {
            const index::Statement& p = *params.st;
            if (count == m.parameters.size()) m.parameters.emplace_back();
            CheckedParameter& cp = m.parameters[count];
            cp.name = p.columnView(1);
            cp.key = p.columnView(2);
            cp.type = p.columnView(3);
            cp.value = p.columnView(4);
            cp.number.reset();
            if (!p.columnIsNull(5)) cp.number = p.columnDouble(5);
            if (Status s = params.advance(); !s) return s.error();
        }
        m.parameters.resize(count);
        held.clear();
        while (components.has && components.st->columnInt(0) < id)
            if (Status s = components.advance(); !s) return s.error();
        for (; components.at(id);) {
            held.emplace_back(components.st->columnText(1), components.st->columnText(2));
            if (Status s = components.advance(); !s) return s.error();
        }
        m.components.clear();
        for (const auto& h : held) m.components.push_back(h.first);
        if (c.bills) m.billProblems = c.bills->problemsOf(held);
        const std::size_t before = out.findings.size();
        checkModel(rules, m, out.findings);
        const std::size_t found = out.findings.size() - before;
        if (found > 0 || c.everyFile) out.entries.push_back({std::string(relative), before, found});
    }
    // Sorted here, on the share's thread; the caller merges the shares.
    std::sort(out.entries.begin(), out.entries.end(), byPath);
    return out;
}

}  // namespace

Result<CheckReport> checkIndex(index::VaultIndex& index, const RuleSet& rules, bool listEveryFile,
                               int mostThreads) {
    index::ReadSnapshot snapshot(index.db());
    Result<std::string> root = index::metaValue(index.db(), "root");
    if (!root) return root.error();
    Result<index::Statement> bounds = index.db().prepare("SELECT min(id), max(id), count(*) FROM files");
    if (!bounds) return bounds.error();
    if (Result<bool> row = bounds->step(); !row) return row.error();
    const int64_t low = bounds->columnInt(0);
    const int64_t high = bounds->columnInt(1);
    const int64_t count = bounds->columnInt(2);

    Context c{&rules, *root, {}, {}, {}, nullptr, listEveryFile};
    c.filesSql = "SELECT id, path, kind, release, read_ok, problem" + indexFactColumns() +
                 " FROM files f WHERE id BETWEEN ?1 AND ?2 ORDER BY id";
    const std::vector<std::string> keys = rules.parameterKeys();
    if (!keys.empty()) {
        // "+name_key" keeps SQLite on the index by file: each thread walks
        // its own range of files, not every value of the names.
        c.paramsSql =
            "SELECT file_id, name, name_key, type, value, number FROM params WHERE file_id BETWEEN ?1 AND ?2 "
            "AND +name_key IN (";
        for (std::size_t i = 0; i < keys.size(); ++i)
            c.paramsSql += (i ? ", ?" : "?") + std::to_string(i + 3);
        c.paramsSql += ") ORDER BY file_id";
    }
    if (rules.needsComponents() || rules.needsBill())
        c.componentsSql =
            "SELECT file_id, name, kind FROM components WHERE file_id BETWEEN ?1 AND ?2 ORDER BY file_id, "
            "position";

    int readers = mostThreads > 0 ? mostThreads : std::min(defaultThreads(), kMostReaders);
    readers = static_cast<int>(std::clamp<int64_t>(count / kFilesPerReader, 1, readers));
    // The bill's walk keeps what it has walked: one thread follows the bills.
    if (rules.needsBill()) readers = 1;
    IndexedBills bills;
    if (rules.needsBill()) {
        if (Status s = bills.load(index.db()); !s) return s.error();
        c.bills = &bills;
    }

    std::vector<std::optional<Result<ShareFindings>>> parts;
    std::optional<Result<std::vector<index::Database>>> dbs;
    if (readers > 1) {
        dbs.emplace(index::openReadersOnOneCommit(index.path(), readers, 1000));
        if (!*dbs) readers = 1;
    }
    try {
        if (readers == 1) {
            parts.emplace_back(checkRange(index.db(), c, low, high));
        } else {
            parts.resize(static_cast<std::size_t>(readers));
            const int64_t width = (high - low) / readers + 1;
            spreadWork(parts.size(), parts.size(), [&](std::size_t k) {
                const int64_t first = low + width * static_cast<int64_t>(k);
                const int64_t last = k + 1 == parts.size() ? high : first + width - 1;
                parts[k].emplace(checkRange((**dbs)[k], c, first, last));
            });
        }
    } catch (const std::bad_alloc&) {
        return Error(ErrorKind::NoMemory, "out of memory while the index was checked");
    }
    // The shares, each in path order, merged into one report.
    std::vector<ShareFindings*> shares;
    CheckReport report;
    for (auto& part : parts) {
        if (!*part) return part->error();
        shares.push_back(&part->value());
        report.fileCount += part->value().files;
    }
    std::vector<std::size_t> next(shares.size(), 0);
    for (;;) {
        std::size_t best = shares.size();
        for (std::size_t k = 0; k < shares.size(); ++k) {
            if (next[k] == shares[k]->entries.size()) continue;
            if (best == shares.size() ||
                byPath(shares[k]->entries[next[k]], shares[best]->entries[next[best]]))
                best = k;
        }
        if (best == shares.size()) break;
        ShareFindings& share = *shares[best];
        const Entry& e = share.entries[next[best]++];
        if (listEveryFile) report.files.push_back(fullPath(c.root, e.relative));
        for (std::size_t i = 0; i < e.findingCount; ++i)
            report.findings.push_back(std::move(share.findings[e.firstFinding + i]));
    }
    return report;
}

}  // namespace wurlo::rules
