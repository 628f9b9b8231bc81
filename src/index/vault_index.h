#pragma once

// One index database on disk: opened for asking (queries never wait for a
// scan; WAL lets them read while it writes) or for writing (a scan or a
// merge), which holds the index's writer lock for as long as the object
// lives. Every check happens before anything is written: a file that is not
// an index, an index of a newer schema, a path with a model file's name form
// or a folder are refused and left as they are.

#include <optional>
#include <string>

#include "base/error.h"
#include "index/sqlite_db.h"

namespace wurlo::index {

// What the files of an index were taken from: the folder (absolute, without
// a trailing separator), the shard and whether only newest versions were
// taken. A scan or merge keeps it in the index and refuses another one.
struct IndexIdentity {
    std::string root;
    int shardIndex = 0;
    int shardCount = 1;
    bool latestOnly = false;

    [[nodiscard]] bool operator==(const IndexIdentity&) const = default;
};

// The writer lock: a small lock file beside the index, held through
// SQLite's own file locking, so that a killed writer releases it at once.
class WriterLock {
public:
    [[nodiscard]] static Result<WriterLock> acquire(const std::string& indexPath, int waitMilliseconds);
    WriterLock(WriterLock&&) noexcept = default;
    WriterLock& operator=(WriterLock&&) noexcept = default;

private:
    explicit WriterLock(Database db) : m_db(std::move(db)) {}
    Database m_db;
};

class VaultIndex {
public:
    // The index must exist. An older schema is brought up to date first
    // (taking the writer lock for that moment).
    [[nodiscard]] static Result<VaultIndex> openForReading(const std::string& path, int lockWaitMilliseconds);
    // Another connection to an index this process has opened for reading
    // already, for a thread of its own: checked through SQLite alone.
    // Closing any other descriptor of the file would drop the locks that
    // SQLite's connections in this process hold on it, and a scan could
    // then overwrite pages they are reading.
    [[nodiscard]] static Result<VaultIndex> openAnotherReader(const std::string& path,
                                                              int lockWaitMilliseconds);
    // Creates the index when missing; waits up to lockWaitMilliseconds for
    // a scan or merge that holds it, then fails with ErrorKind::Busy.
    [[nodiscard]] static Result<VaultIndex> openForWriting(const std::string& path, int lockWaitMilliseconds);
    // Opens (creating it when missing) an index for writing whose writer
    // lock the caller already holds under another name: a new index built
    // beside its target and renamed into place when complete.
    [[nodiscard]] static Result<VaultIndex> openForWritingUnderLock(const std::string& path,
                                                                    int busyMilliseconds);

    [[nodiscard]] Database& db() { return m_db; }
    [[nodiscard]] const std::string& path() const { return m_path; }

    // nullopt for an index nothing was written into yet.
    [[nodiscard]] Result<std::optional<IndexIdentity>> identity();
    // Within a transaction of the caller.
    Status storeIdentity(const IndexIdentity& identity);

private:
    VaultIndex(std::string path, Database db, std::optional<WriterLock> lock)
        : m_path(std::move(path)), m_db(std::move(db)), m_lock(std::move(lock)) {}

    std::string m_path;
    Database m_db;
    std::optional<WriterLock> m_lock;
};

// Refusals that need no database: a folder, a model file's name form, or a
// file that does not begin like an SQLite database. Returns whether a
// non-empty file is there.
[[nodiscard]] Result<bool> indexFileThere(const std::string& path);

// Registers the functions the index's SQL uses on a connection:
// wurlo_contains(text, needle) compares without regard to case (ASCII and
// the Latin letters of Windows-1252).
Status registerIndexFunctions(Database& db);

// The path a person can open: the index's folder (its meta value "root")
// and a file's path relative to it, with the platform's separator.
[[nodiscard]] std::string fullPath(const std::string& root, std::string relative);
// The other way: the stored path of a full path below `root` ("/" between
// folders); the full path itself, with "/", where it lies elsewhere.
[[nodiscard]] std::string storedPath(const std::string& root, const std::string& full);

// Reads one text value of the meta table of the database under `schema`
// ("main" or an attached name); empty when absent.
[[nodiscard]] Result<std::string> metaValue(Database& db, const std::string& key,
                                            const std::string& schema = "main");

}  // namespace wurlo::index
