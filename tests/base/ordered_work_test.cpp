#include "base/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace wurlo {
namespace {

struct Shape {
    int workers;
    std::size_t chunk;
    std::size_t chunksAhead;
};

// Every item is taken once, in order, with its own result, and the workers
// never run further ahead than the window, whatever the shape and however
// long each item takes.
TEST(OrderedWork, ItemsAreTakenInOrderAndTheWorkersStayWithinTheWindow) {
    const Shape shapes[] = {{1, 1, 1}, {4, 1, 1}, {4, 32, 4}, {8, 3, 2}, {16, 7, 4}};
    for (const Shape& shape : shapes) {
        const std::size_t count = 1000;
        const std::size_t window = static_cast<std::size_t>(shape.workers) * shape.chunksAhead * shape.chunk;
        std::atomic<std::size_t> taken{0};
        std::atomic<std::size_t> furthestAhead{0};
        std::function<std::size_t(std::size_t)> make = [&](std::size_t i) {
            const std::size_t ahead = i - std::min(i, taken.load());
            std::size_t seen = furthestAhead.load();
            while (ahead > seen && !furthestAhead.compare_exchange_weak(seen, ahead)) {
            }
            thread_local std::minstd_rand random(static_cast<unsigned>(i));
            if (random() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
            return i * 3;
        };
        std::vector<std::size_t> order;
        std::function<Status(std::size_t, std::size_t&)> take = [&](std::size_t i,
                                                                    std::size_t& item) -> Status {
            EXPECT_EQ(item, i * 3);
            order.push_back(i);
            taken = i + 1;
            return {};
        };
        OrderedWorkShape s;
        s.workers = shape.workers;
        s.chunk = shape.chunk;
        s.chunksAhead = shape.chunksAhead;
        ASSERT_TRUE(runInOrder<std::size_t>(count, s, make, take, {}));
        ASSERT_EQ(order.size(), count);
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(order[i], i);
        // A chunk is claimed while fewer than the window's chunks are made
        // and not yet taken, so an item lies at most a window and a chunk ahead.
        EXPECT_LE(furthestAhead.load(), window + shape.chunk) << shape.workers << " workers";
    }
}

// A stop asked while the workers are busy reaches all of them: each finishes
// the item in hand and starts no other (one that asked just before the stop
// may start one more), and the run ends as stopped.
TEST(OrderedWork, AStopReachesEveryWorkerAtOnce) {
    for (const int workers : {1, 4, 8}) {
        std::atomic<bool> stop{false};
        std::atomic<std::size_t> startedAfterStop{0};
        std::function<int(std::size_t)> make = [&](std::size_t) {
            if (stop) ++startedAfterStop;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            return 0;
        };
        std::size_t taken = 0;
        std::function<Status(std::size_t, int&)> take = [&](std::size_t i, int&) -> Status {
            taken = i + 1;
            if (i == 20) stop = true;
            return {};
        };
        OrderedWorkShape s;
        s.workers = workers;
        s.chunk = 32;
        s.chunksAhead = 4;
        const Status status = runInOrder<int>(100000, s, make, take, [&] { return stop.load(); });
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().kind(), ErrorKind::Stopped);
        EXPECT_EQ(taken, 21U);
        EXPECT_LE(startedAfterStop.load(), static_cast<std::size_t>(workers));
    }
}

// The first failed take ends the run with its error; the workers end too.
TEST(OrderedWork, AFailedTakeEndsTheRunWithItsError) {
    std::function<int(std::size_t)> make = [](std::size_t i) { return static_cast<int>(i); };
    std::function<Status(std::size_t, int&)> take = [](std::size_t i, int&) -> Status {
        if (i == 500) return Error(ErrorKind::WriteFailed, "disk full");
        return {};
    };
    OrderedWorkShape s;
    s.workers = 6;
    const Status status = runInOrder<int>(10000, s, make, take, {});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message(), "disk full");
}

}  // namespace
}  // namespace wurlo
