// DirtyList: the areas of an editor that must be redrawn. Any thread may add
// to it (the audio thread included: a meter marks its display dirty); the
// editor thread takes everything at each redraw. It has a lock of its own,
// held only while an area is added or the list is taken, and it never
// allocates: it holds a fixed number of areas and, when full, turns into
// "everything".
//
// An element's area is kept as the element and a rectangle of its own, and
// placed in the window only when the list is taken: marking never reads a box,
// so it never waits for one being moved.
//
//     list.addRect(Box(0, 0, 20, 20));      // window pixels, any thread
//     list.addElementArea(knob, Box(...));  // element-local, any thread
//     list.addElementWhole(knob);
//     list.takeAll(rects);                  // editor thread: window pixels
#pragma once

#include "framework/core/vec.h"
#include "framework/math/box.h"

#include <mutex>

class UIElement;

class DirtyList
{
public:
    static constexpr int capacity = 256;

    /// What takeAll gives once the list has overflowed: more than any window.
    static constexpr Box everything{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};

    DirtyList() noexcept = default;

    /// Adds `r`, in window pixels. An empty box, or one that a listed box already
    /// covers, adds nothing; listed boxes that `r` covers are dropped.
    void addRect(const Box& r) noexcept;

    /// Adds `localRect` of `element` (element-local; clipped to the element's box
    /// when taken), with the same rules among the areas of that element.
    void addElementArea(const UIElement* element, const Box& localRect) noexcept;

    /// Adds the whole box of `element`, as it will be when the list is taken.
    void addElementWhole(const UIElement* element) noexcept;

    /// Appends every listed area to `out`, in window pixels, and empties the list.
    void takeAll(Vec<Box>& out);

    /// Drops the areas of an element that is being destroyed.
    void forget(const UIElement* element) noexcept;

    /// Empties the list.
    void clear() noexcept;

    /// Whether the list is empty.
    bool empty() const noexcept;

private:
    struct Area
    {
        const UIElement* element; // null: `rect` is in window pixels
        Box              rect;    // element-local when `element` is set
        bool             whole;   // the element's whole box
    };

    /// Whether `outer` holds all of `inner`; only areas of the same element (or
    /// both of the window) are compared.
    static bool covers(const Area& outer, const Area& inner) noexcept;
    void        add(const Area& a) noexcept;

    mutable std::mutex mutex_;
    Area               areas_[capacity];
    int                count_      = 0;
    bool               everything_ = false;
};
