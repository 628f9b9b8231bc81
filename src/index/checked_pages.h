#pragma once

// Page checksums for the index's database files: every page an index
// writes carries a CRC-32 of its bytes in the page's last four bytes (the
// space SQLite's file format reserves for such use), and every page read
// from the database file is checked against it before SQLite sees it. A
// page that does not match fails the read with SQLITE_IOERR_DATA, which the
// index reports as a damaged index: a question on a damaged index is
// refused, never answered from the damage.
//
// The checks live in a VFS that wraps the system's own (SQLite's file layer);
// only main database files are checked. Pages read from the write-ahead log
// are covered by the log's own checksums. An index whose header says it
// carries checksums (application id, schema version 3 or later) but whose
// reserved bytes are not those of a checksum is damaged too.

#include <sqlite3.h>

namespace wurlo::index {

// Bytes at the end of each page that hold its checksum.
inline constexpr int kChecksumBytes = 4;

// The first schema version whose pages carry checksums.
inline constexpr int kFirstCheckedVersion = 3;

// The name of the checking VFS, registered with SQLite on the first call.
[[nodiscard]] const char* checkedPagesVfs();

// Makes the pages of an empty database carry checksums from its first
// write on; an existing one takes them at its next VACUUM.
[[nodiscard]] bool reserveChecksumBytes(sqlite3* db);

// Whether the open database's pages carry checksums.
[[nodiscard]] bool pagesCarryChecksums(sqlite3* db);

}  // namespace wurlo::index
