#include "index/wal_checkpointer.h"

#include <optional>
#include <utility>

#include "base/thread_start.h"

namespace wurlo::index {

WalCheckpointer::WalCheckpointer(const std::string& path) {
    Result<Database> db = Database::open(path, false);
    if (!db) return;
    m_db = std::move(*db);
    // No thread to be had: running() stays false and the writer copies the
    // log itself, as it does without this helper.
    if (std::optional<std::thread> thread = tryStartThread([this] { run(); })) m_thread = std::move(*thread);
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void WalCheckpointer::nudge() {
    {
        std::lock_guard lock(m_mutex);
        m_pending = true;
    }
    m_wake.notify_one();
}

void WalCheckpointer::run() {
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_pending || m_stop; });
            if (m_stop) return;
            m_pending = false;
        }
        // PASSIVE copies what no reader still needs and never waits for the
        // writer; a failure (a full disk, say) leaves the pages in the log,
        // where they are as safe, and the next round tries again.
        (void)m_db.exec("PRAGMA wal_checkpoint(PASSIVE)");
    }
}

}  // namespace wurlo::index
