// The drawing workers' pool: every item of every loop runs exactly once, also
// when loops follow each other faster than the workers wake up.
#include "framework/graphics/threadpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(ThreadPoolConcurrent, EveryItemOfEveryLoopRunsExactlyOnce)
{
    for (int workers : {0, 1, 3}) {
        ThreadPool pool(workers);
        std::vector<std::atomic<int>> runs(64);
        for (int loop = 0; loop < 3000; ++loop) {
            const int count = 1 + loop % 64;
            for (int i = 0; i < count; ++i)
                runs[i].store(0);
            pool.parallelFor(count, [&](int i) { runs[i].fetch_add(1); });
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(runs[i].load(), 1) << workers << " workers, loop " << loop << ": item " << i
                                             << " ran " << runs[i].load() << " times before the loop returned";
        }
    }
}

TEST(ThreadPoolConcurrent, ALoopOfNothingReturnsAtOnce)
{
    ThreadPool pool(2);
    int        calls = 0;
    pool.parallelFor(0, [&](int) { ++calls; });
    pool.parallelFor(-3, [&](int) { ++calls; });
    EXPECT_EQ(calls, 0);
}

} // namespace
