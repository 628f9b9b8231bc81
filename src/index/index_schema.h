#pragma once

// The index's tables, their version and the way an existing database is
// taken up. The layout is described in docs/INDEX.md; PRAGMA user_version
// holds its version and PRAGMA application_id marks the file as an index,
// so a database of another program is never mistaken for one.

#include <functional>
#include <string>

#include "base/error.h"
#include "index/sqlite_db.h"

namespace wurlo::index {

// "WRLO" as a big-endian number.
inline constexpr int kApplicationId = 0x57524C4F;
// The version this program writes; older ones are migrated on opening.
inline constexpr int kSchemaVersion = 4;

// What a database file holds before anything is written to it.
struct SchemaState {
    bool empty = false;  // a new or empty database: the schema is to be made
    int version = 0;     // user_version of an index
};

// Reads, without writing, whether the open database is an index this
// program can use. Refuses (ErrorKind::Refused) a database of another
// program or one of a newer schema; `path` names it in the message.
[[nodiscard]] Result<SchemaState> inspectSchema(Database& db, const std::string& path);

// Makes the schema up to `version` (1 .. kSchemaVersion) in an empty
// database, or brings an index of an older version up to it, in one
// transaction of its own.
Status applySchema(Database& db, int fromVersion, int toVersion);

// Adds to the full-text table the params rows with ids above `indexedUpTo`
// and returns the highest id now indexed. Writers call it before every
// commit (a transaction of theirs must be open).
[[nodiscard]] Result<int64_t> indexNewValues(Database& db, int64_t indexedUpTo);

// The lookup indexes (by model, file, value, number, component name and
// scan) are left out while a first scan loads an empty index and made in
// one pass at its end; a mark in `meta` says they are still to be made, so
// a scan stopped before its end leaves an index that answers rightly, only
// more slowly, and the next writer makes them. The full-text table is kept
// up to date all along. These three run inside the caller's transaction.
[[nodiscard]] Result<bool> lookupIndexesPending(Database& db);
Status dropLookupIndexes(Database& db);
Status makeLookupIndexes(Database& db);
// The same outside any transaction: each index is made and committed on its
// own, and `committed` is called after each commit, so that the log's pages
// of one can be copied into the file while the next is made. One stopped
// half-way leaves the mark, and the next writer makes the rest.
Status makeLookupIndexesOneByOne(Database& db, const std::function<void()>& committed);

// The highest params id the full-text table holds after the last commit.
[[nodiscard]] Result<int64_t> indexedValuesUpTo(Database& db);

}  // namespace wurlo::index
