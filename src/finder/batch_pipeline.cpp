#include "finder/batch_pipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/form1.h"
#include "engine/model_file.h"
#include "engine/prepared_extraction.h"
#include "finder/name_match.h"
#include "report/report_path.h"
#include "report/report_text.h"
#include "report/report_write.h"
#include "report/short_date.h"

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
    ExtractionPool(std::vector<std::string> paths, std::vector<std::string> names, std::string folderText,
                   std::string date, int workers, uint64_t bytesInFlightLimit)
        : m_paths(std::move(paths)),
          m_names(std::move(names)),
          m_folderText(std::move(folderText)),
          m_window(static_cast<std::size_t>(workers) * kFilesAheadPerWorker),
          m_bytesInFlightLimit(bytesInFlightLimit),
          m_slots(m_window),
          m_date(std::move(date)),
          m_previousWriter(m_paths.size(), kNone),
          m_written(m_paths.size(), 0) {
        // Reports of one name must be written in list order, so that the
        // last file of the list wins. Case is ignored, as some file systems
        // ignore it, so there one report may have two spellings.
        std::unordered_map<std::string, std::size_t> lastWriter;
        for (std::size_t i = 0; i < m_paths.size(); ++i) {
            std::string key = foldAsciiCase(reportPath(m_folderText, Form1::Zerlege(m_paths[i])));
            auto [it, inserted] = lastWriter.try_emplace(std::move(key), i);
            if (!inserted) {
                m_previousWriter[i] = it->second;
                it->second = i;
            }
        }
        m_threads.reserve(static_cast<std::size_t>(workers));
        // The system may refuse a thread (a process or memory limit): the
        // run goes on with the workers it got, or on the calling thread.
        for (int w = 0; w < workers; ++w) {
            try {
                m_threads.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    // The workers the system gave; 0 leaves the whole list to the caller.
    [[nodiscard]] std::size_t workers() const { return m_threads.size(); }

    ~ExtractionPool() {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_workerWake.notify_all();
        m_reportWritten.notify_all();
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
    // lock, every pump interval until the result is there; when it returns
    // false the run is being stopped: no worker starts another file, and
    // take gives nullopt at once.
    std::optional<PreparedExtraction> take(std::size_t index, const std::function<bool()>& whileWaiting) {
        std::unique_lock lock(m_mutex);
        Slot& slot = m_slots[index % m_window];
        while (!slot.ready) {
            if (m_resultReady.wait_for(lock, kPumpInterval, [&] { return slot.ready; })) break;
            lock.unlock();
            const bool goOn = whileWaiting();
            lock.lock();
            if (!goOn) {
                m_cancelled = true;
                lock.unlock();
                m_workerWake.notify_all();
                m_reportWritten.notify_all();
                m_bytesFree.notify_all();
                return std::nullopt;
            }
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
                writeReportInTurn(index, *result);
            } catch (...) {
                // Left to the calling thread, which runs the file again and
                // meets the failure where the one-thread loop would.
                result.reset();
            }
            {
                std::lock_guard lock(m_mutex);
                m_written[index] = 1;
                Slot& slot = m_slots[index % m_window];
                slot.result = std::move(result);
                slot.ready = true;
            }
            m_resultReady.notify_one();
            m_reportWritten.notify_all();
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

    // Writes the report once every earlier file with the same report has
    // written its own; nothing when the pool is being shut down.
    void writeReportInTurn(std::size_t index, PreparedExtraction& prepared) {
        std::string date;
        {
            std::unique_lock lock(m_mutex);
            const std::size_t previous = m_previousWriter[index];
            m_reportWritten.wait(lock,
                                 [&] { return m_cancelled || previous == kNone || m_written[previous]; });
            if (m_cancelled) return;
            date = m_date;
        }
        if (readFailureMayPass(prepared.result.modelFileError)) {
            prepared.report = reportLeftAsItWas(m_folderText, prepared.path, *prepared.result.modelFileError);
            return;
        }
        ReportContents contents;
        contents.modelFile = prepared.path;
        contents.names = &prepared.names;
        contents.values = &prepared.result.List_ergeb;
        contents.components = &prepared.result.List_ASM;
        contents.date = std::move(date);
        prepared.report = writeReport(m_folderText, contents);
    }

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

void beginFile(Form1& form, int64_t index) {
    form.lbl_File = form.List1.items[static_cast<std::size_t>(index)];
    form.List_ASM.Clear();
    form.cmd_exec.Visible = false;
}

int64_t processSequentially(Form1& form, int64_t from, int64_t count,
                            const std::function<void(int64_t)>& afterEachFile) {
    int64_t processed = 0;
    for (int64_t i = from; i < count && i < form.List1.ListCount(); ++i) {
        if (form.host->StopRequested()) break;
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
    if (pool->workers() == 0) {
        pool.reset();
        return processSequentially(form, 0, count, afterEachFile);
    }

    int64_t processed = 0;
    Clock::time_point lastPump = Clock::now();
    for (int64_t i = 0; i < count && i < form.List1.ListCount(); ++i) {
        // Files the workers have begun ahead end with the pool: a report
        // being written is completed, none is started.
        if (form.host->StopRequested()) break;
        beginFile(form, i);
        pool->setDate(shortDate(form.host->Now()));
        std::optional<PreparedExtraction> prepared = pool->take(static_cast<std::size_t>(i), [&] {
            form.lbl_status = progressText(i, count);
            form.DoEvents();
            lastPump = Clock::now();
            return !form.host->StopRequested();
        });
        if (!prepared && form.host->StopRequested()) break;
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
