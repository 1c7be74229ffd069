// Exhaustive checks over float bit patterns on every core.
//
//     const long failures = forEveryBits<FPControl>(0, 0xffffffff, [](std::uint32_t first, std::uint32_t count) {
//         ... check the count patterns from first, return how many failed ...
//     });
//
// Each worker thread constructs a Mode first (FPControl for the host's
// floating-point mode, IeeeMode to keep the default one) and keeps it for
// its whole share of the range.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

/// Leaves the thread's floating-point mode as it is: IEEE defaults.
struct IeeeMode
{
};

/// Runs check(first, count) over [first, last] in chunks on all cores; returns
/// the sum of what the calls return.
template <typename Mode, typename Check>
long forEveryBits(std::uint64_t first, std::uint64_t last, Check check)
{
    const unsigned             threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> next{first};
    std::atomic<long>          failures{0};
    constexpr std::uint64_t    chunk = 1 << 20;
    std::vector<std::thread>   pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            [[maybe_unused]] Mode mode;
            for (std::uint64_t start; (start = next.fetch_add(chunk)) <= last;) {
                const std::uint64_t end = std::min(last + 1, start + chunk);
                failures += check(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start));
            }
        });
    for (std::thread& t : pool)
        t.join();
    return failures;
}
