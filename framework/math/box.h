// Box: an integer rectangle, minimum corner included, maximum corner excluded.
#pragma once

#include <algorithm>

struct Box
{
    int minX = 0, minY = 0, maxX = 0, maxY = 0;

    constexpr Box() = default;
    constexpr Box(int x0, int y0, int x1, int y1) : minX(x0), minY(y0), maxX(x1), maxY(y1) {}

    constexpr int  width() const { return maxX - minX; }
    constexpr int  height() const { return maxY - minY; }
    constexpr bool empty() const { return maxX <= minX || maxY <= minY; }
    constexpr bool contains(int x, int y) const { return x >= minX && x < maxX && y >= minY && y < maxY; }

    constexpr Box translate(int dx, int dy) const { return {minX + dx, minY + dy, maxX + dx, maxY + dy}; }

    /// Larger minimum and smaller maximum on each axis; the maximum is then raised to
    /// at least the minimum, so a box that misses gives a zero size.
    constexpr Box intersection(const Box& o) const
    {
        Box r{std::max(minX, o.minX), std::max(minY, o.minY), std::min(maxX, o.maxX), std::min(maxY, o.maxY)};
        r.maxX = std::max(r.maxX, r.minX);
        r.maxY = std::max(r.maxY, r.minY);
        return r;
    }

    constexpr bool intersects(const Box& o) const { return !intersection(o).empty(); }

    /// The smallest box holding both; an empty box adds nothing.
    constexpr Box expand(const Box& o) const
    {
        if (o.empty()) return *this;
        if (empty()) return o;
        return {std::min(minX, o.minX), std::min(minY, o.minY), std::max(maxX, o.maxX), std::max(maxY, o.maxY)};
    }

    constexpr bool operator==(const Box&) const = default;
};
