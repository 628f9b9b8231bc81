#include "index/index_scan.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/spread_work.h"
#include "base/thread_start.h"
#include "base/threads.h"
#include "finder/find_model_files.h"
#include "finder/latest_versions.h"
#include "index/content_hash.h"
#include "index/file_stat.h"
#include "index/index_schema.h"
#include "index/model_files_below.h"
#include "index/model_name.h"
#include "index/wal_checkpointer.h"
#include "text/name_match.h"
#include "text/path_text.h"
#include "typed/typed_reader.h"

namespace wurlo::index {
namespace {

namespace fs = std::filesystem;

struct StoredFile {
    int64_t id = 0;
    bool present = false;  // still in the tree (or not to be judged now)
    FileStat stat;
    int64_t hash = 0;
    int64_t readNs = 0;
};

struct FoundFile {
    std::string relative;  // "/" between folders
    std::string full;      // as the finder gave it
    FileStat stat;
    const StoredFile* stored = nullptr;
};

// One file as a worker read it.
struct ReadResult {
    bool ok = false;
    std::string problem;
    FileStat stat;
    int64_t readNs = 0;
    int64_t hash = 0;
    bool sameContent = false;  // the hash equals the stored one: nothing to parse
    typed::TypedModel model;
    std::vector<std::string> values;    // displayValue of each parameter, made on the worker
    std::vector<std::string> nameKeys;  // each parameter's name in lower case
    std::string kind;                   // "part" or "assembly"
    std::string modelKey;               // the model name the components refer to
};

// The most bytes of one file the typed reader is given whole, as in the
// typed folder run.
constexpr int64_t kWholeFileLimit = int64_t{160} << 20;

std::string kindOf(const typed::TypedModel& model, const std::string& relative) {
    if (model.isAssembly()) return "assembly";
    if (!model.modelType.empty()) return "part";
    const std::string name = foldAsciiCase(relative.substr(relative.rfind('/') + 1));
    return name.find(".asm") != std::string::npos ? "assembly" : "part";
}

ReadResult readOneFile(const FoundFile& f) {
    ReadResult r;
    // Taken before the figures, so a rewrite after this moment shows in
    // a modification time at or after it, less the timestamp tick.
    r.readNs = wallClockNs();
    Result<FileStat> stat = statFile(f.full);
    if (!stat) {
        r.problem = stat.error().message();
        return r;
    }
    r.stat = *stat;
    std::ifstream in(toFsPath(f.full), std::ios::binary);
    if (!in) {
        r.problem = "cannot read \"" + f.full + "\": cannot open it";
        return r;
    }
    // A file beyond what the typed reader takes whole is hashed in pieces
    // and indexed without values, so a run never holds more than the limit
    // for one file.
    if (r.stat.size > kWholeFileLimit) {
        ContentHasher hasher;
        std::string piece(std::size_t{1} << 20, '\0');
        while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
            hasher.add(std::string_view(piece.data(), static_cast<std::size_t>(in.gcount())));
        if (in.bad()) {
            r.problem = "cannot read \"" + f.full + "\": input/output error";
            return r;
        }
        r.hash = static_cast<int64_t>(hasher.value());
        r.ok = true;
        r.sameContent = f.stored != nullptr && f.stored->hash == r.hash;
        r.model.problem = Error(ErrorKind::Refused, "too large for the typed reader (more than " +
                                                        std::to_string(kWholeFileLimit >> 20) + " MiB)");
        r.kind = kindOf(r.model, f.relative);
        r.modelKey = modelKey(f.relative);
        return r;
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(std::max<int64_t>(r.stat.size, 0)));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // A file that grew since the figures were taken: read what is there, up
    // to the limit.
    char more[65536];
    while (static_cast<int64_t>(bytes.size()) <= kWholeFileLimit &&
           (in.read(more, sizeof more) || in.gcount() > 0))
        bytes.append(more, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        r.problem = "cannot read \"" + f.full + "\": input/output error";
        return r;
    }
    r.hash = static_cast<int64_t>(contentHash(bytes));
    r.ok = true;
    if (f.stored != nullptr && f.stored->hash == r.hash) {
        r.sameContent = true;
        return r;
    }
    r.model = typed::readTypedModel(bytes);
    // Text the writer needs is made here, on the worker, so the one
    // writing thread only binds it.
    for (const typed::TypedParameter& p : r.model.parameters) {
        r.values.push_back(displayValue(p));
        r.nameKeys.push_back(foldAsciiCase(p.name));
    }
    r.kind = kindOf(r.model, f.relative);
    r.modelKey = modelKey(f.relative);
    return r;
}

std::string relativeToRoot(const std::string& full, const std::string& root) {
    // A root such as "/" or "C:\\" ends in its separator already.
    const std::size_t skip = endsInFolderSeparator(root) ? root.size() : root.size() + 1;
    std::string rel = full.substr(std::min(full.size(), skip));
    if (kNativeSeparator != '/') std::replace(rel.begin(), rel.end(), kNativeSeparator, '/');
    return rel;
}

std::optional<double> numberOf(const typed::TypedParameter& p) {
    if (p.type == typed::ParamType::Real) return p.real;
    if (p.type == typed::ParamType::Integer) return static_cast<double>(p.integer);
    return std::nullopt;
}

// Parameters go in up to this many rows per statement: one step for a
// file's parameters costs the writer much less than one per parameter.
constexpr std::size_t kParamsAtOnce = 16;

// The prepared statements of one scan.
struct Writer {
    Statement insertFile;
    Statement updateFile;
    Statement updateFigures;
    Statement insertComponent;
    Statement selectParams;
    Statement deleteParams;
    Statement deleteComponents;
    Statement deleteFile;
    Statement insertChange;
    Statement insertValueChange;
    std::vector<Statement> insertParams;  // [k - 1] inserts k rows
};

Result<Writer> prepareWriter(Database& db) {
    const char* sql[] = {
        "INSERT INTO files(path, size, mtime_ns, ctime_ns, inode, device, hash, model_type, release, kind, "
        "model_key, read_ns, read_ok, complete, problem, scan_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 1, ?13, ?14, ?15)",
        "UPDATE files SET size = ?2, mtime_ns = ?3, ctime_ns = ?4, inode = ?5, device = ?6, hash = ?7, "
        "model_type = ?8, release = ?9, kind = ?10, read_ns = ?12, complete = ?13, problem = ?14, scan_id = "
        "?15 "
        "WHERE id = ?1",
        "UPDATE files SET size = ?2, mtime_ns = ?3, ctime_ns = ?4, inode = ?5, device = ?6, read_ns = ?7 "
        "WHERE id = ?1",
        "INSERT INTO components(file_id, position, name, name_key, kind, quantity) VALUES (?1, ?2, ?3, ?4, "
        "?5, ?6)",
        "SELECT name, value FROM params WHERE file_id = ?1 ORDER BY position",
        "DELETE FROM params WHERE file_id = ?1",
        "DELETE FROM components WHERE file_id = ?1",
        "DELETE FROM files WHERE id = ?1",
        "INSERT INTO changes(scan_id, at_ns, path, change) VALUES (?1, ?2, ?3, ?4)",
        "INSERT INTO value_changes(change_id, position, name, old_value, new_value) VALUES (?1, ?2, ?3, ?4, "
        "?5)",
    };
    std::vector<Statement> st;
    for (const char* s : sql) {
        Result<Statement> p = db.prepare(s);
        if (!p) return p.error();
        st.push_back(std::move(*p));
    }
    Writer w{std::move(st[0]),
             std::move(st[1]),
             std::move(st[2]),
             std::move(st[3]),
             std::move(st[4]),
             std::move(st[5]),
             std::move(st[6]),
             std::move(st[7]),
             std::move(st[8]),
             std::move(st[9]),
             {}};
    // Row k of a statement binds ?1 (the file), then 6k + 2 .. 6k + 7.
    std::string insert = "INSERT INTO params(file_id, position, name, name_key, type, value, number) VALUES ";
    for (std::size_t k = 0; k < kParamsAtOnce; ++k) {
        if (k > 0) insert += ", ";
        insert += "(?1";
        for (std::size_t c = 0; c < 6; ++c) insert += ", ?" + std::to_string(6 * k + c + 2);
        insert += ")";
        Result<Statement> p = db.prepare(insert);
        if (!p) return p.error();
        w.insertParams.push_back(std::move(*p));
    }
    return w;
}

class ScanRun {
public:
    ScanRun(VaultIndex& index, Writer writer, int64_t scanId, int64_t startNs)
        : m_index(index), m_w(std::move(writer)), m_scanId(scanId), m_startNs(startNs) {}

