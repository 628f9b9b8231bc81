/*
 * Opens an index database for reading or for writing, and converts between the paths it stores and
 * those of the file system. A path is first checked as a plain file, then its schema is inspected,
 * and only then is anything in the database changed. openForWriting takes the writer lock, leaves
 * the work to openForWritingUnderLock and puts the lock into the object it returns. openForReading
 * goes through openForWriting when the schema is old, while openAnotherReader refuses such an
 * index. Each way of opening ends by registering the SQL function, which belongs to one
 * connection.
 */
#include "index/vault_index.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/per_thread.h"
#include "finder/output_target.h"
#include "index/checked_pages.h"
#include "index/index_schema.h"
#include "index/model_name.h"
#include "index/text_fold.h"
#include "text/path_text.h"

namespace wurlo::index {
namespace {

namespace fs = std::filesystem;

// The length is given because the last of the 16 bytes is a NUL, where a string_view made from the
// bare literal would stop.
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

// A NULL on either side answers 0 and not NULL, so a NOT around the call is true for such a row.
// The text is fetched before its byte count, since fetching may convert the value and change its
// length.
void containsFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* needle = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (text == nullptr || needle == nullptr) {
        sqlite3_result_int(context, 0);
        return;
    }
    // The needle is the same for every row of a statement: folded once and
    // kept with it; each value is folded into one buffer of the thread.
    const auto* folded = static_cast<const std::string*>(sqlite3_get_auxdata(context, 1));
    std::string local;
    if (folded == nullptr) {
        local = foldCase({needle, static_cast<std::size_t>(sqlite3_value_bytes(argv[1]))});
        // SQLite keeps the copy for the next rows, or frees it if it will not.
        sqlite3_set_auxdata(context, 1, new std::string(local),
                            [](void* p) { delete static_cast<std::string*>(p); });
        // The search uses the local string, because SQLite may already have freed the copy it was
        // given.
        folded = &local;
    }
    std::string& haystack = perThread<std::string, struct HaystackTag>();
    foldCaseInto({text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))}, haystack);
    sqlite3_result_int(context, haystack.find(*folded) != std::string::npos ? 1 : 0);
}

}  // namespace

