#pragma once

// Items made ahead on worker threads and taken by the calling thread strictly
// in list order, with a bound on how far the workers may run ahead: the shape
// of a scan that reads files on many threads and stores them on one.
//
// Items go out in chunks, so that the threads meet once per chunk, not once
// per item. A stop reaches every worker at once: `stopped` is asked before
// each item a worker starts and before each item the calling thread takes;
// once it is true no item is started or taken again, and the run ends with
// ErrorKind::Stopped after the items in hand are finished. When the system
// gives no thread, the calling thread makes the items itself.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/thread_start.h"

namespace wurlo {

struct OrderedWorkShape {
    int workers = 1;              // threads that make items
    std::size_t chunk = 32;       // items a worker takes at once
    std::size_t chunksAhead = 4;  // chunks made but not yet taken, at most, per worker
};

// Calls make(i) for every i below count on the workers and take(i, item) on
// this thread in order of i; the first failed take ends the run with its
// error. `stopped` must stay true once it has returned true.
template <typename Item>
Status runInOrder(std::size_t count, const OrderedWorkShape& shape,
                  const std::function<Item(std::size_t)>& make,
                  const std::function<Status(std::size_t, Item&)>& take,
                  const std::function<bool()>& stopped) {
    const auto isStopped = [&] { return stopped && stopped(); };
    const Error stop(ErrorKind::Stopped, "stopped");
    const std::size_t chunk = std::max<std::size_t>(shape.chunk, 1);
    const std::size_t chunks = (count + chunk - 1) / chunk;
    const std::size_t window = static_cast<std::size_t>(std::max(shape.workers, 1)) * shape.chunksAhead;
    std::vector<std::optional<Item>> items(count);
    std::vector<char> done(chunks, 0);
    std::mutex mutex;
    std::condition_variable chunkDone;
    std::condition_variable chunkTaken;
    std::size_t next = 0;      // the next chunk a worker claims
    std::size_t consumed = 0;  // chunks taken so far
    bool shutDown = false;

    const auto makeChunk = [&](std::size_t c) {
        for (std::size_t i = c * chunk; i < std::min(count, (c + 1) * chunk) && !isStopped(); ++i)
            items[i].emplace(make(i));
    };
    const auto work = [&] {
        for (;;) {
            std::size_t c = 0;
            {
                std::unique_lock lock(mutex);
                chunkTaken.wait(lock, [&] { return shutDown || next >= chunks || next < consumed + window; });
                if (shutDown || next >= chunks) return;
                c = next++;
            }
            makeChunk(c);
            {
                std::lock_guard lock(mutex);
                done[c] = 1;
            }
            chunkDone.notify_one();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < shape.workers; ++t) {
        std::optional<std::thread> started = tryStartThread(work);
        if (!started) break;  // the system refused it: fewer workers share the chunks
        threads.push_back(std::move(*started));
    }

    Status status;
    for (std::size_t c = 0; c < chunks && status; ++c) {
        if (threads.empty()) {
            makeChunk(c);
        } else {
            std::unique_lock lock(mutex);
            chunkDone.wait(lock, [&] { return done[c] != 0; });
        }
        for (std::size_t i = c * chunk; i < std::min(count, (c + 1) * chunk) && status; ++i) {
            if (isStopped() || !items[i]) {
                status = stop;
                break;
            }
            status = take(i, *items[i]);
            items[i].reset();
        }
        {
            std::lock_guard lock(mutex);
            consumed = c + 1;
        }
        // One chunk taken opens the window by one chunk: one worker is
        // enough to wake. Waking them all, once per chunk, costs the taking
        // thread much of its time.
        chunkTaken.notify_one();
    }
    {
        std::lock_guard lock(mutex);
        shutDown = true;
    }
    chunkTaken.notify_all();
    for (std::thread& t : threads) t.join();
    return status;
}

}  // namespace wurlo
