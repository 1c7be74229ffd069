#include "framework/graphics/threadpool.h"

ThreadPool::ThreadPool(int workerCount)
{
    workers_.reserve(static_cast<std::size_t>(workerCount > 0 ? workerCount : 0));
    for (int i = 0; i < workerCount; ++i)
        workers_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void ThreadPool::run(int count, ItemFunction function, void* context)
{
    if (count <= 0)
        return;
    if (workers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            function(context, i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        function_ = function;
        context_  = context;
        count_    = count;
        next_.store(0);
        busy_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    takeItems();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
}

void ThreadPool::takeItems()
{
    for (;;) {
        const int i = next_.fetch_add(1);
        if (i >= count_)
            return;
        function_(context_, i);
    }
}

void ThreadPool::workerLoop()
{
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_)
            return;
        seen = generation_;
        lock.unlock();
        takeItems();
        lock.lock();
        if (--busy_ == 0)
            done_.notify_one();
    }
}
