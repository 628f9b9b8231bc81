#pragma once

// The server's connections to the index: one per worker thread, opened on
// the thread's first request and kept, each read-only (query_only), so that
// requests never wait for each other and a scan goes on writing beside them
// (WAL). Before every request the file at the index's path is looked at: when
// it is another file than the connection was opened on (replaced by a
// rename, or deleted and made anew) the connection is opened again; when it
// is gone the request fails and the server goes on serving.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "base/error.h"
#include "index/vault_index.h"

namespace wurlo::web {

class IndexReaders {
public:
    // `note` is told, once per change, in English, that the index was
    // replaced or removed, or is back.
    IndexReaders(std::string path, std::function<void(const std::string&)> note);

    [[nodiscard]] const std::string& path() const { return m_path; }

    // The calling thread's connection, valid until its next call on this
    // thread. ErrorKind::NotFound when the file is gone.
    [[nodiscard]] Result<index::VaultIndex*> forThisThread();

private:
    void noteState(int64_t identity, const std::string& text);

    std::string m_path;
    uint64_t m_id;  // tells this object's connections from an earlier one's at the same address
    std::function<void(const std::string&)> m_note;
    std::atomic<int64_t> m_lastIdentity{0};
    std::atomic<bool> m_firstOpened{false};  // inode ^ device of the file last seen; -1 when gone
};

}  // namespace wurlo::web
