/*
 * Path calls convert each point, plus the translation, to 8-bit fixed point and hand straight
 * edges to the Rasterizer; quadratic curves are flattened into chords first. fill() adds the
 * closing edge of the open sub-path and sweeps coverage spans. It blends a solid colour or a
 * table-sampled gradient into the target, then removes that closing edge. Gradients sit in a pool
 * owned by the canvas and are recycled after initialize.
 */
#include "framework/graphics/canvas.h"

#include "framework/core/memory.h"
#include "framework/graphics/blend.h"

#include <algorithm>
#include <cmath>

// ---- CanvasGradient -----------------------------------------------------------

void CanvasGradient::reset(float x0, float y0, float x1, float y1)
{
    x0_ = x0;
    y0_ = y0;
    x1_ = x1;
    y1_ = y1;
    stops_.clearContents();
}

void CanvasGradient::addColorStop(float offset, RGBA color)
{
    // A not-a-number offset has no place in the sorted order, so the stop is dropped.
    if (std::isnan(offset))
        return;
    offset = std::clamp(offset, 0.0f, 1.0f);
    // Kept sorted by offset; a stop at an offset already taken goes after the others there.
    int at = stops_.length();
    // The walk only moves back past stops with a larger offset, so equal offsets keep insertion
    // order. Example: with stops at 0, 0.5 and 1, a new 0.5 gets at = 2.
    while (at > 0 && stops_[at - 1].offset > offset)
        --at;
    // pushBack only grows the list by one slot; the loop then shifts the tail right to open slot
    // at.
    stops_.pushBack(Stop{offset, color});
    for (int i = stops_.length() - 1; i > at; --i)
        stops_[i] = stops_[i - 1];
    stops_[at] = Stop{offset, color};
}

// Needs at least one stop; fill calls it only when stops exist.
RGBA CanvasGradient::colorAt(float t) const
{
    const int n = stops_.length();
    if (!(t > stops_[0].offset)) // also for a not-a-number t
        return stops_[0].color;
    if (t >= stops_[n - 1].offset)
        return stops_[n - 1].color;
    int i = 0;
    // Ends before n - 1 because t is below the last offset here, leaving stops[i].offset <= t <
    // stops[i + 1].offset.
    while (stops_[i + 1].offset <= t)
        ++i;
    const Stop& a = stops_[i];
    const Stop& b = stops_[i + 1];
    // The bracketing above makes b.offset larger than a.offset, so the divisor is never 0.
    // Example: a at 0.2 with red 200, b at 0.6 with red 100, t = 0.4 gives f = 0.5 and red 150.
    const float f = (t - a.offset) / (b.offset - a.offset);
    auto mix = [f](std::uint8_t u, std::uint8_t v) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(u) + (static_cast<float>(v) - u) * f));
    };
    return RGBA(mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                mix(a.color.a, b.color.a));
}

// ---- Canvas -------------------------------------------------------------------

Canvas::~Canvas()
{
    // Gradients come from mallocNew, so destroyFree releases them.
    for (CanvasGradient* g : gradients_)
        destroyFree(g);
}

void Canvas::initialize(ImageRef target)
{
    target_ = target;
    translateX_ = translateY_ = 0;
    color_ = RGBA(0, 0, 0, 255);
    gradient_ = nullptr;
    // Gradients handed out earlier become free for reuse and are reset when handed out again.
    gradientsInUse_ = 0;
    beginPath();
}

void Canvas::translate(float dx, float dy)
{
    translateX_ += dx;
    translateY_ += dy;
}

void Canvas::fillStyle(RGBA color)
{
    color_ = color;
    gradient_ = nullptr;
}

// Unlike the colour overload, color_ is kept, so a null gradient makes fill paint the last solid
// colour again.
void Canvas::fillStyle(CanvasGradient* gradient) { gradient_ = gradient; }

