/*
 * Keeps up to capacity dirty areas in a fixed array under one mutex. add drops a new area that a
 * listed one covers and removes listed areas it covers; when the array is full, the list turns
 * into "everything". takeAll places element areas in the window by reading each element's box only
 * at that moment, clipping partial areas to it, and then resets the list. forget and clear remove
 * entries under the same lock.
 */
#include "framework/graphics/dirtylist.h"

#include "framework/graphics/element.h"

namespace {

constexpr bool coversBox(const Box& outer, const Box& inner)
{
    return inner.minX >= outer.minX && inner.minY >= outer.minY && inner.maxX <= outer.maxX && inner.maxY <= outer.maxY;
}

} // namespace

bool DirtyList::covers(const Area& outer, const Area& inner) noexcept
{
    if (outer.element != inner.element)
        return false; // areas of different elements are never compared
    if (outer.whole)
        return true;
    // A partial rectangle never covers a whole-box area, since the box is not known until the list
    // is taken.
    return !inner.whole && coversBox(outer.rect, inner.rect);
}

void DirtyList::addRect(const Box& r) noexcept
{
    if (!r.empty())
        add(Area{nullptr, r, false});
}

void DirtyList::addElementArea(const UIElement* element, const Box& localRect) noexcept
{
    if (!localRect.empty())
        add(Area{element, localRect, false});
}

void DirtyList::addElementWhole(const UIElement* element) noexcept { add(Area{element, Box(), true}); }

void DirtyList::add(const Area& a) noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Once overflowed, every add is redundant until takeAll or clear resets the flag.
    if (everything_)
        return;
    for (int i = 0; i < count_; ++i)
        if (covers(areas_[i], a))
            return;
    // Swap-remove: the last area moves into slot i, which is checked again, so i advances only
    // when the area is kept; list order is not preserved.
    for (int i = 0; i < count_;) {
        if (covers(a, areas_[i]))
            areas_[i] = areas_[--count_];
        else
            ++i;
    }
    // With 256 areas listed, a 257th uncovered area switches to everything_ and empties the array.
    if (count_ == capacity) {
        everything_ = true;
        count_ = 0;
        return;
    }
    areas_[count_++] = a;
}

void DirtyList::takeAll(Vec<Box>& out)
{
    out.reserve(out.length() + capacity); // no allocation while the lock is held
    std::lock_guard<std::mutex> lock(mutex_);
    if (everything_)
        out.pushBack(everything);
    // After an overflow only the everything box is emitted.
    for (int i = 0; i < count_ && !everything_; ++i) {
        const Area& a = areas_[i];
        if (!a.element) {
            out.pushBack(a.rect);
            continue;
        }
        const Box p = a.element->position();
        // Element at (100,50)-(140,70) with rect (30,5)-(60,10): translated to (130,55)-(160,60),
        // clipped to (130,55)-(140,60).
        const Box r = a.whole ? p : a.rect.translate(p.minX, p.minY).intersection(p);
        if (!r.empty())
            out.pushBack(r);
    }
    count_ = 0;
    everything_ = false;
}

void DirtyList::forget(const UIElement* element) noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count_;) {
        if (areas_[i].element == element)
            areas_[i] = areas_[--count_];
        else
            ++i;
    }
}

void DirtyList::clear() noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    count_ = 0;
    everything_ = false;
}

bool DirtyList::empty() const noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_ == 0 && !everything_;
}