    Status storeRead(const FoundFile& f, const ReadResult& r) {
        if (r.sameContent) {
            m_w.updateFigures.bind(1, f.stored->id)
                .bind(2, r.stat.size)
                .bind(3, r.stat.mtimeNs)
                .bind(4, r.stat.ctimeNs)
                .bind(5, r.stat.inode)
                .bind(6, r.stat.device)
                .bind(7, r.readNs);
            return m_w.updateFigures.run();
        }
        std::vector<std::pair<std::string, std::string>> oldValues;
        int64_t fileId = 0;
        if (f.stored != nullptr) {
            fileId = f.stored->id;
            m_w.selectParams.bind(1, fileId);
            for (;;) {
                Result<bool> row = m_w.selectParams.step();
                if (!row) {
                    m_w.selectParams.reset();
                    return row.error();
                }
                if (!*row) break;
                oldValues.emplace_back(m_w.selectParams.columnText(0), m_w.selectParams.columnText(1));
            }
            m_w.selectParams.reset();
            m_w.deleteParams.bind(1, fileId);
            if (Status s = m_w.deleteParams.run(); !s) return s;
            m_w.deleteComponents.bind(1, fileId);
            if (Status s = m_w.deleteComponents.run(); !s) return s;
        }
        Statement& st = f.stored != nullptr ? m_w.updateFile : m_w.insertFile;
        const typed::TypedModel& m = r.model;
        // Every text bound below lives in `f` or `r` until the statement has
        // run, so none is copied.
        if (f.stored != nullptr)
            st.bind(1, fileId);
        else
            st.bindUncopied(1, f.relative);
        st.bind(2, r.stat.size)
            .bind(3, r.stat.mtimeNs)
            .bind(4, r.stat.ctimeNs)
            .bind(5, r.stat.inode)
            .bind(6, r.stat.device)
            .bind(7, r.hash)
            .bindUncopied(8, m.modelType)
            .bind(9, int64_t{m.release})
            .bindUncopied(10, r.kind)
            .bindUncopied(11, r.modelKey)
            .bind(12, r.readNs)
            .bind(13, int64_t{m.complete ? 1 : 0})
            .bindUncopied(
                14, m.complete || !m.problem ? std::string_view("") : std::string_view(m.problem->message()))
            .bind(15, m_scanId);
        if (Status s = st.run(); !s) return s;
        if (f.stored == nullptr) fileId = sqlite3_last_insert_rowid(m_index.db().handle());

        std::vector<std::pair<std::string, std::string>> newValues;
        // Only a file stored before has values to compare.
        if (f.stored != nullptr)
            for (std::size_t i = 0; i < m.parameters.size(); ++i)
                newValues.emplace_back(m.parameters[i].name, r.values[i]);
        for (std::size_t first = 0; first < m.parameters.size(); first += kParamsAtOnce) {
            const std::size_t rows = std::min(kParamsAtOnce, m.parameters.size() - first);
            Statement& insert = m_w.insertParams[rows - 1];
            insert.bind(1, fileId);
            for (std::size_t k = 0; k < rows; ++k) {
                const std::size_t i = first + k;
                const typed::TypedParameter& p = m.parameters[i];
                const int at = static_cast<int>(6 * k + 2);
                insert.bind(at, static_cast<int64_t>(i))
                    .bindUncopied(at + 1, p.name)
                    .bindUncopied(at + 2, r.nameKeys[i])
                    .bindUncopied(at + 3, std::string_view(paramTypeName(p.type)))
                    .bindUncopied(at + 4, r.values[i])
                    .bind(at + 5, numberOf(p));
            }
            if (Status s = insert.run(); !s) return s;
        }
        if (Status s = storeComponents(fileId, m); !s) return s;
        return recordChange(f.relative, f.stored != nullptr ? "changed" : "added", oldValues, newValues,
                            f.stored != nullptr);
    }