CanvasGradient* Canvas::createLinearGradient(float x0, float y0, float x1, float y1)
{
    // The pool grows only when every gradient is in use, so it reaches the most gradients ever
    // used between two initialize calls.
    if (gradientsInUse_ == gradients_.length())
        gradients_.pushBack(mallocNew<CanvasGradient>());
    CanvasGradient* g = gradients_[gradientsInUse_++];
    g->reset(x0, y0, x1, y1);
    return g;
}

void Canvas::beginPath()
{
    rasterizer_.reset(Box(0, 0, target_.w, target_.h));
    hasCurrent_ = false;
    invalid_ = false;
}

namespace {

// A coordinate in fixed point: times 256, truncated toward zero, clamped far
// outside any image. Not-a-number gives 0 and sets `invalid`.
std::int64_t fixedOf(float v, bool& invalid)
{
    const float scaled = v * static_cast<float>(Rasterizer::one);
    if (std::isnan(scaled)) {
        invalid = true;
        return 0;
    }
    constexpr float limit = static_cast<float>(Rasterizer::maxCoord);
    // Clamping before the cast keeps huge or infinite values out of the integer conversion.
    if (scaled >= limit)
        return Rasterizer::maxCoord;
    if (scaled <= -limit)
        return -Rasterizer::maxCoord;
    // The cast truncates toward zero: 1.999 pixels gives 511 and -0.5 gives -128.
    return static_cast<std::int64_t>(scaled);
}

} // namespace

Canvas::FixedPoint Canvas::toFixed(float x, float y)
{
    // The point and the translation are converted apart, so a whole-pixel
    // translation moves every point by exactly that many pixels.
    const std::int64_t fx = fixedOf(x, invalid_) + fixedOf(translateX_, invalid_);
    const std::int64_t fy = fixedOf(y, invalid_) + fixedOf(translateY_, invalid_);
    // Each summand is clamped already, but the sum can reach twice the limit, so it is clamped
    // again before narrowing.
    auto narrow = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -Rasterizer::maxCoord, Rasterizer::maxCoord));
    };
    return FixedPoint{narrow(fx), narrow(fy)};
}

void Canvas::closeSubPath()
{
    if (!hasCurrent_)
        return;
    // A sub-path already back at its start adds no zero-length edge.
    if (currentFixed_.x != startFixed_.x || currentFixed_.y != startFixed_.y)
        rasterizer_.addEdge(currentFixed_.x, currentFixed_.y, startFixed_.x, startFixed_.y);
    current_ = subPathStart_;
    currentFixed_ = startFixed_;
}

void Canvas::moveTo(float x, float y)
{
    // The open sub-path contributes its closing edge before a new one begins.
    closeSubPath();
    current_ = subPathStart_ = Vector(x, y);
    currentFixed_ = startFixed_ = toFixed(x, y);
    hasCurrent_ = true;
}

void Canvas::edgeTo(float x, float y)
{
    const FixedPoint p = toFixed(x, y);
    rasterizer_.addEdge(currentFixed_.x, currentFixed_.y, p.x, p.y);
    current_ = Vector(x, y);
    currentFixed_ = p;
}

void Canvas::lineTo(float x, float y)
{
    if (!hasCurrent_) {
        // Without a current point, lineTo only sets one and adds no edge.
        moveTo(x, y);
        return;
    }
    edgeTo(x, y);
}

void Canvas::quadraticCurveTo(float cx, float cy, float x, float y)
{
    // Without a current point, the control point becomes the start.
    if (!hasCurrent_)
        moveTo(cx, cy);
    const Vector p0 = current_;
    // A flattening into n chords strays at most |p0 - 2c + p| / (4 n²) from the
    // curve; n is chosen for 1/64 pixel. It depends on the curve alone, not on
    // where the canvas is translated.
    const float ddx = p0.x - 2.0f * cx + x;
    const float ddy = p0.y - 2.0f * cy + y;
    const float deviation = std::sqrt(ddx * ddx + ddy * ddy);
    int n = 1;
    if (deviation > 0.0f) // false for not-a-number
        n = static_cast<int>(std::ceil(std::min(4.0f * std::sqrt(deviation), 256.0f)));
    n = std::max(n, 1);
    for (int i = 1; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.0f - t;
        const float a = u * u, b = 2.0f * u * t, c = t * t;
        edgeTo(a * p0.x + b * cx + c * x, a * p0.y + b * cy + c * y);
    }
    // The last chord ends on the given end point itself, not on one recomputed in float at t = 1.
    edgeTo(x, y);
}

