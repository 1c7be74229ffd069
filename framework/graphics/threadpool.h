// ThreadPool: worker threads that share out the items of a loop with the
// calling thread. parallelFor returns once every item has run; items may run
// in any order and at the same time.
//
//     ThreadPool pool(3);
//     pool.parallelFor(count, [&](int i) { draw(i); });
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

class ThreadPool
{
public:
    /// Starts `workerCount` threads (0: every item runs on the calling thread).
    explicit ThreadPool(int workerCount);

    /// Stops and joins the workers.
    ~ThreadPool();

    ThreadPool(const ThreadPool&)            = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int workerCount() const noexcept { return static_cast<int>(workers_.size()); }

    /// Calls task(i) for every i from 0 to count − 1 on the workers and the calling
    /// thread; returns when all calls have returned. One loop at a time.
    template <typename Task>
    void parallelFor(int count, Task&& task)
    {
        run(count, [](void* t, int i) { (*static_cast<std::remove_reference_t<Task>*>(t))(i); },
            const_cast<void*>(static_cast<const void*>(&task)));
    }

private:
    using ItemFunction = void (*)(void* context, int index);

    /// One posted loop, as a worker copies it under the lock.
    struct Loop
    {
        ItemFunction function = nullptr;
        void*        context  = nullptr;
        int          count    = 0;
        unsigned     generation = 0;
    };

    void run(int count, ItemFunction function, void* context);
    void workerLoop();
    void takeItems(const Loop& loop);

    std::vector<std::thread> workers_;
    std::mutex               mutex_;
    std::condition_variable  wake_, done_;
    bool                     stopping_ = false; // under mutex_
    Loop                     loop_;             // under mutex_: the latest loop posted

    // The next item to take: the loop's generation in the high 32 bits, the item's
    // index in the low 32, so that a worker late for a finished loop can never take
    // an item of the next one.
    std::atomic<std::uint64_t> next_{0};
    std::atomic<int>           finished_{0}; // items of the current loop done
};
