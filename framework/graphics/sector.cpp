#include "framework/graphics/sector.h"

#include "framework/graphics/blend.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float twoPi = 6.28318530717958647692f;
constexpr float pi    = 3.14159265358979323846f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Distance from a point at distance d from the centre, at the angle delta
// (in -π..π) from a ray out of the centre, to that ray.
float distanceToRay(float d, float delta)
{
    const float a = std::fabs(delta);
    return a >= 0.5f * pi ? d : d * std::sin(a);
}

// An angle difference brought into -π..π.
float wrapped(float delta)
{
    if (delta > pi)
        delta -= twoPi;
    else if (delta < -pi)
        delta += twoPi;
    return delta;
}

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
        if (std::isnan(v))
            return;
    if (a0 == a1 || image.w <= 0 || image.h <= 0)
        return;
    float span = a1 - a0;
    if (span < 0.0f)
        span += twoPi; // a1 below a0: one turn further
    if (!(span > 0.0f))
        return;
    const bool fullTurn = span >= twoPi;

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
            const float d = std::sqrt(dx * dx + dy * dy);
            float coverage = clamp01(d - r0 + 0.5f) * clamp01(r1 - d + 0.5f);
            if (coverage <= 0.0f)
                continue;
            if (!fullTurn) {
                float along = std::fmod(std::atan2(dy, dx) - a0, twoPi); // clockwise from a0
                if (along < 0.0f)
                    along += twoPi;
                const bool  inside = along <= span;
                const float edge = std::min(distanceToRay(d, wrapped(along)), distanceToRay(d, wrapped(along - span)));
                coverage *= clamp01((inside ? edge : -edge) + 0.5f);
            }
            const int weight = static_cast<int>(coverage * 255.0f + 0.5f);
            if (weight > 0)
                blendChannels(row[i], color, weight);
        }
    }
}
