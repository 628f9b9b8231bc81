#pragma once

// Runs task(0) .. task(count - 1) on up to `threads` threads, this one
// among them, each task once, and returns when all are done. When fewer
// threads can be had than asked for, the ones there are take the rest, so
// every task runs. A task must not throw.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace wurlo {

template <typename Task>
void spreadWork(std::size_t count, std::size_t threads, const Task& task) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) task(i);
    };
    std::vector<std::thread> pool;
    const std::size_t extra = std::min(threads, count) > 0 ? std::min(threads, count) - 1 : 0;
    try {
        for (std::size_t t = 0; t < extra; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: the ones started and this one share the tasks.
    }
    work();
    for (std::thread& t : pool) t.join();
}

}  // namespace wurlo
