#include "index/readers_on_one_commit.h"

#include <algorithm>
#include <new>
#include <optional>

#include "base/spread_work.h"
#include "index/vault_index.h"

namespace wurlo::index {
namespace {

constexpr int kTries = 3;

// Begins a read transaction that holds a snapshot from now on (a plain
// BEGIN takes one only at the first read).
Status beginReading(Database& db) {
    if (Status s = db.exec("BEGIN"); !s) return s;
    Result<int64_t> read = firstNumber(db, "SELECT count(*) FROM meta");
    if (!read) return read.error();
    return {};
}

Result<Database> openReader(const std::string& path, int busyMilliseconds) {
    Result<Database> db = Database::openToRead(path);
    if (!db) return db.error();
    db->setBusyTimeout(busyMilliseconds);
    if (Status s = registerIndexFunctions(*db); !s) return s.error();
    if (Status s = beginReading(*db); !s) return s.error();
    return db;
}

}  // namespace

Result<std::vector<Database>> openReadersOnOneCommit(const std::string& path, int count,
                                                     int busyMilliseconds) {
    const auto others = static_cast<std::size_t>(std::max(count, 1) - 1);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        Result<Database> probe = openReader(path, busyMilliseconds);
        if (!probe) return probe.error();
        Result<int64_t> before = firstNumber(*probe, "PRAGMA data_version");
        if (!before) return before.error();
        // The others are opened at once, each on a thread: an opening reads
        // the schema, which is most of its time.
        std::vector<std::optional<Result<Database>>> opened(others);
        try {
            spreadWork(others, others,
                       [&](std::size_t i) { opened[i].emplace(openReader(path, busyMilliseconds)); });
        } catch (const std::bad_alloc&) {
            return Error(ErrorKind::NoMemory, "out of memory while the index was opened");
        }
        std::vector<Database> readers;
        readers.reserve(others + 1);
        readers.push_back(std::move(*probe));
        for (std::optional<Result<Database>>& db : opened) {
            if (!*db) return db->error();
            readers.push_back(std::move(**db));
        }
        if (others == 0) return readers;
        Database& first = readers.front();
        if (Status s = first.exec("COMMIT"); !s) return s.error();
        if (Status s = beginReading(first); !s) return s.error();
        Result<int64_t> after = firstNumber(first, "PRAGMA data_version");
        if (!after) return after.error();
        if (*after == *before) return readers;
    }
    return Error(ErrorKind::Busy, "the index changed while its readers were opened");
}

}  // namespace wurlo::index
