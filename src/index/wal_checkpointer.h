#pragma once

// Copies a scan's committed pages from the write-ahead log into the
// database file on a thread of its own, with a connection of its own, so
// that the writing thread never waits for that copy (nor for its flush to
// disk) inside a commit. A checkpoint is safe at any moment: a process
// killed in the middle of one leaves the log to finish it on the next open.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "index/sqlite_db.h"

namespace wurlo::index {

class WalCheckpointer {
public:
    // Opens a second connection to the index at `path`; when it cannot,
    // running() is false and the writer's own connection is to checkpoint.
    explicit WalCheckpointer(const std::string& path);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    [[nodiscard]] bool running() const { return m_thread.joinable(); }
    // Called after each commit: there is something to copy.
    void nudge();

private:
    void run();

    Database m_db;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace wurlo::index
