// Proving that code allocates nothing: this header replaces the program's global
// operator new and delete with ones that count the C++ allocations, and HeapUse
// reads that count together with the C heap's in-use figures.
//
//     const HeapUse before = HeapUse::now();
//     ... the code that must not allocate ...
//     EXPECT_EQ(HeapUse::now(), before);
//
// Every replaceable form is replaced: plain and array, throwing and nothrow,
// with and without an alignment, and every delete, sized or not. They all take
// memory from malloc or aligned_alloc and give it back with free, so whatever
// form a caller (the test framework, the standard library, a sanitizer's
// runtime) pairs with another, the pair matches; a form left out would fall
// back to the runtime's own, which a sanitizer reports as a mismatch against
// free. Each successful allocation counts once, whichever form made it.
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

/// The throwing forms: malloc (or aligned_alloc for an alignment beyond the
/// default), asking the new-handler for memory until it gives up.
void* countedAllocation(std::size_t size, std::size_t alignment)
{
    if (size == 0)
        size = 1;
    // aligned_alloc wants a size that is a multiple of the alignment.
    const bool        aligned = alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    const std::size_t bytes   = aligned ? (size + alignment - 1) / alignment * alignment : size;
    if (bytes < size)
        throw std::bad_alloc();
    for (;;) {
        if (void* p = aligned ? std::aligned_alloc(alignment, bytes) : std::malloc(bytes)) {
            cxxAllocations.fetch_add(1, std::memory_order_relaxed);
            return p;
        }
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

/// The nothrow forms: the throwing ones, with a failure turned into null.
void* countedAllocationOrNull(std::size_t size, std::size_t alignment) noexcept
{
    try {
        return countedAllocation(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

void* operator new(std::size_t size) { return countedAllocation(size, 0); }
void* operator new[](std::size_t size) { return countedAllocation(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocationOrNull(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocationOrNull(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return countedAllocation(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return countedAllocation(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return countedAllocationOrNull(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return countedAllocationOrNull(size, static_cast<std::size_t>(alignment));
}

// The replacements pair malloc with free; GCC cannot see that once it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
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
