/*
 * Turns fixed-point edges into per-cell coverage deltas, which sweep later sums. addEdge stores
 * each edge top-down with its winding. prepare sizes the buffers to the clip box met by the edges'
 * pixel bounds, then accumulates every edge. accumulate cuts each edge into row pieces,
 * accumulateRowPiece cuts those into cell pieces, and cell turns each cell piece into two deltas.
 */
#include "framework/graphics/rasterizer.h"

#include <algorithm>

namespace {

// Rounds towards minus infinity, unlike C++ truncation: floorDiv(-1, 256) gives -1 where -1 / 256
// gives 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Bounding coordinates to ±2^28 keeps any product of two coordinate differences, at most 2^29 ×
// 2^29, inside 64 bits.
std::int32_t clampCoord(std::int32_t v)
{
    return std::clamp(v, -Rasterizer::maxCoord, Rasterizer::maxCoord);
}

} // namespace

void Rasterizer::reset(const Box& clip)
{
    edges_.clearContents();
    clip_ = clip;
}

void Rasterizer::addEdge(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    x0 = clampCoord(x0);
    y0 = clampCoord(y0);
    x1 = clampCoord(x1);
    y1 = clampCoord(y1);
    if (y0 == y1)
        return;
    if (y0 < y1)
        edges_.pushBack(Edge{x0, y0, x1, y1, 1});
    else
        edges_.pushBack(Edge{x1, y1, x0, y0, -1});
}

bool Rasterizer::prepare()
{
    if (clip_.empty() || edges_.empty())
        return false;

    std::int64_t minX = edges_[0].x0, maxX = minX, minY = edges_[0].y0, maxY = edges_[0].y1;
    for (const Edge& e : edges_) {
        minX = std::min({minX, std::int64_t{e.x0}, std::int64_t{e.x1}});
        maxX = std::max({maxX, std::int64_t{e.x0}, std::int64_t{e.x1}});
        minY = std::min(minY, std::int64_t{e.y0});
        maxY = std::max(maxY, std::int64_t{e.y1});
    }
    // Floor of the minima and ceiling of the maxima, in pixels: x from -10 to 300 gives -1 to 2
    // with the maximum excluded, since (300 + 255) / 256 is 2.
    const Box bounds(static_cast<int>(floorDiv(minX, one)), static_cast<int>(floorDiv(minY, one)),
                     static_cast<int>(floorDiv(maxX + one - 1, one)), static_cast<int>(floorDiv(maxY + one - 1, one)));
    area_ = clip_.intersection(bounds);
    if (area_.empty())
        return false;

    // One extra column takes the remainder of the last cell's contributions.
    stride_ = area_.width() + 1;
    const long needed = static_cast<long>(stride_) * area_.height();
    if (cells_.length() < needed)
        cells_.resize(static_cast<int>(needed)); // new cells are zero; swept cells are zeroed again
    const int rows = area_.height();
    if (rowFirst_.length() < rows) {
        rowFirst_.resize(rows);
        rowLast_.resize(rows);
    }
    // These are the markers for an untouched row. cell lowers rowFirst_ and raises rowLast_ as
    // pieces land, and sweep skips any row still at -1.
    for (int r = 0; r < rows; ++r) {
        rowFirst_[r] = stride_;
        rowLast_[r]  = -1;
    }

    for (const Edge& e : edges_)
        accumulate(e);
    return true;
}

void Rasterizer::accumulate(const Edge& e)
{
    const int firstRow = std::max(static_cast<int>(floorDiv(e.y0, one)), area_.minY);
    // Taking y1 - 1 keeps an edge that ends exactly on a row line out of the row below: y0 = 0, y1
    // = 256 touches only row 0.
    const int lastRow  = std::min(static_cast<int>(floorDiv(std::int64_t{e.y1} - 1, one)), area_.maxY - 1);
    const std::int64_t dx = std::int64_t{e.x1} - e.x0;
    const std::int64_t dy = std::int64_t{e.y1} - e.y0;
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::int64_t ya = std::max<std::int64_t>(e.y0, std::int64_t{row} * one);
        const std::int64_t yb = std::min<std::int64_t>(e.y1, std::int64_t{row + 1} * one);
        // An end point inside the row keeps its exact x. Only crossings with row lines are
        // derived, and they come from the edge's end points, never from the clip.
        const std::int64_t xa = ya == e.y0 ? e.x0 : e.x0 + floorDiv(dx * (ya - e.y0), dy);
        const std::int64_t xb = yb == e.y1 ? e.x1 : e.x0 + floorDiv(dx * (yb - e.y0), dy);
        accumulateRowPiece(e, row, xa, ya, xb, yb);
    }
}

