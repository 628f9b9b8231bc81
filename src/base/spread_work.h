#pragma once

// Runs task(0) .. task(count - 1) on up to `threads` threads, this one
// among them, each task once, and returns when all are done. When fewer
// threads can be had than asked for, the ones there are take the rest, so
// every task runs. A task that runs out of memory ends the sharing: the
// tasks under way finish, no other one starts, and std::bad_alloc is thrown
// here once every thread is done. No other exception may leave a task.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/thread_start.h"

namespace wurlo {

template <typename Task>
void spreadWork(std::size_t count, std::size_t threads, const Task& task) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> outOfMemory{false};
    auto work = [&] {
        try {
            for (std::size_t i = next++; i < count; i = next++) task(i);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            next = count;
        }
    };
    std::vector<std::thread> pool;
    const std::size_t extra = std::min(threads, count) > 0 ? std::min(threads, count) - 1 : 0;
    try {
        pool.reserve(extra);
    } catch (const std::bad_alloc&) {
        // No room to keep the threads: this one does the work alone.
    }
    // Fewer threads when the system refuses one: the ones started and this
    // one share the tasks.
    for (std::size_t t = 0; t < extra && pool.size() < pool.capacity(); ++t) {
        std::optional<std::thread> started = tryStartThread(work);
        if (!started) break;
        pool.push_back(std::move(*started));
    }
    work();
    for (std::thread& t : pool) t.join();
    if (outOfMemory) throw std::bad_alloc();
}

}  // namespace wurlo
