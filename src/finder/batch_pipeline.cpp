#include "finder/batch_pipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/form1.h"
#include "engine/prepared_extraction.h"

namespace wurlo {
namespace {

using Clock = std::chrono::steady_clock;

// How often the waiting thread lets the window catch up.
constexpr auto kPumpInterval = std::chrono::milliseconds(25);

// The workers and the ring of results they fill. Results are taken strictly
// in order; a worker claims the next file only while fewer than `window`
// files are claimed and not yet taken, so the ring never overwrites a result
// that was not taken.
class ExtractionPool {
public:
    ExtractionPool(std::vector<std::string> paths, std::vector<std::string> names, int workers)
        : m_paths(std::move(paths)),
          m_names(std::move(names)),
          m_window(static_cast<std::size_t>(workers) * kFilesAheadPerWorker),
          m_slots(m_window) {
        m_threads.reserve(static_cast<std::size_t>(workers));
        for (int w = 0; w < workers; ++w) m_threads.emplace_back([this] { work(); });
    }

    ~ExtractionPool() {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_workerWake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

    ExtractionPool(const ExtractionPool&) = delete;
    ExtractionPool& operator=(const ExtractionPool&) = delete;

    // The result for file `index`, which must be the next one not yet taken;
    // nullopt when its extraction failed. `whileWaiting` runs, without the
    // lock, every pump interval until the result is there.
    std::optional<PreparedExtraction> take(std::size_t index, const std::function<void()>& whileWaiting) {
        std::unique_lock lock(m_mutex);
        Slot& slot = m_slots[index % m_window];
        while (!slot.ready) {
            if (m_resultReady.wait_for(lock, kPumpInterval, [&] { return slot.ready; })) break;
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
        std::optional<PreparedExtraction> result = std::move(slot.result);
        slot.result.reset();
        slot.ready = false;
        m_taken = index + 1;
        lock.unlock();
        m_workerWake.notify_one();
        return result;
    }

private:
    struct Slot {
        bool ready = false;
        std::optional<PreparedExtraction> result;
    };

    void work() {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(m_mutex);
                m_workerWake.wait(lock, [&] {
                    return m_cancelled || m_next >= m_paths.size() || m_next < m_taken + m_window;
                });
                if (m_cancelled || m_next >= m_paths.size()) return;
                index = m_next++;
            }
            std::optional<PreparedExtraction> result;
            try {
                result = prepareExtraction(m_paths[index], m_names);
            } catch (...) {
                // Left to the calling thread, which runs the file again and
                // meets the failure where the one-thread loop would.
                result.reset();
            }
            {
                std::lock_guard lock(m_mutex);
                Slot& slot = m_slots[index % m_window];
                slot.result = std::move(result);
                slot.ready = true;
            }
            m_resultReady.notify_one();
        }
    }

    const std::vector<std::string> m_paths;
    const std::vector<std::string> m_names;
    const std::size_t m_window;

    std::mutex m_mutex;
    std::condition_variable m_workerWake;
    std::condition_variable m_resultReady;
    std::vector<Slot> m_slots;
    std::size_t m_next = 0;   // next file to claim
    std::size_t m_taken = 0;  // files taken by the calling thread
    bool m_cancelled = false;
    std::vector<std::thread> m_threads;
};

void beginFile(Form1& form, int64_t index) {
    form.lbl_File = form.List1.items[static_cast<std::size_t>(index)];
    form.List_ASM.Clear();
    form.cmd_exec.Visible = false;
}

int64_t processSequentially(Form1& form, int64_t count, const std::function<void(int64_t)>& afterEachFile) {
    int64_t processed = 0;
    for (int64_t i = 0; i < count && i < form.List1.ListCount(); ++i) {
        beginFile(form, i);
        form.Parametersuche();
        ++processed;
        if (afterEachFile) afterEachFile(i);
    }
    return processed;
}

std::string progressText(int64_t done, int64_t count) {
    return std::to_string(done) + " von " + std::to_string(count) + " Dateien bearbeitet";
}

}  // namespace

int resolveJobs(int jobs) {
    if (jobs > 0) return jobs;
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

int64_t processCollectedFiles(Form1& form, int jobs, const std::function<void(int64_t)>& afterEachFile) {
    const int64_t count = form.List1.ListCount();
    const int workers = static_cast<int>(std::min<int64_t>(resolveJobs(jobs), count));
    if (workers <= 1) return processSequentially(form, count, afterEachFile);

    const std::vector<std::string> names = form.List_param.items;
    ExtractionPool pool(form.List1.items, names, workers);

    int64_t processed = 0;
    Clock::time_point lastPump = Clock::now();
    for (int64_t i = 0; i < count && i < form.List1.ListCount(); ++i) {
        beginFile(form, i);
        std::optional<PreparedExtraction> prepared = pool.take(static_cast<std::size_t>(i), [&] {
            form.lbl_status = progressText(i, count);
            form.DoEvents();
            lastPump = Clock::now();
        });
        // A handler that ran during the pump may have changed the entry or
        // the names; the result then answers a question nobody asks any more.
        const bool stillValid =
            prepared && prepared->path == form.lbl_File && prepared->names == form.List_param.items;
        if (stillValid) {
            applyPreparedExtraction(form, std::move(*prepared));
        } else {
            form.Parametersuche();
        }
        ++processed;
        if (afterEachFile) afterEachFile(i);
        if (Clock::now() - lastPump >= kPumpInterval) {
            form.DoEvents();
            lastPump = Clock::now();
        }
    }
    return processed;
}

}  // namespace wurlo
