// DirtyList: the areas of an editor that must be redrawn, in window pixels.
// Any thread may add to it (the audio thread included: a meter marks its
// display dirty); the editor thread takes everything at each redraw. It has a
// lock of its own, held only while a box is added or the list is taken, and
// it never allocates: it holds a fixed number of boxes and, when full, merges
// them into one box that covers them all.
//
//     list.addRect(Box(0, 0, 20, 20));   // any thread
//     list.takeAll(rects);              // editor thread: rects gets the boxes
#pragma once

#include "framework/core/vec.h"
#include "framework/math/box.h"

#include <mutex>

class DirtyList
{
public:
    static constexpr int capacity = 256;

    DirtyList() noexcept = default;

    /// Adds `r`. An empty box, or one that a listed box already covers, adds nothing;
    /// listed boxes that `r` covers are dropped.
    void addRect(const Box& r) noexcept;

    /// Moves every listed box to the end of `out` and empties the list.
    void takeAll(Vec<Box>& out);

    /// Empties the list.
    void clear() noexcept;

    /// Whether the list is empty.
    bool empty() const noexcept;

private:
    mutable std::mutex mutex_;
    Box                rects_[capacity];
    int                count_ = 0;
};
