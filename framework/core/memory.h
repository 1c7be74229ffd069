// C-heap object lifetime: mallocNew constructs an object in storage taken from
// the C heap, destroyFree destroys it and frees the storage. A failed
// allocation ends the process at once; there is no recovery path.
//
//     auto* detector = mallocNew<PeakDetector<float>>();
//     destroyFree(detector);
//
// An object that owns another holds it as Owned, which calls destroyFree when
// it goes; mallocOwned makes one (mallocNew, with the same rule on failure).
//
//     Owned<PeakDetector<float>> detector = mallocOwned<PeakDetector<float>>();
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

/// The out-of-memory stop: ends the process.
[[noreturn]] void onOutOfMemory() noexcept;

/// malloc that never returns null.
void* mallocOrDie(std::size_t size) noexcept;

/// realloc that never returns null; a size of 0 frees `p` and returns null.
void* reallocOrDie(void* p, std::size_t size) noexcept;

/// Storage aligned to `alignment` (a power of two, at least pointer size); release with std::free.
void* alignedMallocOrDie(std::size_t size, std::size_t alignment) noexcept;

template <typename T, typename... Args>
T* mallocNew(Args&&... args)
{
    constexpr std::size_t alignment =
        alignof(T) > alignof(std::max_align_t) ? alignof(T) : alignof(std::max_align_t);
    void* storage = alignedMallocOrDie(sizeof(T), alignment);
    return new (storage) T(std::forward<Args>(args)...);
}

/// Destroys and frees an object made by mallocNew; null does nothing.
/// Through a base pointer the base must have a virtual destructor.
template <typename T>
void destroyFree(T* object) noexcept
{
    if (!object)
        return;
    void* storage;
    if constexpr (std::is_polymorphic_v<T>)
        storage = dynamic_cast<void*>(object); // start of the most derived object
    else
        storage = object;
    object->~T();
    std::free(storage);
}

/// The deleter of Owned: destroyFree.
struct DestroyFree
{
    template <typename T>
    void operator()(T* object) const noexcept
    {
        static_assert(!std::is_polymorphic_v<T> || std::has_virtual_destructor_v<T>,
                      "an object owned through a base needs the base's destructor to be virtual");
        destroyFree(object);
    }
};

/// The sole owner of an object made by mallocNew; destroys and frees it with
/// destroyFree. Through a base the base must have a virtual destructor.
template <typename T>
using Owned = std::unique_ptr<T, DestroyFree>;

/// mallocNew into an Owned.
template <typename T, typename... Args>
Owned<T> mallocOwned(Args&&... args)
{
    return Owned<T>(mallocNew<T>(std::forward<Args>(args)...));
}