    Status removeFile(const std::string& relative, int64_t id) {
        m_w.deleteParams.bind(1, id);
        if (Status s = m_w.deleteParams.run(); !s) return s;
        m_w.deleteComponents.bind(1, id);
        if (Status s = m_w.deleteComponents.run(); !s) return s;
        m_w.deleteFile.bind(1, id);
        if (Status s = m_w.deleteFile.run(); !s) return s;
        return recordChange(relative, "removed", {}, {}, false);
    }

private:
    // One row per distinct component name, in the order of first
    // appearance, with the number of times the assembly holds it.
    Status storeComponents(int64_t fileId, const typed::TypedModel& m) {
        std::vector<std::pair<const typed::Component*, int64_t>> distinct;
        std::unordered_map<std::string, std::size_t> at;
        for (const typed::Component& c : m.components) {
            const auto [it, inserted] = at.emplace(c.name, distinct.size());
            if (inserted)
                distinct.emplace_back(&c, 1);
            else
                ++distinct[it->second].second;
        }
        int64_t position = 0;
        for (const auto& [c, quantity] : distinct) {
            m_w.insertComponent.bind(1, fileId)
                .bind(2, position++)
                .bind(3, c->name)
                .bind(4, modelKey(c->name))
                .bind(5, std::string_view(typed::componentKindName(c->kind)))
                .bind(6, quantity);
            if (Status s = m_w.insertComponent.run(); !s) return s;
        }
        return {};
    }

