#include "index/index_scan.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>
#include <unordered_map>

#include "base/ordered_work.h"
#include "base/spread_work.h"
#include "base/thread_start.h"
#include "base/threads.h"
#include "finder/latest_versions.h"
#include "index/content_hash.h"
#include "index/file_stat.h"
#include "index/index_file_read.h"
#include "index/index_schema.h"
#include "index/model_files_below.h"
#include "index/scan_store.h"
#include "index/wal_checkpointer.h"
#include "text/path_text.h"

namespace wurlo::index {
namespace {

namespace fs = std::filesystem;

using StoredFiles = std::unordered_map<std::string, StoredFile>;

struct FoundFile {
    std::string relative;  // "/" between folders
    std::string full;      // as the finder gave it
    FileStat stat;
    StoredFile* stored = nullptr;
};

std::string relativeToRoot(const std::string& full, const std::string& root) {
    // A root such as "/" or "C:\\" ends in its separator already.
    const std::size_t skip = endsInFolderSeparator(root) ? root.size() : root.size() + 1;
    std::string rel = full.substr(std::min(full.size(), skip));
    if (kNativeSeparator != '/') std::replace(rel.begin(), rel.end(), kNativeSeparator, '/');
    return rel;
}

Result<bool> anyFileStored(Database& db) {
    Result<int64_t> any = firstNumber(db, "SELECT EXISTS (SELECT 1 FROM files)");
    if (!any) return any.error();
    return *any != 0;
}

Result<StoredFiles> loadStoredFiles(Database& db) {
    Result<Statement> st = db.prepare(
        "SELECT id, path, size, mtime_ns, ctime_ns, inode, device, hash, read_ns, facts_read, "
        "preview_hash FROM files");
    if (!st) return st.error();
    StoredFiles stored;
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
        f.withFacts = st->columnInt(9) != 0;
        if (!st->columnIsNull(10)) f.previewHash = st->columnInt(10);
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

// What the scan is to make of the folder; refuses an index that holds
// another folder, shard or choice of versions.
Result<IndexIdentity> identityToScan(VaultIndex& index, const ScanOptions& options) {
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
    if (!*stored || **stored == wanted) return wanted;
    const IndexIdentity& s = **stored;
    std::string what = "the folder \"" + s.root + "\"";
    if (s.root == wanted.root)
        what += s.shardCount != wanted.shardCount || s.shardIndex != wanted.shardIndex
                    ? ", shard " + std::to_string(s.shardIndex) + "/" + std::to_string(s.shardCount)
                    : (s.latestOnly ? ", newest versions only" : ", every version");
    return Error(ErrorKind::Refused, "the index \"" + index.path() + "\" holds " + what +
                                         "; scan it the same way or use another index");
}

struct ScanBegun {
    int64_t scanId = 0;
    int64_t startNs = 0;
    bool loadingEmpty = false;  // the index held no file: its lookup indexes are made at the end
};

// Stores the identity, readies the lookup indexes and records the scan, in
// one transaction.
Result<ScanBegun> beginScan(VaultIndex& index, const IndexIdentity& wanted, bool full) {
    Database& db = index.db();
    ScanBegun begun;
    begun.startNs = wallClockNs();
    Result<Transaction> tx = Transaction::begin(db);
    if (!tx) return tx.error();
    Result<std::optional<IndexIdentity>> stored = index.identity();
    if (!stored) return stored.error();
    if (!*stored)
        if (Status s = index.storeIdentity(wanted); !s) return s.error();
    Result<bool> hasFiles = anyFileStored(db);
    if (!hasFiles) return hasFiles.error();
    Result<bool> pending = lookupIndexesPending(db);
    if (!pending) return pending.error();
    // Into an empty index the rows go in faster without the lookup
    // indexes, which are made at the end; an index a stopped first scan
    // left without them gets them before anything is changed in it.
    begun.loadingEmpty = !*hasFiles;
    if (begun.loadingEmpty && !*pending) {
        if (Status s = dropLookupIndexes(db); !s) return s.error();
    } else if (!begun.loadingEmpty && *pending) {
        if (Status s = makeLookupIndexes(db); !s) return s.error();
    }
    Result<Statement> st = db.prepare("INSERT INTO scans(started_ns, full_scan) VALUES (?1, ?2)");
    if (!st) return st.error();
    st->bind(1, begun.startNs).bind(2, int64_t{full ? 1 : 0});
    if (Status s = st->run(); !s) return s.error();
    begun.scanId = sqlite3_last_insert_rowid(db.handle());
    if (Status s = tx->commit(); !s) return s.error();
    return begun;
}

struct TreeAndIndex {
    FoundModelFiles walked;
    StoredFiles stored;
};

// Walks the tree while the stored entries load on a thread of their own.
Result<TreeAndIndex> walkTreeAndLoadIndex(Database& db, const IndexIdentity& wanted,
                                          const ScanOptions& options, int jobs) {
    std::optional<Result<StoredFiles>> stored;
    const auto load = [&] { stored.emplace(loadStoredFiles(db)); };
    std::optional<std::thread> loader = tryStartThread(load);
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
    if (!*stored) return stored->error();
    // A walk that was stopped lists only part of the tree: the files it did
    // not reach would look removed. A stop, once asked for, stays.
    if (options.stopRequested && options.stopRequested())
        return Error(ErrorKind::Stopped, "stopped while the tree was walked, before anything was changed");
    if (options.latestOnly) walked->files = latestVersionsOnly(walked->files);
    return TreeAndIndex{std::move(*walked), std::move(**stored)};
}

// What lies below a folder the walk could not enter cannot be judged: its
// entries stay, and the folder is named in the problems.
void keepWhatCouldNotBeReached(TreeAndIndex& tree, const std::string& root, ScanCounts& counts) {
    std::vector<std::string> unreachable;
    for (const auto& [folder, error] : tree.walked.unreachable) {
        counts.problems.push_back("cannot enter \"" + folder + "\": " + error.message());
        std::string relative = relativeToRoot(folder, root);
        if (!relative.empty() && relative.back() != '/') relative += '/';
        unreachable.push_back(std::move(relative));
    }
    for (auto& [relative, file] : tree.stored)
        for (const std::string& prefix : unreachable)
            if (relative.compare(0, prefix.size(), prefix) == 0) file.present = true;
}

// The regular files of this index's shard with their figures, each matched
// with its stored entry, which is marked present.
std::vector<FoundFile> lookAtShardFiles(TreeAndIndex& tree, const IndexIdentity& wanted, int jobs,
                                        ScanCounts& counts) {
    std::vector<FoundFile> found;
    found.reserve(tree.walked.files.size());
    for (std::string& full : tree.walked.files) {
        std::string relative = relativeToRoot(full, wanted.root);
        if (shardOfPath(relative, wanted.shardCount) != wanted.shardIndex) continue;
        found.push_back(FoundFile{std::move(relative), std::move(full), {}, nullptr});
    }
    std::vector<Result<FileStat>> stats = statAll(found, jobs);
    int64_t statProblems = 0;
    std::vector<FoundFile> kept;
    kept.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        FoundFile& f = found[i];
        const Result<FileStat>& stat = stats[i];
        const auto it = tree.stored.find(f.relative);
        StoredFile* stored = it != tree.stored.end() ? &it->second : nullptr;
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
    counts.found = static_cast<int64_t>(kept.size()) + statProblems;
    return kept;
}

// The files whose stored figures cannot be trusted (or all, for a full
// scan); the others count as unchanged.
std::vector<const FoundFile*> filesToRead(const std::vector<FoundFile>& found, bool full,
                                          ScanCounts& counts) {
    std::vector<const FoundFile*> toRead;
    for (const FoundFile& f : found) {
        const bool trusted = f.stored != nullptr && !full && f.stored->withFacts &&
                             f.stat.sameAs(f.stored->stat) &&
                             f.stat.mtimeNs < f.stored->readNs - kTimestampDoubtNs;
        if (trusted)
            ++counts.unchanged;
        else
            toRead.push_back(&f);
    }
    return toRead;
}

// The scan's transactions: files are stored in batches, each one commit
// that also takes the batch's new values into the full-text table. Commits
// only append to the log; another thread copies it into the database file
// meanwhile (a scan that reads nothing spares itself that connection).
class BatchedCommits {
public:
    BatchedCommits(VaultIndex& index, const ScanOptions& options, bool loadingEmpty, bool withCheckpointer)
        : m_db(index.db()),
          m_loadingEmpty(loadingEmpty),
          m_filesPerCommit(options.filesPerTransaction),
          m_largestCommit(options.filesPerLoadingTransaction) {
        if (withCheckpointer) m_checkpointer.emplace(index.path());
    }
    ~BatchedCommits() {
        m_tx.reset();
        if (m_autoCheckpointOff) (void)m_db.exec("PRAGMA wal_autocheckpoint = 1000");
    }
    BatchedCommits(const BatchedCommits&) = delete;
    BatchedCommits& operator=(const BatchedCommits&) = delete;

    Status start() {
        Result<int64_t> upTo = indexedValuesUpTo(m_db);
        if (!upTo) return upTo.error();
        m_indexedUpTo = *upTo;
        if (m_checkpointer && m_checkpointer->running()) {
            if (Status s = m_db.exec("PRAGMA wal_autocheckpoint = 0"); !s) return s;
            m_autoCheckpointOff = true;
        }
        return {};
    }

    // Before each file stored or removed: a transaction is open.
    Status beforeFile() {
        if (!m_tx) {
            Result<Transaction> begun = Transaction::begin(m_db);
            if (!begun) return begun.error();
            m_tx.emplace(std::move(*begun));
        }
        ++m_inBatch;
        return {};
    }

    // After each file: commits a full batch. Loading an empty index, the
    // commits grow from the usual size to the loading size: the first still
    // comes soon, the later ones are fewer.
    Status afterFile() {
        if (m_inBatch < m_filesPerCommit) return {};
        m_inBatch = 0;
        if (m_loadingEmpty) m_filesPerCommit = std::min(2 * m_filesPerCommit, m_largestCommit);
        return commit();
    }

    // Commits what is open, if anything.
    Status commit() {
        if (!m_tx) return {};
        Result<int64_t> upTo = indexNewValues(m_db, m_indexedUpTo);
        if (!upTo) return upTo.error();
        if (Status s = m_tx->commit(); !s) return s;
        m_tx.reset();
        m_indexedUpTo = *upTo;
        committed();
        return {};
    }

    // Tells the checkpointer that there is something to copy.
    void committed() {
        if (m_checkpointer) m_checkpointer->nudge();
    }

private:
    Database& m_db;
    const bool m_loadingEmpty;
    int m_filesPerCommit;
    const int m_largestCommit;
    int m_inBatch = 0;
    int64_t m_indexedUpTo = 0;
    bool m_autoCheckpointOff = false;
    std::optional<WalCheckpointer> m_checkpointer;
    std::optional<Transaction> m_tx;
};

// Reads the files on worker threads, a bounded number ahead of the one
// being stored, and stores them in list order. A stop reaches every reader
// at once; what was stored is committed and kept.
Status readAndStore(const std::vector<const FoundFile*>& toRead, int jobs, const ScanOptions& options,
                    ScanStore& store, BatchedCommits& commits, ScanCounts& counts) {
    const int64_t total = counts.found;
    OrderedWorkShape shape;
    shape.workers = jobs;
    std::function<Result<IndexedFile>(std::size_t)> read = [&](std::size_t i) -> Result<IndexedFile> {
        const FoundFile& f = *toRead[i];
        return readFileForIndex(f.full, f.relative,
                                f.stored != nullptr ? std::optional<int64_t>(f.stored->hash) : std::nullopt,
                                f.stored == nullptr || f.stored->withFacts);
    };
    std::function<Status(std::size_t, Result<IndexedFile>&)> keep = [&](std::size_t i,
                                                                        Result<IndexedFile>& r) -> Status {
        if (options.progress) options.progress(counts.unchanged + static_cast<int64_t>(i) + 1, total);
        if (!r) {
            counts.problems.push_back(r.error().message());
            return {};
        }
        ++counts.read;
        const FoundFile& f = *toRead[i];
        if (Status s = commits.beforeFile(); !s) return s;
        if (Status s = store.storeRead(f.relative, f.stored, *r); !s) return s;
        return commits.afterFile();
    };
    Status status = runInOrder<Result<IndexedFile>>(toRead.size(), shape, read, keep, options.stopRequested);
    if (status || status.error().kind() != ErrorKind::Stopped) return status;
    // Stopped: what was stored is kept; the next scan goes on from it.
    if (Status s = commits.commit(); !s) return s;
    return Error(ErrorKind::Stopped, "stopped after " + std::to_string(counts.unchanged + counts.read) +
                                         " of " + std::to_string(total) + " files");
}

Status removeVanished(const StoredFiles& stored, ScanStore& store, BatchedCommits& commits,
                      ScanCounts& counts) {
    for (const auto& [relative, file] : stored) {
        if (file.present) continue;
        if (Status s = commits.beforeFile(); !s) return s;
        if (Status s = store.removeFile(relative, file); !s) return s;
        ++counts.removed;
        if (Status s = commits.afterFile(); !s) return s;
    }
    return {};
}

// Records the scan's figures in the last commit, then makes the lookup
// indexes a first scan left out.
Status finishScan(Database& db, const ScanBegun& begun, const ScanCounts& counts, ScanStore& store,
                  BatchedCommits& commits) {
    if (Status s = commits.beforeFile(); !s) return s;
    if (Status s = store.dropUnusedPreviews(); !s) return s;
    Result<Statement> finish = db.prepare(
        "UPDATE scans SET finished_ns = ?2, found = ?3, read = ?4, unchanged = ?5, removed = ?6 WHERE id = "
        "?1");
    if (!finish) return finish.error();
    finish->bind(1, begun.scanId)
        .bind(2, wallClockNs())
        .bind(3, counts.found)
        .bind(4, counts.read)
        .bind(5, counts.unchanged)
        .bind(6, counts.removed);
    if (Status s = finish->run(); !s) return s;
    if (Status s = commits.commit(); !s) return s;
    if (begun.loadingEmpty) return makeLookupIndexesOneByOne(db, [&] { commits.committed(); });
    return {};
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
    Result<IndexIdentity> wanted = identityToScan(index, options);
    if (!wanted) return wanted.error();
    Result<ScanBegun> begun = beginScan(index, *wanted, options.full);
    if (!begun) return begun.error();
    const int jobs = resolveJobs(options.jobs);
    Result<TreeAndIndex> tree = walkTreeAndLoadIndex(index.db(), *wanted, options, jobs);
    if (!tree) return tree.error();

    ScanCounts counts;
    keepWhatCouldNotBeReached(*tree, wanted->root, counts);
    const std::vector<FoundFile> found = lookAtShardFiles(*tree, *wanted, jobs, counts);
    const std::vector<const FoundFile*> toRead = filesToRead(found, options.full, counts);
    if (options.progress) options.progress(counts.unchanged, counts.found);

    Result<ScanStore> store = ScanStore::prepare(index, begun->scanId, begun->startNs);
    if (!store) return store.error();
    BatchedCommits commits(index, options, begun->loadingEmpty, !toRead.empty());
    if (Status s = commits.start(); !s) return s.error();
    if (Status s = readAndStore(toRead, jobs, options, *store, commits, counts); !s) return s.error();
    if (Status s = removeVanished(tree->stored, *store, commits, counts); !s) return s.error();
    if (Status s = finishScan(index.db(), *begun, counts, *store, commits); !s) return s.error();
    return counts;
}

}  // namespace wurlo::index
