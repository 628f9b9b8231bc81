#include "base/spread_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "base/thread_start.h"

namespace wurlo {
namespace {

TEST(SpreadWork, EveryTaskRunsOnceWhateverTheThreads) {
    for (const std::size_t threads : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{64}}) {
        std::vector<std::atomic<int>> runs(1000);
        spreadWork(runs.size(), threads, [&](std::size_t i) { ++runs[i]; });
        for (std::size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(runs[i], 1) << "task " << i << ", threads " << threads;
    }
}

TEST(SpreadWork, ATaskOutOfMemoryEndsTheSharingAndReachesTheCaller) {
    for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
        std::atomic<std::size_t> ran{0};
        EXPECT_THROW(spreadWork(10000, threads,
                                [&](std::size_t i) {
                                    ++ran;
                                    if (i == 10) throw std::bad_alloc();
                                }),
                     std::bad_alloc)
            << "threads " << threads;
        // On one thread, no task after it starts.
        if (threads == 1) {
            EXPECT_EQ(ran, 11);
        }
    }
}

TEST(ThreadStart, ARefusedStartGivesNothingAndLeavesTheBodyToTheCaller) {
    int ran = 0;
    const auto body = [&ran] { ++ran; };
    {
        const RefuseThreadStarts refuse(1);
        std::optional<std::thread> first = tryStartThread(body);
        ASSERT_TRUE(first);
        first->join();
        EXPECT_FALSE(tryStartThread(body));
        EXPECT_FALSE(tryStartThread(body));
    }
    EXPECT_EQ(ran, 1);
    body();  // the body the caller kept still runs
    std::optional<std::thread> again = tryStartThread(body);
    ASSERT_TRUE(again);
    again->join();
    EXPECT_EQ(ran, 3);
}

TEST(SpreadWork, RefusedThreadsLeaveEveryTaskToTheThreadsThereAre) {
    for (const int granted : {0, 1, 3}) {
        SCOPED_TRACE(granted);
        const RefuseThreadStarts refuse(granted);
        std::vector<std::atomic<int>> runs(500);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        spreadWork(runs.size(), 8, [&](std::size_t i) {
            ++runs[i];
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << "task " << i;
        EXPECT_LE(threads.size(), static_cast<std::size_t>(granted) + 1);
        if (granted == 0) {
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
    }
}

}  // namespace
}  // namespace wurlo
