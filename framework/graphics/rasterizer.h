// Rasterizer: fills polygons anti-aliased under the non-zero winding rule by
// scanline coverage accumulation. Coordinates are fixed point with 8 fractional
// bits (a pixel is 256 units); each edge adds, per pixel cell it crosses, its
// signed height and the part of the cell it covers to an accumulation buffer,
// and a left-to-right running sum of that buffer then gives every pixel's
// winding-weighted coverage, taken as min(|sum|, 1).
//
//     Rasterizer r;
//     r.reset(Box(0, 0, w, h));                  // clip box, in pixels
//     r.addEdge(x0, y0, x1, y1);                 // fixed point; close every polygon
//     r.sweep([&](int x, int y, int count, int coverage) {  // coverage 1..255
//         ...
//     });
//
// Edge crossings with pixel boundaries are computed from each edge's own end
// points, so a fill clipped to a smaller box gives, inside that box, exactly
// the pixels of the unclipped fill moved by the same whole pixels. The buffers
// grow to the largest area swept and are then reused: once warm, nothing is
// allocated.
#pragma once

#include "framework/core/vec.h"
#include "framework/math/box.h"

#include <cstdint>

class Rasterizer
{
public:
    static constexpr int fractionBits = 8;
    static constexpr int one          = 1 << fractionBits; // one pixel in fixed point
    static constexpr int maxCoord     = 1 << 28;           // edges are clamped to ±maxCoord

    Rasterizer() = default;
    Rasterizer(const Rasterizer&)            = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    /// Forgets every edge and sets the clip box (pixels, maximum corner excluded).
    void reset(const Box& clip);

    /// Adds one directed edge, in fixed point. Horizontal edges add nothing.
    void addEdge(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

    /// Rasterizes the edges added since reset and calls out(x, y, count, coverage)
    /// for every run of `count` pixels from (x, y) rightward inside the clip box that
    /// share one coverage of 1..255, row by row from the top, left to right. The
    /// edges are kept; a second sweep gives the same calls.
    template <typename Out>
    void sweep(Out&& out);

    int  edgeCount() const { return edges_.length(); }
    /// Drops the edges added after the first `count`.
    void truncateEdges(int count) { if (count < edges_.length()) edges_.resize(count); }

private:
    struct Edge
    {
        std::int32_t x0, y0, x1, y1; // y0 < y1
        std::int32_t winding;        // +1 when the edge was added downward, -1 upward
    };

    bool prepare();    // accumulates all edges; false when nothing can be visible
    void accumulate(const Edge& e);
    void accumulateRowPiece(const Edge& e, int row, std::int64_t xa, std::int64_t ya, std::int64_t xb,
                            std::int64_t yb);
    void cell(int row, int column, std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb,
              std::int32_t winding);

    Vec<Edge>         edges_;
    Vec<std::int32_t> cells_; // (rows of the swept area) × stride, all zero between sweeps
    // Per row of the swept area: the first and the last cell an edge touched
    // (first = stride, last = -1 for none); every other cell of the row is zero.
    Vec<std::int32_t> rowFirst_, rowLast_;
    Box               clip_;
    Box               area_;  // clip box ∩ the edges' bounding box, in pixels
    int               stride_ = 0;
    std::int64_t      minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

template <typename Out>
void Rasterizer::sweep(Out&& out)
{
    if (!prepare())
        return;
    constexpr std::int32_t full = 2 * one * one; // a fully covered cell
    auto coverageOf = [](std::int32_t sum) {
        std::int32_t magnitude = sum < 0 ? -sum : sum;
        if (magnitude > full)
            magnitude = full;
        return static_cast<int>((magnitude * 255 + full / 2) / full);
    };
    const int width = area_.width();
    for (int y = area_.minY; y < area_.maxY; ++y) {
        std::int32_t* rowCells = cells_.ptr() + static_cast<long>(y - area_.minY) * stride_;
        const int     last     = rowLast_[y - area_.minY];
        if (last < 0)
            continue; // no edge here: nothing covered, and the cells are all zero
        // Before the first touched cell the sum is zero: no coverage there.
        std::int32_t sum = 0;
        int          i   = rowFirst_[y - area_.minY];
        while (i < width) {
            if (rowCells[i] != 0) { // a cell an edge passes through
                sum += rowCells[i];
                rowCells[i] = 0;
                if (const int coverage = coverageOf(sum))
                    out(area_.minX + i, y, 1, coverage);
                ++i;
                continue;
            }
            int end = i + 1; // a run of cells no edge touches: one coverage throughout
            while (end <= last && end < width && rowCells[end] == 0)
                ++end;
            if (end > last)
                end = width; // past the last touched cell every cell is zero
            if (const int coverage = coverageOf(sum))
                out(area_.minX + i, y, end - i, coverage);
            i = end;
        }
        rowCells[width] = 0;
    }
}