// The name is judged first, so a model file's name is refused even where no file exists yet.
Result<bool> indexFileThere(const std::string& path) {
    if (hasModelFileName(path))
        return Error(ErrorKind::Refused,
                     "\"" + path + "\" has the name form of a model file; an index needs another name");
    std::error_code ec;
    const fs::path p = toFsPath(path);
    const fs::file_status status = fs::status(p, ec);
    // Tested before ec, since a missing file may set an error code as well, and here it is an
    // answer and not a failure.
    if (status.type() == fs::file_type::not_found) return false;
    if (ec) return Error::fromErrno(ec.value(), "cannot look at \"" + path + "\"");
    if (status.type() == fs::file_type::directory)
        return Error(ErrorKind::IsAFolder, "\"" + path + "\" is a folder");
    if (status.type() != fs::file_type::regular)
        return Error(ErrorKind::NotAFile, "\"" + path + "\" is not a file");
    std::ifstream in(p, std::ios::binary);
    if (!in) return Error(ErrorKind::NoPermission, "cannot read \"" + path + "\"");
    std::string head(kSqliteMagic.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    // An empty file counts as no index: SQLite takes it for a new database, so a writer may fill
    // it. One of 1 to 15 bytes is refused below.
    if (got == 0) return false;
    if (got < head.size() || head != kSqliteMagic)
        return Error(ErrorKind::Refused, "\"" + path + "\" is not a WURLO index (not a database)");
    return true;
}

namespace {

// The WAL mode is kept in the file, but the other settings last only as long as the connection, so
// each opening for writing sets them again. A negative cache_size counts KiB: 262144 KiB are 256
// MiB.
Status configureForWriting(Database& db) {
    // WAL: readers go on reading the last commit while a scan writes, and
    // a commit is atomic on a crash. NORMAL keeps every commit consistent;
    // a power cut may lose the last ones, which the next scan reads again.
    if (Status s = db.exec("PRAGMA journal_mode = WAL"); !s) return s;
    if (Status s = db.exec("PRAGMA synchronous = NORMAL"); !s) return s;
    // The value indexes take keys in no order: a cache that holds their
    // pages spares the scan rereading them from the file at every insert.
    return db.exec("PRAGMA cache_size = -262144; PRAGMA temp_store = MEMORY");
}

// Rewrites every page of an index written before pages carried checksums,
// with room for them (one VACUUM, outside any transaction).
Status addPageChecksums(Database& db) {
    // A run stopped after the VACUUM but before the schema update leaves the old version number in
    // place; the next opening comes here again and finds the work done.
    if (pagesCarryChecksums(db.handle())) return {};
    if (!reserveChecksumBytes(db.handle())) return db.lastError("cannot make the index's page checksums");
    if (Status s = db.exec("VACUUM"); !s) return s;
    if (!pagesCarryChecksums(db.handle()))
        return Error(ErrorKind::Other, "the index's pages could not be given checksums");
    return {};
}

}  // namespace

Status registerIndexFunctions(Database& db) {
    // The function answers the same for the same arguments, which SQLITE_DETERMINISTIC tells
    // SQLite, so that it may save calls.
    if (sqlite3_create_function(db.handle(), "wurlo_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                containsFunction, nullptr, nullptr) != SQLITE_OK)
        return db.lastError("cannot register a database function");
    return {};
}

// The lock is the open transaction and not the presence of the file: a ".lock" file left on disk
// blocks nobody. The returned object keeps the connection, and with it the lock.
Result<WriterLock> WriterLock::acquire(const std::string& indexPath, int waitMilliseconds) {
    const std::string lockPath = indexPath + ".lock";
    Result<Database> db = Database::open(lockPath, true);
    if (!db) return db.error();
    // Must come before BEGIN EXCLUSIVE, which is the statement that waits for another writer.
    db->setBusyTimeout(waitMilliseconds);
    // The lock file holds no tables; an exclusive transaction on it is the
    // lock, and the operating system drops it with the process.
    if (Status s = db->exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE"); !s) {
        // Only a busy lock gets the message about another run; other failures pass unchanged. The
        // seconds are cut to whole ones, so 1500 ms reads as "1 s".
        if (s.error().kind() == ErrorKind::Busy)
            return Error(ErrorKind::Busy, "the index \"" + indexPath +
                                              "\" is being written by another run; gave up after " +
                                              std::to_string(waitMilliseconds / 1000) + " s");
        return s.error();
    }
    return WriterLock(std::move(*db));
}

Result<VaultIndex> VaultIndex::openForReading(const std::string& path, int lockWaitMilliseconds) {
    Result<bool> exists = indexFileThere(path);
    if (!exists) return exists.error();
    if (!*exists) return Error(ErrorKind::NotFound, "no index at \"" + path + "\"");
    Result<Database> db = Database::openToRead(path);
    if (!db) return db.error();
    db->setBusyTimeout(lockWaitMilliseconds);
    Result<SchemaState> state = inspectSchema(*db, path);
    if (!state) return state.error();
    if (state->empty)
        return Error(ErrorKind::Refused, "\"" + path + "\" is not a WURLO index (an empty database)");
    if (state->version < kSchemaVersion) {
        // The one write a question makes: an index of an older version is
        // brought up to date first, by a writer of its own.
        Result<VaultIndex> writer = openForWriting(path, lockWaitMilliseconds);
        // The writer's kind of error is kept, so a caller still sees Busy when a scan holds the
        // lock. On success the writer ends with this block and releases its lock; the reader
        // returned below holds none.
        if (!writer)
            return Error(writer.error().kind(),
                         "the index \"" + path + "\" is of an older version (" +
                             std::to_string(state->version) +
                             ") and cannot be brought up to date: " + writer.error().message());
    }
    if (Status s = registerIndexFunctions(*db); !s) return s.error();
    return VaultIndex(path, std::move(*db), std::nullopt);
}

Result<VaultIndex> VaultIndex::openAnotherReader(const std::string& path, int lockWaitMilliseconds) {
    Result<Database> db = Database::openToRead(path);
    if (!db) return db.error();
    db->setBusyTimeout(lockWaitMilliseconds);
    Result<SchemaState> state = inspectSchema(*db, path);
    if (!state) return state.error();
    // Nothing is brought up to date here, so openForReading must have succeeded on this path
    // first; an older schema is refused like an empty database.
    if (state->empty || state->version != kSchemaVersion)
        return Error(ErrorKind::Refused, "\"" + path + "\" is not a WURLO index of this version");
    if (Status s = registerIndexFunctions(*db); !s) return s.error();
    return VaultIndex(path, std::move(*db), std::nullopt);
}

Result<VaultIndex> VaultIndex::openForWriting(const std::string& path, int lockWaitMilliseconds) {
    // Checked before the lock is taken, so that a refused path gets no lock file beside it.
    if (Result<bool> exists = indexFileThere(path); !exists) return exists.error();
    Result<WriterLock> lock = WriterLock::acquire(path, lockWaitMilliseconds);
    if (!lock) return lock.error();
    Result<VaultIndex> index = openForWritingUnderLock(path, lockWaitMilliseconds);
    if (!index) return index.error();
    // From here the lock lives as long as the index object. On the error returns above, the local
    // lock goes out of scope and is released.
    index->m_lock.emplace(std::move(*lock));
    return index;
}

// The caller must hold the writer lock, as nothing here takes it. The index returned carries no
// lock of its own.
Result<VaultIndex> VaultIndex::openForWritingUnderLock(const std::string& path, int busyMilliseconds) {
    if (Result<bool> exists = indexFileThere(path); !exists) return exists.error();
    Result<Database> db = Database::open(path, true);
    if (!db) return db.error();
    db->setBusyTimeout(busyMilliseconds);
    Result<SchemaState> state = inspectSchema(*db, path);
    if (!state) return state.error();
    // A new index's pages carry checksums from its first write on; an older
    // one's are rewritten with them once.
    if (state->empty && !reserveChecksumBytes(db->handle()))
        return db->lastError("cannot make the index's page checksums");
    // Switching to WAL writes the header of the file, so the checksum bytes of a new index must be
    // reserved before this.
    if (Status s = configureForWriting(*db); !s) return s.error();
    if (!state->empty && state->version < kFirstCheckedVersion)
        if (Status s = addPageChecksums(*db); !s) return s.error();
    // A new database starts from version 0, an older one from the version it holds; one that is up
    // to date skips the step.
    if (state->empty || state->version < kSchemaVersion) {
        if (Status s = applySchema(*db, state->empty ? 0 : state->version, kSchemaVersion); !s)
            return s.error();
    }
    if (Status s = registerIndexFunctions(*db); !s) return s.error();
    return VaultIndex(path, std::move(*db), std::nullopt);
}

// A schema name cannot be a bound parameter, so it is pasted into the SQL and must be a plain name
// chosen by the program. An absent key and an empty value both come back as an empty string.
Result<std::string> metaValue(Database& db, const std::string& key, const std::string& schema) {
    Result<Statement> st = db.prepare("SELECT value FROM " + schema + ".meta WHERE key = ?1");
    if (!st) return st.error();
    st->bind(1, key);
    Result<bool> row = st->step();
    if (!row) return row.error();
    return *row ? st->columnText(0) : std::string();
}

Result<std::optional<IndexIdentity>> VaultIndex::identity() {
    Result<std::string> root = metaValue(m_db, "root");
    if (!root) return root.error();
    // The root marks a written identity: without it the other values are not read.
    if (root->empty()) return std::optional<IndexIdentity>();
    IndexIdentity id;
    id.root = *root;
    Result<std::string> index = metaValue(m_db, "shard_index");
    Result<std::string> count = metaValue(m_db, "shard_count");
    Result<std::string> latest = metaValue(m_db, "latest_only");
    if (!index) return index.error();
    if (!count) return count.error();
    if (!latest) return latest.error();
    // Absent shard values stand for the whole folder, shard 0 of 1.
    id.shardIndex = index->empty() ? 0 : std::stoi(*index);
    id.shardCount = count->empty() ? 1 : std::stoi(*count);
    id.latestOnly = *latest == "1";
    return std::optional<IndexIdentity>(id);
}

// Existing keys are replaced. The entries are written one by one, so without the caller's
// transaction a failure midway could leave a new root beside old shard values.
Status VaultIndex::storeIdentity(const IndexIdentity& id) {
    Result<Statement> st = m_db.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES (?1, ?2)");
    if (!st) return st.error();
    const std::pair<const char*, std::string> entries[] = {
        {"application", "wurlo-index"},
        {"root", id.root},
        {"shard_index", std::to_string(id.shardIndex)},
        {"shard_count", std::to_string(id.shardCount)},
        {"latest_only", id.latestOnly ? "1" : "0"},
    };
    for (const auto& [key, value] : entries) {
        st->bind(1, std::string_view(key)).bind(2, std::string_view(value));
        if (Status s = st->run(); !s) return s;
    }
    return {};
}

std::string fullPath(const std::string& root, std::string relative) {
    for (char& c : relative)
        if (c == '/') c = kNativeSeparator;
    // A root such as "/" already ends in a separator and gets no second one: "/" and "a/b" give
    // "/a/b".
    if (!root.empty() && isFolderSeparator(root.back())) return root + relative;
    return root + kNativeSeparator + relative;
}

std::string storedPath(const std::string& root, const std::string& full) {
    std::string relative = full;
    const bool rootEnds = !root.empty() && isFolderSeparator(root.back());
    // The character after the root must be a separator, or a neighbouring folder would match. With
    // the root "/data/v", "/data/v/a" has '/' at 7 and gives "a", while "/data/v2/a" has '2' there
    // and stays whole. The root itself stays whole too, and the comparison is exact, case
    // included.
    if (!root.empty() && full.size() > root.size() && full.compare(0, root.size(), root) == 0 &&
        (rootEnds || isFolderSeparator(full[root.size()])))
        relative = full.substr(root.size() + (rootEnds ? 0 : 1));
    // Where '/' is the native separator nothing is replaced, because a backslash may be part of a
    // file name there.
    if (kNativeSeparator != '/')
        for (char& c : relative)
            if (c == kNativeSeparator) c = '/';
    return relative;
}

}  // namespace wurlo::index
