#include "finder/extraction_pool.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "base/thread_start.h"
#include "engine/model_file.h"
#include "finder/report_writer_choice.h"
#include "report/path_split.h"
#include "report/report_text.h"
#include "report/report_write.h"
#include "text/path_text.h"

namespace wurlo {

ExtractionPool::ExtractionPool(std::vector<std::string> paths, std::vector<std::string> names,
                               ValueSource source, std::string folderText, std::string date, int workers,
                               uint64_t bytesInFlightLimit)
    : m_paths(std::move(paths)),
      m_names(std::move(names)),
      m_source(source),
      m_folderText(std::move(folderText)),
      m_window(static_cast<std::size_t>(workers) * kFilesAheadPerWorker + 1),
      m_bytesInFlightLimit(bytesInFlightLimit),
      m_slots(m_window),
      m_date(std::move(date)),
      m_dateGiven(m_date),
      m_takesPerWake(std::max<std::size_t>(1, m_window / 4)),
      m_workersWanted(static_cast<std::size_t>(std::max(workers, 0))) {
    m_threads.reserve(m_workersWanted);
    // The first worker here, so that the caller knows whether it has any;
    // each worker starts the next before it works. A start costs the
    // system a tenth of a millisecond and more: this thread would wait for
    // all of them before it could take the first result.
    startWorker();
}

ExtractionPool::~ExtractionPool() {
    cancel();
    {
        std::unique_lock lock(m_mutex);
        m_startsChanged.wait(lock, [&] { return m_startsOver && m_startsUnregistered == 0; });
    }
    for (std::thread& t : m_threads) t.join();
}

void ExtractionPool::startWorker() {
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled || m_workers >= m_workersWanted) {
            m_startsOver = true;
            m_startsChanged.notify_all();
            return;
        }
        // Counted before the thread runs, which decides on the next start.
        ++m_workers;
        ++m_startsUnregistered;
    }
    std::optional<std::thread> worker = tryStartThread([this] {
        startWorker();
        work();
    });
    std::lock_guard lock(m_mutex);
    --m_startsUnregistered;
    if (worker) {
        m_threads.push_back(std::move(*worker));
    } else {
        // The system refused it (a process or memory limit): the run goes
        // on with the workers it got, or on the calling thread when it got
        // none.
        --m_workers;
        m_startsOver = true;
    }
    m_startsChanged.notify_all();
}

void ExtractionPool::cancel() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_workerWake.notify_all();
    m_bytesFree.notify_all();
}

std::optional<PreparedExtraction> ExtractionPool::take(std::size_t index,
                                                       const std::function<bool()>& whileWaiting) {
    Slot& slot = m_slots[index % m_window];
    if (slot.state != SlotState::Written) {
        // The workers may have been woken last some files ago: they must
        // not sleep while this thread waits for a file they have room for.
        wakeAWorker();
        std::unique_lock lock(m_mutex);
        m_takerWaiting = true;
        while (slot.state != SlotState::Written) {
            if (m_resultReady.wait_for(lock, kPumpInterval, [&] { return slot.state == SlotState::Written; }))
                break;
            lock.unlock();
            const bool goOn = whileWaiting();
            lock.lock();
            if (!goOn) {
                m_takerWaiting = false;
                lock.unlock();
                cancel();
                return std::nullopt;
            }
        }
        m_takerWaiting = false;
    }
    std::optional<PreparedExtraction> result = std::move(slot.result);
    slot.result.reset();
    slot.state = SlotState::Empty;
    m_taken = index + 1;
    if ((index + 1) % m_takesPerWake == 0) wakeAWorker();
    return result;
}

void ExtractionPool::drop(std::vector<PreparedExtraction> applied) {
    std::lock_guard lock(m_mutex);
    m_dropped.push_back(std::move(applied));
}

bool ExtractionPool::roomToClaim() const {
    return m_next < m_paths.size() && m_next < m_taken + m_window - 1;
}

void ExtractionPool::wakeAWorker() {
    if (m_idleWorkers == 0) return;
    // Under the lock, so that a worker that has just found no room is
    // asleep before it is woken.
    { std::lock_guard lock(m_mutex); }
    m_workerWake.notify_one();
}

