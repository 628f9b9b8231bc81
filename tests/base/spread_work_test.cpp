#include "base/spread_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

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

}  // namespace
}  // namespace wurlo