void Canvas::fill()
{
    // Records the edge count so the closing edge added next can be removed after the sweep.
    const int pathEdges = rasterizer_.edgeCount();
    if (hasCurrent_ && (currentFixed_.x != startFixed_.x || currentFixed_.y != startFixed_.y))
        rasterizer_.addEdge(currentFixed_.x, currentFixed_.y, startFixed_.x, startFixed_.y);

    // A path that met a not-a-number coordinate, or a target without pixels, paints nothing; the
    // closing edge is still removed below.
    if (!invalid_ && target_.pixels) {
        ImageRef image = target_;
        if (!gradient_) {
            const RGBA color = color_;
            rasterizer_.sweep([&](int x, int y, int count, int coverage) {
                // Coverage times the colour's alpha, rounded: coverage 128 with alpha 255 gives
                // 128.
                const int alpha = (coverage * color.a + 127) / 255;
                RGBA*     p = &image.pixel(x, y);
                // Full alpha writes the whole span at once instead of blending each pixel.
                if (alpha >= 255) {
                    std::fill(p, p + count, RGBA(color.r, color.g, color.b, 255));
                    return;
                }
                for (int i = 0; i < count; ++i)
                    blendOver(p[i], color, alpha);
            });
        } else if (!gradient_->stops_.empty()) {
            // The gradient's axis is in user coordinates, moved with the canvas.
            const CanvasGradient& g = *gradient_;
            // The gradient is sampled once into 256 colours, so each pixel costs a projection and
            // a lookup rather than a stop search.
            RGBA table[256];
            for (int i = 0; i < 256; ++i)
                table[i] = g.colorAt(static_cast<float>(i) / 255.0f);
            // The axis start is moved by the translation, as path points are.
            const float gx = g.x0_ + translateX_, gy = g.y0_ + translateY_;
            const float ax = g.x1_ - g.x0_, ay = g.y1_ - g.y0_;
            const float lengthSquared = ax * ax + ay * ay;
            // One stop, or an axis of zero or not-a-number length, paints the last stop's colour;
            // toAxis then stays 0 and no division happens.
            const bool  uniform = g.stops_.length() == 1 || !(lengthSquared > 0.0f);
            const float toAxis = uniform ? 0.0f : 1.0f / lengthSquared;
            const RGBA  single = g.stops_[g.stops_.length() - 1].color;
            rasterizer_.sweep([&](int x, int y, int count, int coverage) {
                RGBA* p = &image.pixel(x, y);
                for (int i = 0; i < count; ++i) {
                    RGBA color = single;
                    if (!uniform) {
                        const float px = static_cast<float>(x + i) + 0.5f - gx;
                        const float py = static_cast<float>(y) + 0.5f - gy;
                        // Pixel centres are projected onto the axis as dot(p − start, axis) /
                        // |axis|². Example: axis (0, 0)–(100, 0) and pixel x = 49 give t = 0.495
                        // and index 126.
                        const float t = (px * ax + py * ay) * toAxis;
                        float index = t * 255.0f + 0.5f;
                        if (!(index > 0.0f)) // also for not-a-number
                            index = 0.0f;
                        // min caps positions past the axis end at entry 255.
                        color = table[static_cast<int>(std::min(index, 255.0f))];
                    }
                    blendOver(p[i], color, (coverage * color.a + 127) / 255);
                }
            });
        }
    }
    // Removing the closing edge leaves the path as it was, so later segments continue the open
    // sub-path and another fill sees no stale edge.
    rasterizer_.truncateEdges(pathEdges);
}
