#include "form/batch_pipeline.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "base/threads.h"
#include "engine/prepared_extraction.h"
#include "finder/extraction_pool.h"
#include "form/batch_run.h"
#include "form/form1.h"
#include "report/short_date.h"

namespace wurlo {
namespace {

using Clock = std::chrono::steady_clock;

// Applied runs handed to the workers at once to be freed.
constexpr std::size_t kAppliedPerDrop = 32;

void beginFile(Form1& form, int64_t index) {
    form.lbl_File = form.List1.items[static_cast<std::size_t>(index)];
    form.List_ASM.Clear();
    form.cmd_exec.Visible = false;
}

// The user's stop (the stop picture or Esc) or the host's (the window
// closes, the command-line tool got a signal).
bool stopAsked(Form1& form) {
    return form.bStopSearch || form.host->StopRequested();
}

int64_t processSequentially(Form1& form, int64_t from, int64_t count,
                            const std::function<void(int64_t)>& afterEachFile) {
    int64_t processed = 0;
    for (int64_t i = from; i < count && i < form.List1.ListCount(); ++i) {
        if (stopAsked(form)) break;
        form.lbl_status = batchProgressStatus(i + 1, count);
        beginFile(form, i);
        form.Parametersuche();
        ++processed;
        if (afterEachFile) afterEachFile(i);
    }
    return processed;
}

}  // namespace

int64_t processCollectedFiles(Form1& form, int jobs, const std::function<void(int64_t)>& afterEachFile,
                              uint64_t bytesInFlightLimit) {
    const int64_t count = form.List1.ListCount();
    const int workers = static_cast<int>(std::min<int64_t>(resolveJobs(jobs), count));
    if (workers <= 1) return processSequentially(form, 0, count, afterEachFile);

    std::optional<ExtractionPool> pool;
    pool.emplace(form.List1.items, form.List_param.items, form.valueSource(), form.txt_Pfad,
                 shortDate(form.host->Now()), workers, bytesInFlightLimit);
    if (pool->workers() == 0) {
        pool.reset();
        return processSequentially(form, 0, count, afterEachFile);
    }

    int64_t processed = 0;
    // Applied runs are freed by the workers, who made them: freeing memory
    // of another thread's heap on this one, which every file waits for, costs
    // it more than the rest of applying a file.
    std::vector<PreparedExtraction> applied;
    // The first file pumps at once: the count and the stop picture are seen
    // as soon as the reading begins.
    Clock::time_point lastPump{};
    for (int64_t i = 0; i < count && i < form.List1.ListCount(); ++i) {
        form.lbl_status = batchProgressStatus(i + 1, count);
        if (Clock::now() - lastPump >= kPumpInterval) {
            form.DoEvents();
            lastPump = Clock::now();
        }
        // Files the workers have begun ahead end with the pool: a report
        // being written is completed, none is started.
        if (stopAsked(form)) break;
        beginFile(form, i);
        pool->setDate(shortDate(form.host->Now()));
        std::optional<PreparedExtraction> prepared = pool->take(static_cast<std::size_t>(i), [&] {
            form.lbl_status = batchProgressStatus(i + 1, count);
            form.DoEvents();
            lastPump = Clock::now();
            return !stopAsked(form);
        });
        if (!prepared && stopAsked(form)) break;
        // A handler that ran during the pump may have changed the entry, the
        // names or the output folder; the result then answers a question
        // nobody asks any more. The rest of the list then runs on this
        // thread, once the workers have stopped, so that every report of a
        // shared name is written again in list order.
        const bool stillValid = prepared && prepared->report && prepared->path == form.lbl_File &&
                                prepared->names == form.List_param.items &&
                                prepared->source == form.valueSource() && pool->folderText() == form.txt_Pfad;
        if (!stillValid) {
            pool.reset();
            return processed + processSequentially(form, i, count, afterEachFile);
        }
        applyPreparedExtraction(form, std::move(*prepared));
        ++processed;
        if (afterEachFile) afterEachFile(i);
        applied.push_back(std::move(*prepared));
        if (applied.size() == kAppliedPerDrop) pool->drop(std::exchange(applied, {}));
    }
    return processed;
}

}  // namespace wurlo
