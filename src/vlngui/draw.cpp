#include "vlngui/draw.h"

#include "blend/pictureblend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

/// ((x − x1)(y2 − y1)) / (x2 − x1) + y1, the division truncating toward zero, for
/// x1 ≤ x < x2. The magnitude of the product is below 2^64 for every pair of
/// 32-bit points and a column inside an image, so it is formed unsigned.
std::int64_t lineRow(std::int64_t x, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    const std::uint64_t dx = static_cast<std::uint64_t>(x - x1);
    const std::int64_t  dy = y2 - y1;
    const std::uint64_t magnitude = dx * static_cast<std::uint64_t>(dy < 0 ? -dy : dy);
    const std::int64_t  quotient = static_cast<std::int64_t>(magnitude / static_cast<std::uint64_t>(x2 - x1));
    return (dy < 0 ? -quotient : quotient) + y1;
}

/// Columns of the fill limit for a piece from xs up to xe, as [first, end).
void fillColumns(std::int64_t xs, std::int64_t xe, std::int64_t limitX, std::int64_t& first, std::int64_t& end)
{
    first = xs;
    end = limitX < xs ? xs : std::min(limitX, xe);
}

/// Blends the fill colour into column x from row y down to the clip's last row.
void fillColumn(ImageRef image, int x, std::int64_t y, RGBA fill, const Box& clip)
{
    const unsigned A = fill.a;
    for (std::int64_t row = std::max<std::int64_t>(y, clip.minY); row < clip.maxY; ++row) {
        RGBA& p = image.pixel(x, static_cast<int>(row));
        p = blendPixel(p, fill, A);
    }
}

/// One sample of the curve, in the order the sums are formed.
void curvePoint(float t, float x0, float y0, float x1, float y1, float x2, float y2, float& X, float& Y)
{
    const float u = 1.0f - t;
    const float tt = t * t, ut2 = (u + u) * t, uu = u * u;
    X = std::roundf(tt * x2 + (ut2 * x1 + uu * x0));
    Y = std::roundf(tt * y2 + (ut2 * y1 + uu * y0));
}

bool inside(float X, float Y, const Box& clip)
{
    return X >= static_cast<float>(clip.minX) && X < static_cast<float>(clip.maxX) &&
           Y >= static_cast<float>(clip.minY) && Y < static_cast<float>(clip.maxY);
}

} // namespace

void fillUnderLine(ImageRef image, int x1, int y1, int x2, int y2, RGBA lineColour, RGBA fillColour, int limitX,
                   const Box& clip)
{
    // Only columns inside the clip can touch a pixel, so the loops start and end there.
    const std::int64_t clipFirst = clip.minX, clipEnd = clip.maxX;
    if (x2 > x1) {
        for (std::int64_t x = std::max<std::int64_t>(x1, clipFirst); x < std::min<std::int64_t>(x2, clipEnd); ++x) {
            const std::int64_t y = lineRow(x, x1, y1, x2, y2);
            if (y >= clip.minY && y < clip.maxY)
                image.pixel(static_cast<int>(x), static_cast<int>(y)) = lineColour;
        }
    }
    std::int64_t first, end;
    fillColumns(x1, x2, limitX, first, end);
    for (std::int64_t x = std::max(first, clipFirst); x < std::min(end, clipEnd); ++x) {
        const std::int64_t y = lineRow(x, x1, y1, x2, y2);
        if (y >= 0 && y < image.h) // a column whose line row lies outside the image is not filled
            fillColumn(image, static_cast<int>(x), y, fillColour, clip);
    }
}

void quadCurve(ImageRef image, int x0, int y0, int x1, int y1, int x2, int y2, RGBA lineColour, RGBA fillColour,
               int limitX, const Box& clip)
{
    const std::int64_t n = static_cast<std::int64_t>(x2) - x0;
    const float        fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0);
    const float        fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
    const float        fx2 = static_cast<float>(x2), fy2 = static_cast<float>(y2);
    const float        fn = static_cast<float>(n);
    float              X, Y;
    for (std::int64_t i = 0; i < n; ++i) {
        curvePoint(static_cast<float>(i) / fn, fx0, fy0, fx1, fy1, fx2, fy2, X, Y);
        if (inside(X, Y, clip))
            image.pixel(static_cast<int>(X), static_cast<int>(Y)) = lineColour;
    }
    std::int64_t first, end;
    fillColumns(x0, x2, limitX, first, end);
    const Box columnClip(clip.minX, 0, clip.maxX, image.h); // the sample's row may lie above the clip
    for (std::int64_t x = first; x < end; ++x) {
        curvePoint(static_cast<float>(x - x0) / fn, fx0, fy0, fx1, fy1, fx2, fy2, X, Y);
        if (inside(X, Y, columnClip))
            fillColumn(image, static_cast<int>(X), static_cast<std::int64_t>(Y), fillColour, clip);
    }
}

void fillUnderLine(ImageRef image, int x1, int y1, int x2, int y2, RGBA lineColour, RGBA fillColour, int limitX)
{
    fillUnderLine(image, x1, y1, x2, y2, lineColour, fillColour, limitX, Box(0, 0, image.w, image.h));
}

void quadCurve(ImageRef image, int x0, int y0, int x1, int y1, int x2, int y2, RGBA lineColour, RGBA fillColour,
               int limitX)
{
    quadCurve(image, x0, y0, x1, y1, x2, y2, lineColour, fillColour, limitX, Box(0, 0, image.w, image.h));
}
