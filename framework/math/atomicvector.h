// AtomicVector: a Vector that one thread stores while others load it, always
// whole. Both coordinates travel as one 64-bit unit, so a reader never pairs the
// x of one store with the y of another, and neither side ever takes a lock (the
// audio thread may store one).
//
//     AtomicVector point{Vector(17, 327)};
//     point.store(Vector(199.4f, 141.4f));   // any thread
//     Vector p = point.load();               // any other thread
#pragma once

#include "framework/math/vector.h"

#include <atomic>
#include <bit>
#include <cstdint>

class AtomicVector
{
public:
    constexpr AtomicVector() noexcept : bits_(std::bit_cast<std::uint64_t>(Vector())) {}
    explicit AtomicVector(Vector v) noexcept : bits_(std::bit_cast<std::uint64_t>(v)) {}

    AtomicVector(const AtomicVector&)            = delete;
    AtomicVector& operator=(const AtomicVector&) = delete;

    Vector load() const noexcept { return std::bit_cast<Vector>(bits_.load(std::memory_order_relaxed)); }
    void   store(Vector v) noexcept { bits_.store(std::bit_cast<std::uint64_t>(v), std::memory_order_relaxed); }

private:
    static_assert(sizeof(Vector) == sizeof(std::uint64_t));
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

    std::atomic<std::uint64_t> bits_;
};