    Status recordChange(const std::string& relative, const char* change,
                        const std::vector<std::pair<std::string, std::string>>& oldValues,
                        const std::vector<std::pair<std::string, std::string>>& newValues, bool withValues) {
        m_w.insertChange.bind(1, m_scanId)
            .bind(2, m_startNs)
            .bindUncopied(3, relative)
            .bindUncopied(4, std::string_view(change));
        if (Status s = m_w.insertChange.run(); !s) return s;
        if (!withValues) return {};
        const int64_t changeId = sqlite3_last_insert_rowid(m_index.db().handle());
        // Parameters compared by name, in the new order, then those that
        // are gone; the first of several of one name counts.
        std::unordered_map<std::string, const std::string*> before;
        for (const auto& [name, value] : oldValues) before.emplace(name, &value);
        std::unordered_set<std::string> seen;
        int64_t position = 0;
        auto add = [&](const std::string& name, const std::string* oldValue,
                       const std::string* newValue) -> Status {
            m_w.insertValueChange.bind(1, changeId).bind(2, position++).bind(3, name);
            if (oldValue != nullptr) m_w.insertValueChange.bind(4, *oldValue);
            if (newValue != nullptr) m_w.insertValueChange.bind(5, *newValue);
            return m_w.insertValueChange.run();
        };
        for (const auto& [name, value] : newValues) {
            if (!seen.insert(name).second) continue;
            const auto it = before.find(name);
            if (it == before.end()) {
                if (Status s = add(name, nullptr, &value); !s) return s;
            } else if (*it->second != value) {
                if (Status s = add(name, it->second, &value); !s) return s;
            }
        }
        for (const auto& [name, value] : oldValues) {
            if (!seen.insert(name).second) continue;
            if (Status s = add(name, &value, nullptr); !s) return s;
        }
        return {};
    }

