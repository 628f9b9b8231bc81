#include "finder/batch_pipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/form1.h"
#include "engine/model_file.h"
#include "engine/prepared_extraction.h"
#include "report/report_text.h"
#include "report/report_write.h"
#include "report/short_date.h"

namespace wurlo {
namespace {

using Clock = std::chrono::steady_clock;

// How often the waiting thread lets the window catch up.
constexpr auto kPumpInterval = std::chrono::milliseconds(25);

// The workers, the report writer and the ring of results they fill. Workers
// extract files ahead; one writer thread writes their reports in list order,
// so that the file processed last of a shared report name wins; the calling
// thread takes each result once its report is written. One writer because
// an output folder takes one change at a time: on a local disk more writers
// only wait for each other, and a single thread that does nothing but
// create, write and rename keeps the folder as busy as it can be.
//
// A worker claims the next file only while fewer than `window` files are
// claimed and not yet taken, so the ring never overwrites a result that was
// not taken.
class ExtractionPool {
public:
    ExtractionPool(std::vector<std::string> paths, std::vector<std::string> names, std::string folderText,
                   std::string date, int workers, uint64_t bytesInFlightLimit)
        : m_paths(std::move(paths)),
          m_names(std::move(names)),
          m_folderText(std::move(folderText)),
          m_window(static_cast<std::size_t>(workers) * kFilesAheadPerWorker + 1),
          m_bytesInFlightLimit(bytesInFlightLimit),
          m_slots(m_window),
          m_date(std::move(date)) {
        m_threads.reserve(static_cast<std::size_t>(workers) + 1);
        m_threads.emplace_back([this] { writeReports(); });
        for (int w = 0; w < workers; ++w) m_threads.emplace_back([this] { work(); });
    }

    ~ExtractionPool() {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_workerWake.notify_all();
        m_extracted.notify_all();
        m_bytesFree.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

    ExtractionPool(const ExtractionPool&) = delete;
    ExtractionPool& operator=(const ExtractionPool&) = delete;

    // The date the reports written from now on carry.
    void setDate(std::string date) {
        std::lock_guard lock(m_mutex);
        m_date = std::move(date);
    }

    // The folder text the reports are written into.
    [[nodiscard]] const std::string& folderText() const { return m_folderText; }

    // The result for file `index`, which must be the next one not yet taken;
    // nullopt when its extraction failed. `whileWaiting` runs, without the
    // lock, every pump interval until the result is there.
    std::optional<PreparedExtraction> take(std::size_t index, const std::function<void()>& whileWaiting) {
        std::unique_lock lock(m_mutex);
        Slot& slot = m_slots[index % m_window];
        while (slot.state != SlotState::Written) {
            if (m_resultReady.wait_for(lock, kPumpInterval, [&] { return slot.state == SlotState::Written; }))
                break;
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
        std::optional<PreparedExtraction> result = std::move(slot.result);
        slot.result.reset();
        slot.state = SlotState::Empty;
        m_taken = index + 1;
        lock.unlock();
        m_workerWake.notify_one();
        return result;
    }

private:
    enum class SlotState { Empty, Extracted, Written };
    struct Slot {
        SlotState state = SlotState::Empty;
        std::optional<PreparedExtraction> result;
        ReportToWrite report;
    };

    void work() {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(m_mutex);
                m_workerWake.wait(lock, [&] {
                    return m_cancelled || m_next >= m_paths.size() || m_next < m_taken + m_window - 1;
                });
                if (m_cancelled || m_next >= m_paths.size()) return;
                index = m_next++;
            }
            std::optional<PreparedExtraction> result;
            ReportToWrite report;
            try {
                // The bytes are held only while the file is extracted, and
                // extracting waits for nothing else, so the budget is always
                // given back and no worker waits for one that waits for it.
                const uint64_t size = sizeOnDisk(m_paths[index]);
                acquireBytes(size);
                try {
                    result = prepareExtraction(m_paths[index], m_names);
                } catch (...) {
                    releaseBytes(size);
                    throw;
                }
                releaseBytes(size);
                // The report's bytes are made here, so that the writer
                // thread does nothing but write.
                report = reportOf(*result);
            } catch (...) {
                // Left to the calling thread, which runs the file again and
                // meets the failure where the one-thread loop would.
                result.reset();
            }
            {
                std::lock_guard lock(m_mutex);
                Slot& slot = m_slots[index % m_window];
                slot.result = std::move(result);
                slot.report = std::move(report);
                slot.state = SlotState::Extracted;
            }
            m_extracted.notify_all();
        }
    }