void ExtractionPool::work() {
    for (;;) {
        std::size_t index = 0;
        bool moreRoom = false;
        std::string date;
        std::vector<std::vector<PreparedExtraction>> toFree;
        bool afterEarlier = false;
        {
            std::unique_lock lock(m_mutex);
            if (!m_cancelled && m_next < m_paths.size() && !roomToClaim()) {
                ++m_idleWorkers;
                m_workerWake.wait(lock,
                                  [&] { return m_cancelled || m_next >= m_paths.size() || roomToClaim(); });
                --m_idleWorkers;
            }
            if (m_cancelled || m_next >= m_paths.size()) return;
            index = m_next++;
            moreRoom = roomToClaim();
            date = m_date;
            toFree.swap(m_dropped);
            // Claims are made in list order, so the chain of a report key
            // is in list order too.
            Slot& slot = m_slots[index % m_window];
            slot.index = index;
            slot.key = reportKeyOf(index);
            slot.later = kNoFile;
            const auto [last, first] = m_lastOfKey.try_emplace(slot.key, index);
            slot.afterEarlier = !first;
            afterEarlier = !first;
            if (!first) {
                m_slots[last->second % m_window].later = index;
                last->second = index;
            }
        }
        // The calling thread wakes one worker for several files taken; each
        // worker woken wakes the next while there is room, so the wakes are
        // spread over the workers.
        if (moreRoom) wakeAWorker();
        toFree.clear();
        std::optional<PreparedExtraction> result;
        ReportToWrite report;
        try {
            // The bytes are held only while the file is extracted, and
            // extracting waits for nothing else, so the budget is always
            // given back and no worker waits for one that waits for it.
            const uint64_t size = sizeOnDisk(m_paths[index]);
            acquireBytes(size);
            try {
                result = prepareExtraction(m_paths[index], m_names, m_source);
            } catch (...) {
                releaseBytes(size);
                throw;
            }
            releaseBytes(size);
            report = reportOf(*result, std::move(date));
        } catch (...) {
            // Left to the calling thread, which runs the file and the rest
            // of the list again and meets the failure where the one-thread
            // loop would.
            result.reset();
        }
        Slot& slot = m_slots[index % m_window];
        // A file that was the first of its report key when claimed is this
        // worker's to write, and its slot is this worker's until then: no
        // lock is needed to fill it. Any other file is handed over under the
        // lock, as the worker writing its earlier namesake may be done.
        std::unique_lock lock(m_mutex, std::defer_lock);
        if (afterEarlier) lock.lock();
        slot.result = std::move(result);
        slot.report = std::move(report);
        slot.state = SlotState::Extracted;
        // A file whose earlier namesake is still being written is written
        // by the thread that writes that one.
        if (afterEarlier && slot.afterEarlier) continue;
        writeInOrder(lock, &slot);
    }
}

uint64_t ExtractionPool::reportKeyOf(std::size_t index) const {
    try {
        return reportNameKey(Zerlege(m_paths[index]));
    } catch (...) {
        // Out of memory for the name: one key for all such files keeps
        // their order, as it keeps every file's with one key.
        return 0;
    }
}

void ExtractionPool::writeInOrder(std::unique_lock<std::mutex>& lock, Slot* slot) {
    while (slot != nullptr && !m_cancelled) {
        if (lock.owns_lock()) lock.unlock();
        // The slot is this thread's until it is marked written: workers
        // fill other slots, and the calling thread waits for this one.
        writeReportOf(*slot);
        lock.lock();
        // Read before the slot is marked written: the calling thread may
        // then take it and a worker claim it again.
        const std::size_t later = slot->later;
        const uint64_t key = slot->key;
        const std::size_t index = slot->index;
        slot->state = SlotState::Written;
        if (m_takerWaiting) m_resultReady.notify_one();
        slot = nullptr;
        if (later == kNoFile) {
            const auto last = m_lastOfKey.find(key);
            if (last != m_lastOfKey.end() && last->second == index) m_lastOfKey.erase(last);
        } else {
            Slot& next = m_slots[later % m_window];
            next.afterEarlier = false;
            // Not yet extracted: its own worker writes it once it is.
            if (next.state == SlotState::Extracted) slot = &next;
        }
    }
}

void ExtractionPool::writeReportOf(Slot& slot) const {
    if (slot.result) {
        try {
            // A read that may pass is no result: the previous report stays.
            const std::optional<Error>& why = slot.result->result.modelFileError;
            slot.result->report = readFailureMayPass(why)
                                      ? reportLeftAsItWas(m_folderText, slot.result->path, *why)
                                      : writeMadeReport(std::move(slot.report));
        } catch (...) {
            slot.result.reset();  // the calling thread writes it again and meets the failure
        }
    }
    slot.report = {};
}

uint64_t ExtractionPool::sizeOnDisk(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(toFsPath(path), ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

void ExtractionPool::acquireBytes(uint64_t size) {
    const auto take = [&] {
        uint64_t inFlight = m_bytesInFlight.load();
        while (inFlight == 0 || inFlight + size <= m_bytesInFlightLimit) {
            if (m_bytesInFlight.compare_exchange_weak(inFlight, inFlight + size)) return true;
        }
        return false;
    };
    // Without the lock while the budget has room, which is nearly always:
    // the lock is shared by every worker.
    if (take()) return;
    std::unique_lock lock(m_mutex);
    // Counted before the budget is read again, so that a worker giving
    // bytes back either sees this one waiting or leaves the room it reads.
    ++m_bytesWaiters;
    m_bytesFree.wait(lock, [&] {
        if (!m_cancelled) return take();
        m_bytesInFlight += size;
        return true;
    });
    --m_bytesWaiters;
}

void ExtractionPool::releaseBytes(uint64_t size) {
    m_bytesInFlight -= size;
    if (m_bytesWaiters == 0) return;
    // Under the lock, so that a worker that has just found no room is
    // asleep before it is woken.
    { std::lock_guard lock(m_mutex); }
    m_bytesFree.notify_all();
}

ReportToWrite ExtractionPool::reportOf(const PreparedExtraction& prepared, std::string date) const {
    ReportContents contents;
    contents.modelFile = prepared.path;
    contents.names = &prepared.names;
    contents.values = &prepared.result.List_ergeb;
    contents.components = &prepared.result.List_ASM;
    contents.date = std::move(date);
    return makeReport(m_folderText, contents);
}

}  // namespace wurlo
