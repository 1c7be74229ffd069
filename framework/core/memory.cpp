/*
 * Allocation helpers that end the process through onOutOfMemory instead of returning null.
 */
#include "framework/core/memory.h"

#include <cstdio>

void onOutOfMemory() noexcept
{
    std::fputs("out of memory\n", stderr);
    std::abort();
}

void* mallocOrDie(std::size_t size) noexcept
{
    // Size 0 asks for one byte, so a null result can only mean failure.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        onOutOfMemory();
    return p;
}

void* reallocOrDie(void* p, std::size_t size) noexcept
{
    if (size == 0) {
        std::free(p);
        return nullptr;
    }
    void* q = std::realloc(p, size);
    if (!q)
        onOutOfMemory();
    return q;
}

void* alignedMallocOrDie(std::size_t size, std::size_t alignment) noexcept
{
    void* p = nullptr;
    // posix_memalign needs a multiple of pointer size, so smaller alignments are raised.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    if (posix_memalign(&p, alignment, size == 0 ? 1 : size) != 0 || !p)
        onOutOfMemory();
    return p;
}
