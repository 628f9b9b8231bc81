#include "web/index_readers.h"

#include <optional>

#include "base/per_thread.h"
#include "index/file_stat.h"

namespace wurlo::web {
namespace {

// How long a read waits for a lock: only a checkpoint that resets the log
// can hold one, and briefly.
constexpr int kBusyMilliseconds = 5000;

std::atomic<uint64_t> nextReadersId{1};

struct ThreadConnection {
    uint64_t owner = 0;
    int64_t inode = 0;
    int64_t device = 0;
    std::optional<index::VaultIndex> index;
};

// The calling thread's connection.
ThreadConnection& threadConnection() {
    return perThread<ThreadConnection, struct ConnectionTag>();
}

}  // namespace

IndexReaders::IndexReaders(std::string path, std::function<void(const std::string&)> note)
    : m_path(std::move(path)), m_id(nextReadersId++), m_note(std::move(note)) {}

void IndexReaders::noteState(int64_t identity, const std::string& text) {
    const int64_t before = m_lastIdentity.exchange(identity);
    if (before != identity && before != 0 && m_note) m_note(text);
}

Result<index::VaultIndex*> IndexReaders::forThisThread() {
    ThreadConnection& connection = threadConnection();
    Result<index::FileStat> stat = index::statFile(m_path);
    if (!stat || !stat->regularFile) {
        connection.index.reset();
        noteState(-1, "the index \"" + m_path + "\" is gone; requests fail until it is back");
        return Error(ErrorKind::NotFound, "no index at \"" + m_path + "\"");
    }
    const bool same = connection.owner == m_id && connection.index && connection.inode == stat->inode &&
                      connection.device == stat->device;
    if (!same) {
        connection.index.reset();
        // The first connection of the process checks the file itself; the
        // others must not open it beside SQLite (see openAnotherReader).
        Result<index::VaultIndex> opened =
            m_firstOpened.exchange(true) ? index::VaultIndex::openAnotherReader(m_path, kBusyMilliseconds)
                                         : index::VaultIndex::openForReading(m_path, kBusyMilliseconds);
        if (!opened) m_firstOpened = false;
        if (!opened) return opened.error();
        // The server never writes: a statement that would is refused by SQLite.
        if (Status s = opened->db().exec("PRAGMA query_only = ON"); !s) return s.error();
        connection.owner = m_id;
        connection.inode = stat->inode;
        connection.device = stat->device;
        connection.index.emplace(std::move(*opened));
    }
    noteState(stat->inode ^ (stat->device << 1),
              "the index \"" + m_path + "\" was replaced; reading the new one");
    return &*connection.index;
}

}  // namespace wurlo::web
