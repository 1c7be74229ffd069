/*
 * Runs a loop's items on the workers and the caller through one shared atomic counter. run posts
 * the loop under the mutex with the next generation and wakes the workers. Each worker copies the
 * loop and claims indices until none remain. Whoever finishes the last item signals done_, which
 * run waits on.
 */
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
    // With no workers, or a single item, the loop runs inline without touching any shared state.
    if (workers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            function(context, i);
        return;
    }
    Loop loop;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loop = Loop{function, context, count, loop_.generation + 1};
        loop_ = loop;
        finished_.store(0);
        // This is index 0 of the new generation. A worker still holding an older loop sees a
        // different high half and takes nothing.
        next_.store(static_cast<std::uint64_t>(loop.generation) << 32);
    }
    wake_.notify_all();
    takeItems(loop);
    // The last items are usually a few microseconds from done: yield for a while
    // before sleeping, since waking up again costs far more on a busy machine.
    for (int i = 0; i < 2000 && finished_.load() != count; ++i)
        std::this_thread::yield();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return finished_.load() == count; });
}

void ThreadPool::takeItems(const Loop& loop)
{
    const std::uint64_t mine = static_cast<std::uint64_t>(loop.generation) << 32;
    std::uint64_t       next = next_.load();
    for (;;) {
        if ((next & ~0xFFFFFFFFull) != mine || static_cast<int>(next & 0xFFFFFFFFull) >= loop.count)
            return; // another loop's, or none left
        // This succeeds only while next_ still carries this loop's generation and an index below
        // count. run returns only once finished_ reaches count, so every call ends while the
        // caller's context still exists.
        if (!next_.compare_exchange_weak(next, next + 1))
            continue; // `next` holds the fresh value
        loop.function(loop.context, static_cast<int>(next & 0xFFFFFFFFull));
        if (finished_.fetch_add(1) + 1 == loop.count) {
            std::lock_guard<std::mutex> lock(mutex_); // the caller may be about to wait
            done_.notify_one();
            return;
        }
        next = next_.load();
    }
}

void ThreadPool::workerLoop()
{
    // seen starts equal to loop_'s initial generation of 0, so a new worker sleeps until the first
    // loop is posted.
    unsigned seen = 0;
    for (;;) {
        Loop loop;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || loop_.generation != seen; });
            if (stopping_)
                return;
            loop = loop_;
            seen = loop.generation;
        }
        takeItems(loop);
    }
}