void Rasterizer::accumulateRowPiece(const Edge& e, int row, std::int64_t xa, std::int64_t ya, std::int64_t xb,
                                    std::int64_t yb)
{
    const std::int64_t left  = std::int64_t{area_.minX} * one;
    const std::int64_t right = std::int64_t{area_.maxX} * one;

    // Walk from the left end to the right end; y moves monotonically between ya and yb.
    std::int64_t xl = xa, yl = ya, xr = xb, yr = yb;
    if (xl > xr) {
        std::swap(xl, xr);
        std::swap(yl, yr);
    }
    const std::int64_t yMin = ya, yMax = yb;
    // y where the edge crosses the vertical line at x, computed from the edge's end points.
    auto crossY = [&](std::int64_t x) {
        // This is only reached for a piece that spans a vertical line, so e.x1 differs from e.x0.
        // The clamp keeps a rounded crossing within the piece's rows.
        const std::int64_t y =
            e.y0 + floorDiv((std::int64_t{e.y1} - e.y0) * (x - e.x0), std::int64_t{e.x1} - e.x0);
        return std::clamp(y, yMin, yMax);
    };

    if (xr <= left) { // wholly left of the area: full cover from its left border on
        cell(row, area_.minX, left, yl, left, yr, e.winding);
        return;
    }
    if (xl >= right)
        return;
    // The part left of the area folds into the first column at x = left. It adds its full height
    // with nothing left of it, as in the wholly-left case.
    if (xl < left) {
        const std::int64_t yc = crossY(left);
        cell(row, area_.minX, left, yl, left, yc, e.winding);
        xl = left;
        yl = yc;
    }
    if (xr > right) {
        yr = crossY(right);
        xr = right;
    }
    int column = static_cast<int>(floorDiv(xl, one));
    for (;;) {
        const std::int64_t boundary = std::int64_t{column + 1} * one;
        // For example, xl = 300 and xr = 800 give cells in column 1 (300 to 512), column 2 (512 to
        // 768) and column 3 (768 to 800).
        if (boundary >= xr) {
            cell(row, column, xl, yl, xr, yr, e.winding);
            return;
        }
        const std::int64_t yc = crossY(boundary);
        cell(row, column, xl, yl, boundary, yc, e.winding);
        xl = boundary;
        yl = yc;
        ++column;
    }
}

void Rasterizer::cell(int row, int column, std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb,
                      std::int32_t winding)
{
    const std::int64_t height = (yb > ya ? yb - ya : ya - yb) * winding;
    if (height == 0)
        return;
    const std::int64_t base = std::int64_t{column} * one;
    // Twice the part of the cell left of the piece, times its height.
    const std::int64_t leftArea = height * ((xa - base) + (xb - base));
    const int     r = row - area_.minY, i = column - area_.minX;
    std::int32_t* c = cells_.ptr() + static_cast<long>(r) * stride_ + i;
    rowFirst_[r] = std::min(rowFirst_[r], i);
    rowLast_[r]  = std::max(rowLast_[r], i + 1);
    // The two deltas always add up to 2 × one × height. This pixel keeps only the share right of
    // the piece, and the rest reaches every later cell through the running sum. A vertical piece
    // 128 units in with height 256 puts 65536 in each, half of a full 131072.
    c[0] += static_cast<std::int32_t>(2 * one * height - leftArea);
    c[1] += static_cast<std::int32_t>(leftArea);
}
