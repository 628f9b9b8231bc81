#pragma once

// Several connections to one index that read the very same commit, so that
// one question can be answered on several threads and still come out as
// from one snapshot while a scan goes on writing. SQLite offers no way to
// hand a snapshot from one connection to another here, so the first reader
// checks afterwards that no commit came while the others began: it starts
// a read, the others start theirs, and it starts a read again; if its data
// version did not move, nothing was committed in between and all of them
// read what it reads now.

#include <string>
#include <vector>

#include "base/error.h"
#include "index/sqlite_db.h"

namespace wurlo::index {

// `count` (at least 1) new connections to the index at `path`, each in a
// read transaction on one and the same commit, with the index's functions
// registered. Tries again while scans commit in between; gives up with
// ErrorKind::Busy after a few tries, when the caller answers on one
// connection instead.
[[nodiscard]] Result<std::vector<Database>> openReadersOnOneCommit(const std::string& path, int count,
                                                                   int busyMilliseconds);

}  // namespace wurlo::index
