#pragma once

// The worker side of a batch run: threads that read and extract the
// collected files and write their reports, apart from the record, so that no
// worker ever touches Form1. The thread that owns the record takes the
// results strictly in order (form/batch_pipeline.cpp).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/prepared_extraction.h"
#include "report/report_write.h"

namespace wurlo {

// How far the workers may run ahead of the file being applied, in files per
// worker: enough that one report whose rename waits for the folder does not
// hold up the files behind it. Only files being extracted hold their bytes;
// a finished result is small, so memory stays near jobs × the largest file,
// and below `bytesInFlightLimit` unless one file alone is larger: a worker
// waits before it reads a file that would exceed the limit while others are
// being read.
inline constexpr int kFilesAheadPerWorker = 32;

// How many model file bytes the workers read and extract at once, unless a
// single file is larger.
inline constexpr uint64_t kDefaultBytesInFlightLimit = uint64_t{1} << 30;

// How often the waiting thread lets the window catch up.
inline constexpr auto kPumpInterval = std::chrono::milliseconds(25);

// The workers and the ring of results they fill. Workers extract files
// ahead, and each writes the report of the file it extracted, so a folder
// that takes many creates and renames at once gets as many as there are
// workers, and no report changes threads on its way to the folder. Order is
// kept only where it matters: between files whose report names a folder may
// take for one file (finder/report_writer_choice.h). Such a file's report
// waits until the earlier one's is written, and the worker that wrote that
// one then writes it, so that the file processed last of a shared report
// name wins. The calling thread takes each result once its report is
// written.
//
// A worker claims the next file only while fewer than `window` files are
// claimed and not yet taken, so the ring never overwrites a result that was
// not taken.
class ExtractionPool {
public:
    ExtractionPool(std::vector<std::string> paths, std::vector<std::string> names, ValueSource source,
                   std::string folderText, std::string date, int workers, uint64_t bytesInFlightLimit);
    // Stops the workers and waits for them; results not taken are dropped.
    ~ExtractionPool();

    ExtractionPool(const ExtractionPool&) = delete;
    ExtractionPool& operator=(const ExtractionPool&) = delete;

    // The date the reports made from now on carry. Called for every file by
    // the calling thread, which alone gives it, so the workers' copy is
    // locked only when the date has changed.
    void setDate(const std::string& date) {
        if (date == m_dateGiven) return;
        m_dateGiven = date;
        std::lock_guard lock(m_mutex);
        m_date = date;
    }

    // The folder text the reports are written into.
    [[nodiscard]] const std::string& folderText() const { return m_folderText; }

    // The workers the system gave so far (it may refuse threads under a
    // process or memory limit; they start one after the other); 0 once the
    // pool is made leaves the whole list to the caller.
    [[nodiscard]] std::size_t workers() const { return m_workers; }

    // The result for file `index`, which must be the next one not yet taken,
    // once its report is written; nullopt when its extraction failed.
    // `whileWaiting` runs, without the lock, every pump interval until the
    // result is there; when it returns false the run is being stopped: no
    // worker starts another file, and take gives nullopt at once.
    std::optional<PreparedExtraction> take(std::size_t index, const std::function<bool()>& whileWaiting);

    // Results the calling thread is done with, freed by the next worker
    // that claims a file.
    void drop(std::vector<PreparedExtraction> applied);

private:
    // A slot passes from thread to thread by its state: a worker fills it
    // and marks it Extracted, the worker that writes its report marks it
    // Written, the calling thread empties it. The calling thread reads the
    // state without the lock, so a result changes hands with a lock taken
    // only to sleep or to wake a thread that sleeps.
    enum class SlotState { Empty, Extracted, Written };
    static constexpr std::size_t kNoFile = static_cast<std::size_t>(-1);
    struct Slot {
        std::atomic<SlotState> state{SlotState::Empty};
        std::size_t index = 0;  // the file the slot holds, once it is claimed
        std::optional<PreparedExtraction> result;
        ReportToWrite report;
        // Under the lock: the key of the report name, whether the report of
        // an earlier file with that key is still to be written, and the next
        // claimed file with that key.
        uint64_t key = 0;
        bool afterEarlier = false;
        std::size_t later = kNoFile;
    };

    // Starts one more worker unless there are enough or the pool is being
    // shut down; the new worker starts the next in turn.
    void startWorker();
    void work();
    // Writes the report of the file in `slot`, then of each later file of
    // the same report key that is extracted by then, in list order. Called
    // with the lock held or not; writes without it.
    void writeInOrder(std::unique_lock<std::mutex>& lock, Slot* slot);
    void writeReportOf(Slot& slot) const;
    // Wakes every thread that sleeps, for a stop.
    void cancel();
    // Whether a worker may claim the next file (under the lock).
    [[nodiscard]] bool roomToClaim() const;
    // Wakes one worker that waits for room, if one does.
    void wakeAWorker();
    // The key of file index's report name.
    [[nodiscard]] uint64_t reportKeyOf(std::size_t index) const;
    static uint64_t sizeOnDisk(const std::string& path);
    void acquireBytes(uint64_t size);
    void releaseBytes(uint64_t size);
    // The report of a prepared file, as Dateiausgeben would write it, with
    // the date the calling thread had given when the file was claimed.
    [[nodiscard]] ReportToWrite reportOf(const PreparedExtraction& prepared, std::string date) const;

    const std::vector<std::string> m_paths;
    const std::vector<std::string> m_names;
    const ValueSource m_source;
    const std::string m_folderText;
    // Slots in the ring: the files claimed ahead, plus the one being written.
    const std::size_t m_window;
    const uint64_t m_bytesInFlightLimit;

    std::mutex m_mutex;
    std::condition_variable m_workerWake;
    std::condition_variable m_resultReady;
    std::atomic<bool> m_takerWaiting{false};  // the calling thread sleeps until a report is written
    std::condition_variable m_bytesFree;
    std::atomic<uint64_t> m_bytesInFlight{0};  // sizes of the files being read and extracted
    std::atomic<int> m_bytesWaiters{0};        // workers asleep until bytes are given back
    std::vector<Slot> m_slots;
    // The last claimed file of each report key whose report is not written
    // yet, under the lock.
    std::unordered_map<uint64_t, std::size_t> m_lastOfKey;
    std::vector<std::vector<PreparedExtraction>> m_dropped;  // to be freed, under the lock
    std::string m_date;                                      // for the workers, under the lock
    std::string m_dateGiven;                                 // the calling thread's own copy
    std::size_t m_next = 0;                                  // next file to claim
    std::atomic<std::size_t> m_taken{0};                     // files taken by the calling thread
    // How many files the calling thread takes before it wakes the workers
    // that wait for room in the ring: one wake for several files.
    const std::size_t m_takesPerWake;
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::size_t> m_idleWorkers{0};  // workers waiting for room in the ring
    const std::size_t m_workersWanted;
    std::atomic<std::size_t> m_workers{0};  // started, or being started
    // Under the lock: threads started but not yet in m_threads, and whether
    // the chain of starts has ended.
    std::size_t m_startsUnregistered = 0;
    bool m_startsOver = false;
    std::condition_variable m_startsChanged;
    std::vector<std::thread> m_threads;
};

}  // namespace wurlo
