// Small helpers for drawing tests: images filled with one colour, the exact
// area a rectangle covers of a pixel, and image comparison with the first
// differing pixel in the message.
#pragma once

#include "framework/graphics/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const RGBA& c)
{
    return os << "RGBA(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

inline void fillImage(ImageRef image, RGBA color)
{
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x)
            image.pixel(x, y) = color;
}

/// Area of the unit pixel square (px, py)-(px+1, py+1) inside the rectangle.
inline double pixelOverlap(int px, int py, double x0, double y0, double x1, double y1)
{
    const double w = std::clamp(std::min(px + 1.0, std::max(x0, x1)) - std::max(double(px), std::min(x0, x1)), 0.0, 1.0);
    const double h = std::clamp(std::min(py + 1.0, std::max(y0, y1)) - std::max(double(py), std::min(y0, y1)), 0.0, 1.0);
    return w * h;
}

/// A coordinate as the canvas keeps it: times 256, truncated toward zero.
inline double fixedPoint(float v) { return std::trunc(double(v * 256.0f)) / 256.0; }

/// Compares two images of the same size; the message names the first pixel that differs.
inline ::testing::AssertionResult sameImage(const ImageRef& a, const ImageRef& b)
{
    if (a.w != b.w || a.h != b.h)
        return ::testing::AssertionFailure() << "sizes differ: " << a.w << "x" << a.h << " and " << b.w << "x" << b.h;
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (!(a.pixel(x, y) == b.pixel(x, y))) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, first at (" << firstX << ", " << firstY
                                         << "): " << a.pixel(firstX, firstY) << " vs " << b.pixel(firstX, firstY);
}

/// The part of `image` inside `box`, copied into `out` (sized to the box).
inline void copyRegion(const ImageRef& image, const Box& box, OwnedImage& out)
{
    out.size(box.width(), box.height());
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            out.pixel(x, y) = image.pixel(box.minX + x, box.minY + y);
}
