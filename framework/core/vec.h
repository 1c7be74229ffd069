// Vec: a growable array on the C heap for trivially copyable elements
// (object references, numbers, boxes). Growth never throws: a failed
// allocation ends the process. Appending to a full Vec makes the capacity
// twice the new length.
//
//     Vec<int> v;
//     v.pushBack(3);
//     v.removeAndReplaceByLastElement(0);
#pragma once

#include "framework/core/memory.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename T>
class Vec
{
    static_assert(std::is_trivially_copyable_v<T>, "Vec holds trivially copyable elements");

public:
    Vec() noexcept = default;
    explicit Vec(int initialLength) { resize(initialLength); }
    ~Vec() { std::free(data_); }

    Vec(const Vec&)            = delete;
    Vec& operator=(const Vec&) = delete;
    Vec(Vec&& o) noexcept : data_(o.data_), length_(o.length_), capacity_(o.capacity_)
    {
        o.data_ = nullptr;
        o.length_ = o.capacity_ = 0;
    }
    Vec& operator=(Vec&& o) noexcept
    {
        if (this != &o) {
            std::free(data_);
            data_ = o.data_; length_ = o.length_; capacity_ = o.capacity_;
            o.data_ = nullptr;
            o.length_ = o.capacity_ = 0;
        }
        return *this;
    }

    int  length() const noexcept { return length_; }
    int  capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return length_ == 0; }

    T&       operator[](int i) noexcept { return data_[i]; }
    const T& operator[](int i) const noexcept { return data_[i]; }
    T*       begin() noexcept { return data_; }
    T*       end() noexcept { return data_ + length_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + length_; }
    T*       ptr() noexcept { return data_; }

    /// Appends; when full the capacity becomes twice the new length.
    void pushBack(const T& x)
    {
        if (length_ == capacity_)
            reserve(2 * (length_ + 1));
        data_[length_++] = x;
    }

    /// Ensures room for `n` elements without changing the length.
    void reserve(int n)
    {
        if (n <= capacity_)
            return;
        data_ = static_cast<T*>(reallocOrDie(data_, sizeof(T) * static_cast<std::size_t>(n)));
        capacity_ = n;
    }

    /// Sets the length; new elements are zero-filled.
    void resize(int n)
    {
        reserve(n);
        if (n > length_)
            std::memset(static_cast<void*>(data_ + length_), 0, sizeof(T) * static_cast<std::size_t>(n - length_));
        length_ = n;
    }

    /// Empties the list; the storage is kept for reuse.
    void clearContents() noexcept { length_ = 0; }

    /// Index of the first element equal to x (identity for references), -1 when absent.
    int indexOf(const T& x) const noexcept
    {
        for (int i = 0; i < length_; ++i)
            if (data_[i] == x)
                return i;
        return -1;
    }

    /// The last element moves into position i; the order of the others is not kept.
    void removeAndReplaceByLastElement(int i) noexcept
    {
        data_[i] = data_[length_ - 1];
        --length_;
    }

    /// Hands the storage over as a plain array (free with std::free) and leaves the list empty.
    T* releaseData() noexcept
    {
        T* d = data_;
        data_ = nullptr;
        length_ = capacity_ = 0;
        return d;
    }

private:
    T*  data_     = nullptr;
    int length_   = 0;
    int capacity_ = 0;
};
