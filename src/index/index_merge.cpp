#include "index/index_merge.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <unordered_map>

#include "index/file_stat.h"
#include "index/index_schema.h"
#include "index/vault_index.h"
#include "text/path_text.h"

namespace wurlo::index {
namespace {

namespace fs = std::filesystem;

struct Shard {
    std::string path;
    VaultIndex index;
    IndexIdentity identity;
    int64_t lastScan = 0;
    int64_t lastScanStart = 0;
};

Result<std::pair<int64_t, int64_t>> lastFinishedScan(Database& db, const std::string& path) {
    Result<Statement> st =
        db.prepare("SELECT id, started_ns, finished_ns FROM scans ORDER BY id DESC LIMIT 1");
    if (!st) return st.error();
    Result<bool> row = st->step();
    if (!row) return row.error();
    if (!*row || st->columnIsNull(2))
        return Error(ErrorKind::Refused,
                     "the shard \"" + path + "\" has no finished scan; scan it again first");
    return std::make_pair(st->columnInt(0), st->columnInt(1));
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(toFsPath(a), toFsPath(b), ec);
}

// Copies the rows of a table that belong to files, in the table's own order
// (`order`, an ORDER BY clause or empty): the file id becomes the joined
// index's id of that file, the other columns (named in `columns`, `count` of
// them) keep their values and types.
Status copyFileRows(Database& in, Database& out, const std::string& table, const std::string& columns,
                    int count, const std::string& order,
                    const std::unordered_map<int64_t, int64_t>& fileIds) {
    Result<Statement> select = in.prepare("SELECT file_id, " + columns + " FROM " + table + order);
    if (!select) return select.error();
    std::string places = "?1";
    for (int i = 2; i <= count + 1; ++i) places += ", ?" + std::to_string(i);
    Result<Statement> insert =
        out.prepare("INSERT INTO " + table + "(file_id, " + columns + ") VALUES (" + places + ")");
    if (!insert) return insert.error();
    for (;;) {
        Result<bool> row = select->step();
        if (!row) return row.error();
        if (!*row) break;
        insert->bind(1, fileIds.at(select->columnInt(0)));
        for (int column = 1; column <= count; ++column) insert->bindColumn(column + 1, *select, column);
        if (Status s = insert->run(); !s) return s;
    }
    return {};
}

Status copyShard(Shard& shard, Database& out, int64_t mergeScan, MergeCounts& counts) {
    Database& in = shard.index.db();
    std::unordered_map<int64_t, int64_t> fileIds;
    {
        // Every column of a file but its id and scan, as the shard holds it.
        const std::string columns =
            "path, size, mtime_ns, ctime_ns, inode, device, hash, model_type, release, kind, model_key, "
            "read_ns, read_ok, complete, problem, facts_read, volume, surface_area, density, mass, "
            "default_density, gravity_x, gravity_y, gravity_z, material, material_density, units, "
            "preview_hash";
        constexpr int kColumns = 28;
        Result<Statement> select = in.prepare("SELECT id, " + columns + " FROM files");
        if (!select) return select.error();
        std::string places;
        for (int c = 1; c <= kColumns + 1; ++c) places += (c == 1 ? "?" : ", ?") + std::to_string(c);
        Result<Statement> insert =
            out.prepare("INSERT INTO files(" + columns + ", scan_id) VALUES (" + places + ")");
        if (!insert) return insert.error();
        for (;;) {
            Result<bool> row = select->step();
            if (!row) return row.error();
            if (!*row) break;
            for (int c = 1; c <= kColumns; ++c) insert->bindColumn(c, *select, c);
            insert->bind(kColumns + 1, mergeScan);
            if (Status s = insert->run(); !s) return s;
            fileIds.emplace(select->columnInt(0), sqlite3_last_insert_rowid(out.handle()));
            ++counts.files;
        }
    }
    {
        Result<Statement> select = in.prepare("SELECT hash, width, height, jpeg FROM previews");
        if (!select) return select.error();
        Result<Statement> insert =
            out.prepare("INSERT OR IGNORE INTO previews(hash, width, height, jpeg) VALUES (?1, ?2, ?3, ?4)");
        if (!insert) return insert.error();
        for (;;) {
            Result<bool> row = select->step();
            if (!row) return row.error();
            if (!*row) break;
            for (int c = 1; c <= 4; ++c) insert->bindColumn(c, *select, c - 1);
            if (Status s = insert->run(); !s) return s;
        }
    }
    if (Status s = copyFileRows(in, out, "params", "position, name, name_key, type, value, number", 6,
                                " ORDER BY id", fileIds);
        !s)
        return s;
    if (Status s =
            copyFileRows(in, out, "components", "position, name, name_key, kind, quantity", 5, "", fileIds);
        !s)
        return s;
    // The history: the shard's last scan becomes the merge, older scans
    // keep their moments under no scan of the joined index.
    Result<Statement> selectChanges =
        in.prepare("SELECT id, scan_id, at_ns, path, change FROM changes ORDER BY id");
    if (!selectChanges) return selectChanges.error();
    Result<Statement> insertChange =
        out.prepare("INSERT INTO changes(scan_id, at_ns, path, change) VALUES (?1, ?2, ?3, ?4)");
    if (!insertChange) return insertChange.error();
    Result<Statement> selectValues =
        in.prepare("SELECT position, name, old_value, new_value FROM value_changes WHERE change_id = ?1");
    if (!selectValues) return selectValues.error();
    Result<Statement> insertValue = out.prepare(
        "INSERT INTO value_changes(change_id, position, name, old_value, new_value) VALUES (?1, ?2, ?3, ?4, "
        "?5)");
    if (!insertValue) return insertValue.error();
    for (;;) {
        Result<bool> row = selectChanges->step();
        if (!row) return row.error();
        if (!*row) break;
        insertChange->bind(1, selectChanges->columnInt(1) == shard.lastScan ? mergeScan : int64_t{0})
            .bind(2, selectChanges->columnInt(2))
            .bind(3, selectChanges->columnText(3))
            .bind(4, selectChanges->columnText(4));
        if (Status s = insertChange->run(); !s) return s;
        const int64_t changeId = sqlite3_last_insert_rowid(out.handle());
        selectValues->bind(1, selectChanges->columnInt(0));
        for (;;) {
            Result<bool> v = selectValues->step();
            if (!v) {
                selectValues->reset();
                return v.error();
            }
            if (!*v) break;
            insertValue->bind(1, changeId)
                .bind(2, selectValues->columnInt(0))
                .bind(3, selectValues->columnText(1));
            if (!selectValues->columnIsNull(2)) insertValue->bind(4, selectValues->columnText(2));
            if (!selectValues->columnIsNull(3)) insertValue->bind(5, selectValues->columnText(3));
            if (Status s = insertValue->run(); !s) {
                selectValues->reset();
                return s;
            }
        }
        selectValues->reset();
    }
    return {};
}

// Opens every shard and refuses a set that does not make one index: other
// folders, other shard counts or choices of versions, a shard twice or
// missing, the target among them.
Result<std::vector<Shard>> openShards(const std::string& target, const std::vector<std::string>& shardPaths,
                                      int lockWaitMilliseconds) {
    if (shardPaths.empty()) return Error(ErrorKind::Refused, "no shard given");
    std::vector<Shard> shards;
    std::map<int, std::string> byIndex;
    for (const std::string& path : shardPaths) {
        if (sameFile(path, target))
            return Error(ErrorKind::Refused,
                         "the joined index \"" + target + "\" cannot be one of its shards");
        Result<VaultIndex> index = VaultIndex::openForReading(path, lockWaitMilliseconds);
        if (!index) return index.error();
        Result<std::optional<IndexIdentity>> identity = index->identity();
        if (!identity) return identity.error();
        if (!*identity) return Error(ErrorKind::Refused, "the shard \"" + path + "\" was never scanned");
        Result<std::pair<int64_t, int64_t>> last = lastFinishedScan(index->db(), path);
        if (!last) return last.error();
        const IndexIdentity& id = **identity;
        if (!shards.empty()) {
            const IndexIdentity& first = shards.front().identity;
            if (id.root != first.root)
                return Error(ErrorKind::Refused, "the shard \"" + path + "\" is of the folder \"" + id.root +
                                                     "\", not \"" + first.root + "\"");
            if (id.shardCount != first.shardCount)
                return Error(ErrorKind::Refused, "the shard \"" + path + "\" is one of " +
                                                     std::to_string(id.shardCount) + " shards, not of " +
                                                     std::to_string(first.shardCount));
            if (id.latestOnly != first.latestOnly)
                return Error(ErrorKind::Refused,
                             "the shard \"" + path + "\" took " +
                                 (id.latestOnly ? "newest versions only" : "every version") + ", unlike \"" +
                                 shards.front().path + "\"");
        }
        if (const auto [it, inserted] = byIndex.emplace(id.shardIndex, path); !inserted)
            return Error(ErrorKind::Refused, "\"" + path + "\" and \"" + it->second + "\" are both shard " +
                                                 std::to_string(id.shardIndex) + "/" +
                                                 std::to_string(id.shardCount));
        shards.push_back({path, std::move(*index), id, last->first, last->second});
    }
    const IndexIdentity& first = shards.front().identity;
    std::string missing;
    for (int k = 0; k < first.shardCount; ++k)
        if (byIndex.count(k) == 0)
            missing +=
                (missing.empty() ? "" : ", ") + std::to_string(k) + "/" + std::to_string(first.shardCount);
    if (!missing.empty())
        return Error(ErrorKind::Refused, "shard " + missing + " of \"" + first.root + "\" is missing");
    return shards;
}

// Replaces whatever `out` holds by the shards' rows, in one transaction.
Result<MergeCounts> joinInto(VaultIndex& out, std::vector<Shard>& shards, const std::string& target) {
    IndexIdentity joined = shards.front().identity;
    joined.shardIndex = 0;
    joined.shardCount = 1;
    Result<std::optional<IndexIdentity>> existing = out.identity();
    if (!existing) return existing.error();
    if (*existing && !(**existing == joined))
        return Error(ErrorKind::Refused, "the index \"" + target +
                                             "\" holds another folder or shard than \"" + joined.root +
                                             "\"; join into a new index");

    Database& db = out.db();
    Result<Transaction> tx = Transaction::begin(db);
    if (!tx) return tx.error();
    if (Status s = out.storeIdentity(joined); !s) return s.error();
    if (Status s = db.exec(
            "INSERT INTO params_fts(params_fts) VALUES('delete-all');"
            "DROP TRIGGER params_fts_delete;"
            "DELETE FROM params; DELETE FROM components; DELETE FROM files; DELETE FROM previews;"
            "DELETE FROM value_changes; DELETE FROM changes;"
            "CREATE TRIGGER params_fts_delete AFTER DELETE ON params BEGIN "
            "INSERT INTO params_fts(params_fts, rowid, value) VALUES ('delete', old.id, old.value); END;");
        !s)
        return s.error();
    // The rows go in faster without the lookup indexes; they are made again
    // in the same transaction, each in one sorted pass.
    if (Status s = dropLookupIndexes(db); !s) return s.error();
    // The joined scan began when the earliest shard's last scan began, so
    // that the next scan's doubt about recent times covers every shard.
    int64_t started = shards.front().lastScanStart;
    for (const Shard& s : shards) started = std::min(started, s.lastScanStart);
    Result<Statement> scan =
        db.prepare("INSERT INTO scans(started_ns, finished_ns, full_scan) VALUES (?1, ?2, 0)");
    if (!scan) return scan.error();
    scan->bind(1, started).bind(2, wallClockNs());
    if (Status s = scan->run(); !s) return s.error();
    const int64_t mergeScan = sqlite3_last_insert_rowid(db.handle());

    MergeCounts counts;
    for (Shard& shard : shards) {
        if (Status s = copyShard(shard, db, mergeScan, counts); !s) return s.error();
        ++counts.shards;
    }
    if (Status s = db.exec("INSERT INTO params_fts(params_fts) VALUES('rebuild')"); !s) return s.error();
    Result<Statement> finish = db.prepare("UPDATE scans SET found = ?2, read = ?2 WHERE id = ?1");
    if (!finish) return finish.error();
    finish->bind(1, mergeScan).bind(2, counts.files);
    if (Status s = finish->run(); !s) return s.error();
    if (Status s = makeLookupIndexes(db); !s) return s.error();
    if (Status s = tx->commit(); !s) return s.error();
    return counts;
}

// Removes a database file and the log and shared memory beside it.
Status removeDatabaseFiles(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        fs::remove(toFsPath(path + suffix), ec);
        if (ec) return Error::fromErrno(ec.value(), "cannot remove \"" + path + suffix + "\"");
    }
    return {};
}

// Builds the joined index beside the target and renames it into place
// once complete: a merge killed on the way leaves no index at the target,
// and the next merge removes what it left.
Result<MergeCounts> joinIntoNewIndex(const std::string& target, std::vector<Shard>& shards,
                                     int lockWaitMilliseconds) {
    const std::string building = target + ".merging";
    if (Status s = removeDatabaseFiles(building); !s) return s.error();
    // A log without its database is left from a database removed by hand:
    // it must not be taken up by the new one.
    if (Status s = removeDatabaseFiles(target); !s) return s.error();
    MergeCounts counts;
    {
        Result<VaultIndex> out = VaultIndex::openForWritingUnderLock(building, lockWaitMilliseconds);
        if (!out) return out.error();
        Result<MergeCounts> joined = joinInto(*out, shards, target);
        if (!joined) return joined.error();
        counts = *joined;
        // Every page in the file, and the log empty, before the file moves.
        if (Status s = out->db().exec("PRAGMA wal_checkpoint(TRUNCATE)"); !s) return s.error();
    }
    std::error_code ec;
    fs::rename(toFsPath(building), toFsPath(target), ec);
    if (ec) return Error::fromErrno(ec.value(), "cannot rename \"" + building + "\" to \"" + target + "\"");
    (void)removeDatabaseFiles(building);
    return counts;
}

}  // namespace

Result<MergeCounts> mergeShards(const std::string& target, const std::vector<std::string>& shardPaths,
                                int lockWaitMilliseconds) {
    Result<std::vector<Shard>> shards = openShards(target, shardPaths, lockWaitMilliseconds);
    if (!shards) return shards.error();
    Result<bool> existing = indexFileThere(target);
    if (!existing) return existing.error();
    Result<WriterLock> lock = WriterLock::acquire(target, lockWaitMilliseconds);
    if (!lock) return lock.error();
    // Looked at again under the lock: another merge may have made it.
    existing = indexFileThere(target);
    if (!existing) return existing.error();
    if (!*existing) return joinIntoNewIndex(target, *shards, lockWaitMilliseconds);
    // Onto an existing index: one transaction replaces its rows, so a merge
    // killed on the way leaves the index as it was.
    Result<VaultIndex> out = VaultIndex::openForWritingUnderLock(target, lockWaitMilliseconds);
    if (!out) return out.error();
    return joinInto(*out, *shards, target);
}

}  // namespace wurlo::index
