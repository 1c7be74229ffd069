// LockedQueue: a fixed-capacity first-in first-out queue of trivially copyable
// messages, guarded by a mutex, that never allocates after construction. One
// side pushes (and may wait for the lock); the other side pops with
// tryPopFront(), which never waits: when the lock is busy it reports an empty
// queue, and since a push holding the lock has not finished yet, its message
// simply belongs to the next pop. While nothing has been pushed since the queue
// last ran empty, tryPopFront() does not touch the lock at all.
//
//     LockedQueue<ResetMessage, 16> queue;
//     queue.pushBack(message);                  // control thread
//     while (queue.tryPopFront(message)) ...    // audio thread, never waits
//
// When the queue is full, pushBack drops the oldest message to make room: for
// messages that each carry a complete state, the newest ones matter.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <type_traits>

template <typename T, std::size_t Capacity>
class LockedQueue
{
    static_assert(std::is_trivially_copyable_v<T>, "LockedQueue holds trivially copyable messages");
    static_assert(Capacity > 0, "LockedQueue needs room for one message");

public:
    /// Appends a message; a full queue first drops its oldest message.
    void pushBack(const T& message)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == Capacity) {
            head_ = (head_ + 1) % Capacity;
            --count_;
        }
        items_[(head_ + count_) % Capacity] = message;
        ++count_;
        pending_.store(true, std::memory_order_release);
    }

    /// Takes the oldest message without ever waiting. False when empty or when the
    /// lock is busy.
    bool tryPopFront(T& message)
    {
        if (!pending_.load(std::memory_order_acquire))
            return false;
        std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
        return lock.owns_lock() && takeLocked(message);
    }

private:
    bool takeLocked(T& message) noexcept
    {
        if (count_ == 0)
            return false;
        message = items_[head_];
        head_ = (head_ + 1) % Capacity;
        --count_;
        if (count_ == 0)
            pending_.store(false, std::memory_order_relaxed);
        return true;
    }

    std::mutex                mutex_;
    std::array<T, Capacity>   items_{};
    std::size_t               head_  = 0;
    std::size_t               count_ = 0;
    std::atomic<bool>         pending_{false}; // set by every push, cleared (under the lock) when empty
};
