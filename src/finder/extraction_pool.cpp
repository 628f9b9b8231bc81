#include "finder/extraction_pool.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "engine/model_file.h"
#include "engine/path_text.h"
#include "finder/name_match.h"
#include "report/path_split.h"
#include "report/report_path.h"
#include "report/report_text.h"
#include "report/report_write.h"

namespace wurlo {

int resolveJobs(int jobs) {
    if (jobs > 0) return jobs;
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

ExtractionPool::ExtractionPool(std::vector<std::string> paths, std::vector<std::string> names,
                               std::string folderText, std::string date, int workers,
                               uint64_t bytesInFlightLimit)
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
        std::string key = foldAsciiCase(reportPath(m_folderText, Zerlege(m_paths[i])));
        auto [it, inserted] = lastWriter.try_emplace(std::move(key), i);
        if (!inserted) {
            m_previousWriter[i] = it->second;
            it->second = i;
        }
    }
    m_threads.reserve(static_cast<std::size_t>(workers));
    // The system may refuse a thread (a process or memory limit): the run
    // goes on with the workers it got, or on the calling thread.
    for (int w = 0; w < workers; ++w) {
        try {
            m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

ExtractionPool::~ExtractionPool() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_workerWake.notify_all();
    m_reportWritten.notify_all();
    m_bytesFree.notify_all();
    for (std::thread& t : m_threads) t.join();
}

std::optional<PreparedExtraction> ExtractionPool::take(std::size_t index,
                                                       const std::function<bool()>& whileWaiting) {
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

void ExtractionPool::work() {
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(m_mutex);
            m_workerWake.wait(
                lock, [&] { return m_cancelled || m_next >= m_paths.size() || m_next < m_taken + m_window; });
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

uint64_t ExtractionPool::sizeOnDisk(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(toFsPath(path), ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

void ExtractionPool::acquireBytes(uint64_t size) {
    std::unique_lock lock(m_mutex);
    m_bytesFree.wait(lock, [&] {
        return m_cancelled || m_bytesInFlight == 0 || m_bytesInFlight + size <= m_bytesInFlightLimit;
    });
    m_bytesInFlight += size;
}

void ExtractionPool::releaseBytes(uint64_t size) {
    {
        std::lock_guard lock(m_mutex);
        m_bytesInFlight -= size;
    }
    m_bytesFree.notify_all();
}

void ExtractionPool::writeReportInTurn(std::size_t index, PreparedExtraction& prepared) {
    std::string date;
    {
        std::unique_lock lock(m_mutex);
        const std::size_t previous = m_previousWriter[index];
        m_reportWritten.wait(lock, [&] { return m_cancelled || previous == kNone || m_written[previous]; });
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

}  // namespace wurlo