    VaultIndex& m_index;
    Writer m_w;
    int64_t m_scanId;
    int64_t m_startNs;
};

Result<bool> anyFileStored(Database& db) {
    Result<int64_t> any = firstNumber(db, "SELECT EXISTS (SELECT 1 FROM files)");
    if (!any) return any.error();
    return *any != 0;
}

Result<std::unordered_map<std::string, StoredFile>> loadStoredFiles(Database& db) {
    Result<Statement> st =
        db.prepare("SELECT id, path, size, mtime_ns, ctime_ns, inode, device, hash, read_ns FROM files");
    if (!st) return st.error();
    std::unordered_map<std::string, StoredFile> stored;
    // Room for every entry at once, instead of growing step by step.
    if (const Result<int64_t> count = firstNumber(db, "SELECT count(*) FROM files"); count)
        stored.reserve(static_cast<std::size_t>(*count));
    for (;;) {
        Result<bool> row = st->step();
        if (!row) return row.error();
        if (!*row) break;
        StoredFile f;
        f.id = st->columnInt(0);
        f.stat.regularFile = true;
        f.stat.size = st->columnInt(2);
        f.stat.mtimeNs = st->columnInt(3);
        f.stat.ctimeNs = st->columnInt(4);
        f.stat.inode = st->columnInt(5);
        f.stat.device = st->columnInt(6);
        f.hash = st->columnInt(7);
        f.readNs = st->columnInt(8);
        stored.emplace(st->columnText(1), f);
    }
    return stored;
}

// The figures of every file, looked at on several threads: on a share
// each look is a round trip.
std::vector<Result<FileStat>> statAll(const std::vector<FoundFile>& files, int jobs) {
    std::vector<std::optional<Result<FileStat>>> stats(files.size());
    constexpr std::size_t kChunk = 256;
    const std::size_t chunks = (files.size() + kChunk - 1) / kChunk;
    spreadWork(chunks, static_cast<std::size_t>(std::max(jobs, 1)), [&](std::size_t c) {
        for (std::size_t i = c * kChunk; i < std::min(files.size(), (c + 1) * kChunk); ++i)
            stats[i].emplace(statFile(files[i].full));
    });
    std::vector<Result<FileStat>> out;
    out.reserve(files.size());
    for (auto& s : stats) out.push_back(std::move(*s));
    return out;
}

// Reads the files on worker threads, a bounded number ahead of the one
// being stored, and hands each result to `store` in list order. Files go
// out in chunks, so that threads meet once per chunk, not once per file.
Status readInOrder(const std::vector<const FoundFile*>& files, int jobs,
                   const std::function<Status(std::size_t, ReadResult&)>& store) {
    constexpr std::size_t kChunk = 32;
    const std::size_t total = files.size();
    const std::size_t chunks = (total + kChunk - 1) / kChunk;
    const std::size_t window = static_cast<std::size_t>(jobs) * 4;
    std::vector<ReadResult> results(total);
    std::vector<char> done(chunks, 0);
    std::mutex mutex;
    std::condition_variable chunkDone;
    std::condition_variable chunkTaken;
    std::size_t next = 0;      // the next chunk a worker takes
    std::size_t consumed = 0;  // chunks stored so far
    bool stop = false;

    auto worker = [&] {
        for (;;) {
            std::size_t c = 0;
            {
                std::unique_lock lock(mutex);
                chunkTaken.wait(lock, [&] { return stop || next >= chunks || next < consumed + window; });
                if (stop || next >= chunks) return;
                c = next++;
            }
            for (std::size_t i = c * kChunk; i < std::min(total, (c + 1) * kChunk); ++i)
                results[i] = readOneFile(*files[i]);
            {
                std::lock_guard lock(mutex);
                done[c] = 1;
            }
            chunkDone.notify_one();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(jobs));
    for (int t = 0; t < jobs; ++t) {
        std::optional<std::thread> started = tryStartThread(worker);
        if (!started) break;  // the system refused it: fewer readers
        threads.push_back(std::move(*started));
    }

    Status status;
    for (std::size_t c = 0; c < chunks && status; ++c) {
        if (threads.empty()) {
            // Not one reader could be had: this thread reads each chunk
            // before it stores it.
            for (std::size_t i = c * kChunk; i < std::min(total, (c + 1) * kChunk); ++i)
                results[i] = readOneFile(*files[i]);
        } else {
            std::unique_lock lock(mutex);
            chunkDone.wait(lock, [&] { return done[c] != 0; });
        }
        for (std::size_t i = c * kChunk; i < std::min(total, (c + 1) * kChunk) && status; ++i) {
            status = store(i, results[i]);
            results[i] = ReadResult();
        }
        {
            std::lock_guard lock(mutex);
            consumed = c + 1;
        }
        // One chunk stored opens the window by one chunk: one worker is
        // enough to wake. Waking them all, once per chunk, cost the writer
        // more than a third of its time.
        chunkTaken.notify_one();
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    chunkTaken.notify_all();
    for (std::thread& t : threads) t.join();
    return status;
}

}  // namespace

std::string indexRootOf(const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::absolute(toFsPath(folder), ec);
    if (ec) p = toFsPath(folder);
    std::string text = fromFsPath(p.lexically_normal());
    while (text.size() > 1 && endsInFolderSeparator(text)) text.pop_back();
    return text;
}

Result<ScanCounts> scanFolder(VaultIndex& index, const ScanOptions& options) {
    Database& db = index.db();
    IndexIdentity wanted;
    wanted.root = indexRootOf(options.folder);
    wanted.shardIndex = options.shardIndex;
    wanted.shardCount = options.shardCount;
    wanted.latestOnly = options.latestOnly;

    std::error_code ec;
    if (!fs::is_directory(toFsPath(wanted.root), ec))
        return Error(ErrorKind::NotAFolder, "cannot read folder \"" + options.folder + "\": no such folder");
    Result<std::optional<IndexIdentity>> stored = index.identity();
    if (!stored) return stored.error();
    if (*stored && !(**stored == wanted)) {
        const IndexIdentity& s = **stored;
        std::string what = "the folder \"" + s.root + "\"";
        if (s.root == wanted.root)
            what += s.shardCount != wanted.shardCount || s.shardIndex != wanted.shardIndex
                        ? ", shard " + std::to_string(s.shardIndex) + "/" + std::to_string(s.shardCount)
                        : (s.latestOnly ? ", newest versions only" : ", every version");
        return Error(ErrorKind::Refused, "the index \"" + index.path() + "\" holds " + what +
                                             "; scan it the same way or use another index");
    }

    const int64_t startNs = wallClockNs();
    int64_t scanId = 0;
    bool loadingEmpty = false;
    {
        Result<Transaction> tx = Transaction::begin(db);
        if (!tx) return tx.error();
        if (!*stored)
            if (Status s = index.storeIdentity(wanted); !s) return s.error();
        Result<bool> hasFiles = anyFileStored(db);
        if (!hasFiles) return hasFiles.error();
        Result<bool> pending = lookupIndexesPending(db);
        if (!pending) return pending.error();
        // Into an empty index the rows go in faster without the lookup
        // indexes, which are made at the end; an index a stopped first scan
        // left without them gets them before anything is changed in it.
        loadingEmpty = !*hasFiles;
        if (loadingEmpty && !*pending) {
            if (Status s = dropLookupIndexes(db); !s) return s.error();
        } else if (!loadingEmpty && *pending) {
            if (Status s = makeLookupIndexes(db); !s) return s.error();
        }
        Result<Statement> st = db.prepare("INSERT INTO scans(started_ns, full_scan) VALUES (?1, ?2)");
        if (!st) return st.error();
        st->bind(1, startNs).bind(2, int64_t{options.full ? 1 : 0});
        if (Status s = st->run(); !s) return s.error();
        scanId = sqlite3_last_insert_rowid(db.handle());
        if (Status s = tx->commit(); !s) return s.error();
    }

    // The stored entries load while the tree is walked.
    std::optional<Result<std::unordered_map<std::string, StoredFile>>> storedFiles;
    const auto load = [&] { storedFiles.emplace(loadStoredFiles(db)); };
    std::optional<std::thread> loader = tryStartThread(load);
    const int jobs = resolveJobs(options.jobs);
    Result<FoundModelFiles> walked = modelFilesBelow(wanted.root, jobs, options.stopRequested);
    if (loader) {
        loader->join();
    } else {
        load();  // no thread for it: loaded after the walk instead of beside it
    }
    if (!walked) {
        if (walked.error().kind() == ErrorKind::Stopped) return walked.error();
        return Error(walked.error().kind(),
                     "the search below \"" + options.folder + "\" failed: " + walked.error().message());
    }
    if (!*storedFiles) return storedFiles->error();
    // A walk that was stopped lists only part of the tree: the files it did
    // not reach would look removed. A stop, once asked for, stays.
    if (options.stopRequested && options.stopRequested())
        return Error(ErrorKind::Stopped, "stopped while the tree was walked, before anything was changed");
    std::vector<std::string>& paths = walked->files;
    if (options.latestOnly) paths = latestVersionsOnly(paths);

    ScanCounts counts;
    // What lies below a folder the walk could not enter cannot be judged:
    // its entries stay.
    std::vector<std::string> unreachable;
    for (const auto& [folder, error] : walked->unreachable) {
        counts.problems.push_back("cannot enter \"" + folder + "\": " + error.message());
        std::string relative = relativeToRoot(folder, wanted.root);
        if (!relative.empty() && relative.back() != '/') relative += '/';
        unreachable.push_back(std::move(relative));
    }
    for (auto& [relative, file] : **storedFiles)
        for (const std::string& prefix : unreachable)
            if (relative.compare(0, prefix.size(), prefix) == 0) file.present = true;
    std::vector<FoundFile> found;
    found.reserve(paths.size());
    for (std::string& full : paths) {
        std::string relative = relativeToRoot(full, wanted.root);
        if (shardOfPath(relative, options.shardCount) != options.shardIndex) continue;
        FoundFile f;
        f.relative = std::move(relative);
        f.full = std::move(full);
        found.push_back(std::move(f));
    }
    std::vector<Result<FileStat>> stats = statAll(found, jobs);
    int64_t statProblems = 0;
    std::vector<FoundFile> kept;
    kept.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        FoundFile& f = found[i];
        Result<FileStat>& stat = stats[i];
        const auto it = (*storedFiles)->find(f.relative);
        StoredFile* stored = it != (*storedFiles)->end() ? &it->second : nullptr;
        if (!stat) {
            // Gone since the walk, or not to be looked at: an entry it has
            // stays unless the file is gone.
            if (stat.error().kind() != ErrorKind::NotFound) {
                counts.problems.push_back(stat.error().message());
                ++statProblems;
                if (stored != nullptr) stored->present = true;
            }
            continue;
        }
        if (!stat->regularFile) continue;
        f.stat = *stat;
        f.stored = stored;
        if (stored != nullptr) stored->present = true;
        kept.push_back(std::move(f));
    }
    found = std::move(kept);
    counts.found = static_cast<int64_t>(found.size()) + statProblems;

    std::vector<const FoundFile*> toRead;
    for (const FoundFile& f : found) {
        const bool trusted = f.stored != nullptr && !options.full && f.stat.sameAs(f.stored->stat) &&
                             f.stat.mtimeNs < f.stored->readNs - kTimestampDoubtNs;
        if (trusted)
            ++counts.unchanged;
        else
            toRead.push_back(&f);
    }
    const int64_t total = counts.found;
    if (options.progress) options.progress(counts.unchanged, total);

    Result<Writer> writer = prepareWriter(db);
    if (!writer) return writer.error();
    ScanRun run(index, std::move(*writer), scanId, startNs);

    Result<int64_t> indexedUpTo = indexedValuesUpTo(db);
    if (!indexedUpTo) return indexedUpTo.error();
    // Commits only append to the log; another thread copies it into the
    // database file meanwhile. A scan that reads nothing has little to
    // copy and spares itself the second connection.
    std::optional<WalCheckpointer> checkpointer;
    if (!toRead.empty()) checkpointer.emplace(index.path());
    if (checkpointer && checkpointer->running())
        if (Status s = db.exec("PRAGMA wal_autocheckpoint = 0"); !s) return s.error();
    struct AutoCheckpointAgain {
        Database& db;
        ~AutoCheckpointAgain() { (void)db.exec("PRAGMA wal_autocheckpoint = 1000"); }
    } autoCheckpointAgain{db};
    auto nudgeCheckpointer = [&] {
        if (checkpointer) checkpointer->nudge();
    };
    std::optional<Transaction> tx;
    int inBatch = 0;
    // Every commit takes the batch's new values into the full-text table.
    auto commit = [&]() -> Status {
        Result<int64_t> upTo = indexNewValues(db, *indexedUpTo);
        if (!upTo) return upTo.error();
        if (Status s = tx->commit(); !s) return s;
        tx.reset();
        *indexedUpTo = *upTo;
        nudgeCheckpointer();
        return {};
    };
    auto inTransaction = [&]() -> Status {
        if (!tx) {
            Result<Transaction> begun = Transaction::begin(db);
            if (!begun) return begun.error();
            tx.emplace(std::move(*begun));
        }
        ++inBatch;
        return {};
    };
    // Loading an empty index, the commits grow from the usual size to the
    // loading size: the first still comes soon, the later ones are fewer.
    int filesPerCommit = options.filesPerTransaction;
    auto endOfFile = [&]() -> Status {
        if (inBatch < filesPerCommit) return {};
        inBatch = 0;
        if (loadingEmpty) filesPerCommit = std::min(2 * filesPerCommit, options.filesPerLoadingTransaction);
        return commit();
    };

    Status readStatus = readInOrder(toRead, jobs, [&](std::size_t i, ReadResult& r) -> Status {
        const FoundFile& f = *toRead[i];
        if (options.stopRequested && options.stopRequested())
            return Error(ErrorKind::Stopped, "stopped after " +
                                                 std::to_string(counts.unchanged + counts.read) + " of " +
                                                 std::to_string(total) + " files");
        if (options.progress) options.progress(counts.unchanged + static_cast<int64_t>(i) + 1, total);
        if (!r.ok) {
            counts.problems.push_back(r.problem);
            return {};
        }
        ++counts.read;
        if (Status s = inTransaction(); !s) return s;
        if (Status s = run.storeRead(f, r); !s) return s;
        return endOfFile();
    });
    if (!readStatus) {
        // Stopped: what was stored is kept; the next scan goes on from it.
        if (readStatus.error().kind() == ErrorKind::Stopped && tx)
            if (Status s = commit(); !s) return s.error();
        return readStatus.error();
    }

    for (const auto& [relative, file] : **storedFiles) {
        if (file.present) continue;
        if (Status s = inTransaction(); !s) return s.error();
        if (Status s = run.removeFile(relative, file.id); !s) return s.error();
        ++counts.removed;
        if (Status s = endOfFile(); !s) return s.error();
    }

    if (Status s = inTransaction(); !s) return s.error();
    Result<Statement> finish = db.prepare(
        "UPDATE scans SET finished_ns = ?2, found = ?3, read = ?4, unchanged = ?5, removed = ?6 WHERE id = "
        "?1");
    if (!finish) return finish.error();
    finish->bind(1, scanId)
        .bind(2, wallClockNs())
        .bind(3, counts.found)
        .bind(4, counts.read)
        .bind(5, counts.unchanged)
        .bind(6, counts.removed);
    if (Status s = finish->run(); !s) return s.error();
    if (Status s = commit(); !s) return s.error();
    if (loadingEmpty)
        if (Status s = makeLookupIndexesOneByOne(db, nudgeCheckpointer); !s) return s.error();
    return counts;
}

}  // namespace wurlo::index
