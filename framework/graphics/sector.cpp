#include "framework/graphics/sector.h"

#include "framework/graphics/blend.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float twoPi = 6.28318530717958647692f;
constexpr float pi    = 3.14159265358979323846f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// First and last pixel index whose sample lies within [lo, hi], clipped to 0..size-1.
bool pixelSpan(float lo, float hi, int size, int& first, int& last)
{
    const float f = std::max(std::ceil(lo), 0.0f);
    const float l = std::min(std::floor(hi), static_cast<float>(size - 1));
    if (!(f <= l))
        return false;
    first = static_cast<int>(f);
    last = static_cast<int>(l);
    return true;
}

} // namespace

void aaFillSector(ImageRef image, float x, float y, float r0, float r1, float a0, float a1, RGBA color)
{
    for (float v : {x, y, r0, r1, a0, a1})
        if (!std::isfinite(v))
            return;
    if (a0 == a1 || image.w <= 0 || image.h <= 0)
        return;
    float span = a1 - a0;
    if (span < 0.0f)
        span += twoPi; // a1 below a0: one turn further
    if (!(span > 0.0f))
        return;
    const bool fullTurn = span >= twoPi;

    // The angular edges are the rays at a0 and a0 + span. The signed distance of a
    // point to each ray's line (positive on the sector's side) is a cross product;
    // a sector up to half a turn is the intersection of the two sides, a wider one
    // their union.
    const float startX = std::cos(a0), startY = std::sin(a0);
    const float endX = std::cos(a0 + span), endY = std::sin(a0 + span);
    const bool  wide = span > pi;

    const float inner = std::max(r0 - 0.5f, 0.0f), outer = std::max(r1 + 0.5f, 0.0f);
    const float innerSquared = inner * inner * 0.999f, outerSquared = outer * outer * 1.001f;
    const float reach = r1 + 1.0f; // the soft outer edge ends half a pixel out
    int firstX, lastX, firstY, lastY;
    if (!pixelSpan(x - reach, x + reach, image.w, firstX, lastX) ||
        !pixelSpan(y - reach, y + reach, image.h, firstY, lastY))
        return;

    for (int j = firstY; j <= lastY; ++j) {
        RGBA* row = image.row(j);
        const float dy = static_cast<float>(j) - y;
        for (int i = firstX; i <= lastX; ++i) {
            const float dx = static_cast<float>(i) - x;
            const float squared = dx * dx + dy * dy;
            if (squared < innerSquared || squared > outerSquared)
                continue; // clear of both soft radial edges
            const float d = std::sqrt(squared);
            float coverage = clamp01(d - r0 + 0.5f) * clamp01(r1 - d + 0.5f);
            if (coverage <= 0.0f)
                continue;
            if (!fullTurn) {
                const float fromStart = startX * dy - startY * dx;
                const float beforeEnd = dx * endY - dy * endX;
                const float edge = wide ? std::max(fromStart, beforeEnd) : std::min(fromStart, beforeEnd);
                coverage *= clamp01(edge + 0.5f);
            }
            const int weight = static_cast<int>(coverage * 255.0f + 0.5f);
            if (weight > 0)
                row[i] = blendPixel(color, row[i], static_cast<std::uint32_t>(weight));
        }
    }
}
