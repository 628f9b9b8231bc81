#pragma once

// The worker side of a batch run: threads that read and extract the
// collected files, and one that writes their reports, apart from the record,
// so that no worker ever touches Form1. The thread that owns the record takes the
// results strictly in order (form/batch_pipeline.cpp).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/prepared_extraction.h"
#include "report/report_write.h"

namespace wurlo {

// How far the workers may run ahead of the file being applied, in files per
// worker. Only files being extracted hold their bytes; a finished result is
// small, so memory stays near jobs × the largest file, and below
// `bytesInFlightLimit` unless one file alone is larger: a worker waits before
// it reads a file that would exceed the limit while others are being read.
inline constexpr int kFilesAheadPerWorker = 2;

// How many model file bytes the workers read and extract at once, unless a
// single file is larger.
inline constexpr uint64_t kDefaultBytesInFlightLimit = uint64_t{1} << 30;

// How many threads write a run's reports at most (never more than there are
// workers). Where an output folder takes one create or rename at a time,
// more writers gain only the time one of them spends outside the folder;
// the measurements behind the number are in docs/PERFORMANCE.md.
inline constexpr int kReportWriters = 2;

// How often the waiting thread lets the window catch up.
inline constexpr auto kPumpInterval = std::chrono::milliseconds(25);

// The workers, the report writers and the ring of results they fill.
// Workers extract files ahead; each report name belongs to one writer thread
// (finder/report_writer_choice.h), which writes the reports of its names in
// list order, so that the file processed last of a shared report name wins;
// the calling thread takes each result once its report is written.
//
// A worker claims the next file only while fewer than `window` files are
// claimed and not yet taken, so the ring never overwrites a result that was
// not taken.
class ExtractionPool {
public:
    ExtractionPool(std::vector<std::string> paths, std::vector<std::string> names, ValueSource source,
                   std::string folderText, std::string date, int workers, uint64_t bytesInFlightLimit);
    // Stops the workers and the writer and waits for them; results not
    // taken are dropped.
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

    // The workers the system gave (it may refuse threads under a process or
    // memory limit); 0 leaves the whole list to the caller, as does a pool
    // that got no report writer.
    [[nodiscard]] std::size_t workers() const { return m_workers; }

    // The result for file `index`, which must be the next one not yet taken,
    // once its report is written; nullopt when its extraction failed.
    // `whileWaiting` runs, without the lock, every pump interval until the
    // result is there; when it returns false the run is being stopped: no
    // worker starts another file, and take gives nullopt at once.
    std::optional<PreparedExtraction> take(std::size_t index, const std::function<bool()>& whileWaiting);

private:
    // A slot passes from thread to thread by its state alone: a worker
    // fills it and marks it Extracted, its writer writes the report and marks
    // it Written, the calling thread empties it. Each stores the state after
    // its own work on the slot and the next reads the state before its own,
    // so a result changes hands without a lock; a lock is taken only to
    // sleep or to wake a thread that sleeps.
    enum class SlotState { Empty, Extracted, Written };
    struct Slot {
        std::atomic<SlotState> state{SlotState::Empty};
        std::atomic<std::size_t> index{0};  // the file the slot holds, once it is not Empty
        std::optional<PreparedExtraction> result;
        ReportToWrite report;
    };
    // Where a writer sleeps until its next file is extracted.
    struct WriterWake {
        std::condition_variable extracted;
        std::atomic<bool> waiting{false};
    };

    void work();
    // Writes, in list order, the reports of the files that belong to writer
    // `self`, each as soon as its file is extracted; stops when the pool is
    // shut down.
    void writeReports(std::size_t self);
    void writeReportOf(Slot& slot) const;
    [[nodiscard]] bool holdsExtracted(const Slot& slot, std::size_t index) const;
    // Wakes every thread that sleeps, for a stop.
    void cancel();
    // Whether a worker may claim the next file (under the lock).
    [[nodiscard]] bool roomToClaim() const;
    // Wakes one worker that waits for room, if one does.
    void wakeAWorker();
    // The writer of file index's report.
    [[nodiscard]] std::size_t writerOf(std::size_t index) const;
    static uint64_t sizeOnDisk(const std::string& path);
    void acquireBytes(uint64_t size);
    void releaseBytes(uint64_t size);
    // The report of a prepared file, as Dateiausgeben would write it, with
    // the date the calling thread last gave.
    ReportToWrite reportOf(const PreparedExtraction& prepared);

    const std::vector<std::string> m_paths;
    const std::vector<std::string> m_names;
    const ValueSource m_source;
    const std::string m_folderText;
    // Slots in the ring: the files claimed ahead, plus the one being written.
    const std::size_t m_window;
    const uint64_t m_bytesInFlightLimit;

    std::mutex m_mutex;
    std::condition_variable m_workerWake;
    std::deque<WriterWake> m_writerWakes;  // one for each writer
    std::condition_variable m_resultReady;
    std::atomic<bool> m_takerWaiting{false};  // the calling thread sleeps until a report is written
    std::condition_variable m_bytesFree;
    uint64_t m_bytesInFlight = 0;  // sizes of the files being read and extracted
    std::vector<Slot> m_slots;
    std::string m_date;                   // for the workers, under the lock
    std::string m_dateGiven;              // the calling thread's own copy
    std::size_t m_next = 0;               // next file to claim
    std::atomic<std::size_t> m_taken{0};  // files taken by the calling thread
    // How many files the calling thread takes before it wakes the workers
    // that wait for room in the ring: one wake for several files.
    const std::size_t m_takesPerWake;
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::size_t> m_idleWorkers{0};  // workers waiting for room in the ring
    std::size_t m_workers = 0;  // worker threads among m_threads (the writers, started first, are not)
    std::vector<std::thread> m_threads;
};

}  // namespace wurlo
