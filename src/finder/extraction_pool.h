#pragma once

// The worker side of a batch run: threads that read and extract the
// collected files and write their reports, apart from the record, so that no
// worker ever touches Form1. The thread that owns the record takes the
// results strictly in order (finder/batch_pipeline.cpp).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/prepared_extraction.h"

namespace wurlo {

// The number of worker threads for a requested count: the count itself, or
// the number of cores for 0 (at least 1).
[[nodiscard]] int resolveJobs(int jobs);

// How far the workers may run ahead of the file being applied, in files per
// worker. Only files being extracted hold their bytes; a finished result is
// small, so memory stays near jobs × the largest file, and below
// `bytesInFlightLimit` unless one file alone is larger: a worker waits before
// it reads a file that would exceed the limit while others are being read.
inline constexpr int kFilesAheadPerWorker = 2;

// How many model file bytes the workers read and extract at once, unless a
// single file is larger.
inline constexpr uint64_t kDefaultBytesInFlightLimit = uint64_t{1} << 30;

// How often the waiting thread lets the window catch up.
inline constexpr auto kPumpInterval = std::chrono::milliseconds(25);

// The workers and the ring of results they fill. Results are taken strictly
// in order; a worker claims the next file only while fewer than `window`
// files are claimed and not yet taken, so the ring never overwrites a result
// that was not taken. The window is `workers` × kFilesAheadPerWorker.
class ExtractionPool {
public:
    ExtractionPool(std::vector<std::string> paths, std::vector<std::string> names, std::string folderText,
                   std::string date, int workers, uint64_t bytesInFlightLimit);
    // Stops the workers and waits for them; results not taken are dropped.
    ~ExtractionPool();

    ExtractionPool(const ExtractionPool&) = delete;
    ExtractionPool& operator=(const ExtractionPool&) = delete;

    // The date the reports written from now on carry.
    void setDate(std::string date) {
        std::lock_guard lock(m_mutex);
        m_date = std::move(date);
    }

    // The folder text the reports are written into.
    [[nodiscard]] const std::string& folderText() const { return m_folderText; }

    // The workers the system gave (it may refuse threads under a process or
    // memory limit); 0 leaves the whole list to the caller.
    [[nodiscard]] std::size_t workers() const { return m_threads.size(); }

    // The result for file `index`, which must be the next one not yet taken;
    // nullopt when its extraction failed. `whileWaiting` runs, without the
    // lock, every pump interval until the result is there; when it returns
    // false the run is being stopped: no worker starts another file, and
    // take gives nullopt at once.
    std::optional<PreparedExtraction> take(std::size_t index, const std::function<bool()>& whileWaiting);

private:
    struct Slot {
        bool ready = false;
        std::optional<PreparedExtraction> result;
    };

    void work();
    static uint64_t sizeOnDisk(const std::string& path);
    void acquireBytes(uint64_t size);
    void releaseBytes(uint64_t size);
    // Writes the report once every earlier file with the same report has
    // written its own; nothing when the pool is being shut down.
    void writeReportInTurn(std::size_t index, PreparedExtraction& prepared);

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    const std::vector<std::string> m_paths;
    const std::vector<std::string> m_names;
    const std::string m_folderText;
    const std::size_t m_window;
    const uint64_t m_bytesInFlightLimit;

    std::mutex m_mutex;
    std::condition_variable m_workerWake;
    std::condition_variable m_resultReady;
    std::condition_variable m_reportWritten;
    std::condition_variable m_bytesFree;
    uint64_t m_bytesInFlight = 0;  // sizes of the files being read and extracted
    std::vector<Slot> m_slots;
    std::string m_date;
    std::vector<std::size_t> m_previousWriter;  // the last earlier file with the same report, or kNone
    std::vector<char> m_written;                // the file's report is written (or will never be)
    std::size_t m_next = 0;                     // next file to claim
    std::size_t m_taken = 0;                    // files taken by the calling thread
    bool m_cancelled = false;
    std::vector<std::thread> m_threads;
};

}  // namespace wurlo
