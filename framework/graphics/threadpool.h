// ThreadPool: worker threads that share out the items of a loop with the
// calling thread. parallelFor returns once every item has run; items may run
// in any order and at the same time.
//
//     ThreadPool pool(3);
//     pool.parallelFor(count, [&](int i) { draw(i); });
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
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

    void run(int count, ItemFunction function, void* context);
    void workerLoop();
    void takeItems();

    std::vector<std::thread> workers_;
    std::mutex               mutex_;
    std::condition_variable  wake_, done_;
    bool                     stopping_   = false; // under mutex_
    unsigned                 generation_ = 0;     // under mutex_: a new loop was posted
    int                      busy_       = 0;     // under mutex_: workers inside the loop

    // the loop being run; written under mutex_ before the workers are woken
    ItemFunction     function_ = nullptr;
    void*            context_  = nullptr;
    int              count_    = 0;
    std::atomic<int> next_{0};
};