    // Writes the reports in list order, each as soon as its file is
    // extracted; stops when the pool is shut down.
    void writeReports() {
        for (std::size_t index = 0; index < m_paths.size(); ++index) {
            Slot* slot = nullptr;
            {
                std::unique_lock lock(m_mutex);
                slot = &m_slots[index % m_window];
                m_extracted.wait(lock, [&] { return m_cancelled || slot->state == SlotState::Extracted; });
                if (m_cancelled) return;
            }
            // The slot is this thread's until it is marked written: workers
            // fill other slots, and the calling thread waits for this one.
            if (slot->result) {
                try {
                    slot->result->report = writeMadeReport(std::move(slot->report));
                } catch (...) {
                    slot->result.reset();  // the calling thread writes it again and meets the failure
                }
                slot->report = {};
            }
            {
                std::lock_guard lock(m_mutex);
                slot->state = SlotState::Written;
            }
            m_resultReady.notify_one();
        }
    }

    static uint64_t sizeOnDisk(const std::string& path) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(toFsPath(path), ec);
        return ec ? 0 : static_cast<uint64_t>(size);
    }

    void acquireBytes(uint64_t size) {
        std::unique_lock lock(m_mutex);
        m_bytesFree.wait(lock, [&] {
            return m_cancelled || m_bytesInFlight == 0 || m_bytesInFlight + size <= m_bytesInFlightLimit;
        });
        m_bytesInFlight += size;
    }

    void releaseBytes(uint64_t size) {
        {
            std::lock_guard lock(m_mutex);
            m_bytesInFlight -= size;
        }
        m_bytesFree.notify_all();
    }

    // The report of a prepared file, as Dateiausgeben would write it, with
    // the date the calling thread last gave.
    ReportToWrite reportOf(const PreparedExtraction& prepared) {
        ReportContents contents;
        contents.modelFile = prepared.path;
        contents.names = &prepared.names;
        contents.values = &prepared.result.List_ergeb;
        contents.components = &prepared.result.List_ASM;
        {
            std::lock_guard lock(m_mutex);
            contents.date = m_date;
        }
        return makeReport(m_folderText, contents);
    }

    const std::vector<std::string> m_paths;
    const std::vector<std::string> m_names;
    const std::string m_folderText;
    // Slots in the ring: the files claimed ahead, plus the one being written.
    const std::size_t m_window;
    const uint64_t m_bytesInFlightLimit;

    std::mutex m_mutex;
    std::condition_variable m_workerWake;
    std::condition_variable m_extracted;
    std::condition_variable m_resultReady;
    std::condition_variable m_bytesFree;
    uint64_t m_bytesInFlight = 0;  // sizes of the files being read and extracted
    std::vector<Slot> m_slots;
    std::string m_date;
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

int64_t processSequentially(Form1& form, int64_t from, int64_t count,
                            const std::function<void(int64_t)>& afterEachFile) {
    int64_t processed = 0;
    for (int64_t i = from; i < count && i < form.List1.ListCount(); ++i) {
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

int64_t processCollectedFiles(Form1& form, int jobs, const std::function<void(int64_t)>& afterEachFile,
                              uint64_t bytesInFlightLimit) {
    const int64_t count = form.List1.ListCount();
    const int workers = static_cast<int>(std::min<int64_t>(resolveJobs(jobs), count));
    if (workers <= 1) return processSequentially(form, 0, count, afterEachFile);

    std::optional<ExtractionPool> pool;
    pool.emplace(form.List1.items, form.List_param.items, form.txt_Pfad, shortDate(form.host->Now()), workers,
                 bytesInFlightLimit);

    int64_t processed = 0;
    Clock::time_point lastPump = Clock::now();
    for (int64_t i = 0; i < count && i < form.List1.ListCount(); ++i) {
        beginFile(form, i);
        pool->setDate(shortDate(form.host->Now()));
        std::optional<PreparedExtraction> prepared = pool->take(static_cast<std::size_t>(i), [&] {
            form.lbl_status = progressText(i, count);
            form.DoEvents();
            lastPump = Clock::now();
        });
        // A handler that ran during the pump may have changed the entry, the
        // names or the output folder; the result then answers a question
        // nobody asks any more. The rest of the list then runs on this
        // thread, once the workers have stopped, so that every report of a
        // shared name is written again in list order.
        const bool stillValid = prepared && prepared->report && prepared->path == form.lbl_File &&
                                prepared->names == form.List_param.items &&
                                pool->folderText() == form.txt_Pfad;
        if (!stillValid) {
            pool.reset();
            return processed + processSequentially(form, i, count, afterEachFile);
        }
        applyPreparedExtraction(form, std::move(*prepared));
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
