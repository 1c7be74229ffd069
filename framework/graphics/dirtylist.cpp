#include "framework/graphics/dirtylist.h"

namespace {

constexpr bool covers(const Box& outer, const Box& inner)
{
    return inner.minX >= outer.minX && inner.minY >= outer.minY && inner.maxX <= outer.maxX && inner.maxY <= outer.maxY;
}

} // namespace

void DirtyList::addRect(const Box& r) noexcept
{
    if (r.empty())
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count_; ++i)
        if (covers(rects_[i], r))
            return;
    for (int i = 0; i < count_;) {
        if (covers(r, rects_[i]))
            rects_[i] = rects_[--count_];
        else
            ++i;
    }
    if (count_ == capacity) {
        Box all = r;
        for (int i = 0; i < count_; ++i)
            all = all.expand(rects_[i]);
        rects_[0] = all;
        count_ = 1;
        return;
    }
    rects_[count_++] = r;
}

void DirtyList::takeAll(Vec<Box>& out)
{
    out.reserve(out.length() + capacity); // no allocation while the lock is held
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count_; ++i)
        out.pushBack(rects_[i]);
    count_ = 0;
}

void DirtyList::clear() noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    count_ = 0;
}

bool DirtyList::empty() const noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_ == 0;
}
