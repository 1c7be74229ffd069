// Proving that code allocates nothing: this header replaces the program's global
// operator new and delete with ones that count the C++ allocations, and HeapUse
// reads that count together with the C heap's in-use figures.
//
//     const HeapUse before = HeapUse::now();
//     ... the code that must not allocate ...
//     EXPECT_EQ(HeapUse::now(), before);
//
// Include it from one source file of a test program only: a program has one
// replacement operator new, so a second includer fails to link.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> cxxAllocations{0};
}

void* operator new(std::size_t size)
{
    cxxAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The replacements pair malloc with free; GCC cannot see that once it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

/// The C heap's bytes in use and in mapped blocks, and the C++ allocations so far.
struct HeapUse
{
    std::size_t inUse, mapped;
    long        cxx;

    static HeapUse now()
    {
        const struct mallinfo2 info = mallinfo2();
        return HeapUse{info.uordblks, info.hblkhd, cxxAllocations.load()};
    }
    bool operator==(const HeapUse&) const = default;
};

} // namespace
