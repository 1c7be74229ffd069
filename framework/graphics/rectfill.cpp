/*
 * Clips the rectangle to the pixels it reaches inside the image. Each pixel is then blended with a
 * weight of horizontal overlap × vertical overlap × globalAlpha, so only border pixels get a
 * partial weight.
 */
#include "framework/graphics/rectfill.h"

#include "framework/graphics/blend.h"

#include <algorithm>
#include <cmath>

void aaFillRectFloat(ImageRef image, float x0, float y0, float x1, float y1, RGBA color, float globalAlpha)
{
    if (!(globalAlpha > 0.0f)) // also for not-a-number
        return;
    // A NaN corner draws nothing, before any floor, ceil or int conversion sees it.
    for (float v : {x0, y0, x1, y1})
        if (std::isnan(v))
            return;
    globalAlpha = std::min(globalAlpha, 1.0f);
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);

    // Pixels whose unit squares the rectangle reaches, within the image.
    const float fx = std::max(std::floor(x0), 0.0f), lx = std::min(std::ceil(x1), static_cast<float>(image.w));
    const float fy = std::max(std::floor(y0), 0.0f), ly = std::min(std::ceil(y1), static_cast<float>(image.h));
    if (!(fx < lx) || !(fy < ly))
        return;
    const int firstX = static_cast<int>(fx), endX = static_cast<int>(lx);
    const int firstY = static_cast<int>(fy), endY = static_cast<int>(ly);

    // Gives the length of [lo, hi] inside pixel i's span [i, i + 1]: i = 2, lo = 2.25, hi = 5
    // gives 0.75.
    auto overlap = [](int i, float lo, float hi) {
        const float p = static_cast<float>(i);
        return std::clamp(std::min(p + 1.0f, hi) - std::max(p, lo), 0.0f, 1.0f);
    };
    for (int j = firstY; j < endY; ++j) {
        const float rowCoverage = overlap(j, y0, y1) * globalAlpha;
        RGBA* row = image.row(j);
        for (int i = firstX; i < endX; ++i) {
            // The weight is rounded to 0..255, so a pixel whose weight is below half of one step
            // is left untouched.
            const int weight = static_cast<int>(overlap(i, x0, x1) * rowCoverage * 255.0f + 0.5f);
            if (weight > 0)
                row[i] = blendPixel(color, row[i], static_cast<std::uint32_t>(weight));
        }
    }
}
