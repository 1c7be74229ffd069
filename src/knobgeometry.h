// The round geometry that the knob and its value ring share: the largest square
// centred in an element's box, its radius and centre, and the inscribed-circle
// test of a pointer position. Element-local pixels, maximum corner excluded.
//
//     Box    square = centredSquare(137, 99);   // (19, 0) to (118, 99)
//     float  radius = squareRadius(square);     // 49.5
//     Vector centre = squareCentre(square);     // (68, 49)
//     bool   inside = insideCircle(centre, radius, x, y);
#pragma once

#include "framework/math/box.h"
#include "framework/math/vector.h"

#include <cmath>

/// The largest square centred in a box of w × h pixels (offset by integer division).
constexpr Box centredSquare(int w, int h)
{
    if (w > h) {
        const int offset = (w - h) / 2;
        return Box(offset, 0, offset + h, h);
    }
    const int offset = (h - w) / 2;
    return Box(0, offset, w, offset + w);
}

/// Half the square's width, in 32-bit float.
constexpr float squareRadius(const Box& square) { return static_cast<float>(square.width()) * 0.5f; }

/// The square's centre pixel position: the corner sums are integers, each halved in 32-bit float.
constexpr Vector squareCentre(const Box& square)
{
    return Vector(static_cast<float>(square.minX + square.maxX - 1) * 0.5f,
                  static_cast<float>(square.minY + square.maxY - 1) * 0.5f);
}

/// Distance from (x1, y1) to (x2, y2) in 32-bit float.
inline float pointDistance(float x1, float x2, float y1, float y2)
{
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    const float dx2 = dx * dx;
    const float dy2 = dy * dy;
    return std::sqrt(dx2 + dy2);
}

/// Whether (x, y) lies strictly closer to `centre` than `radius`.
inline bool insideCircle(Vector centre, float radius, int x, int y)
{
    return pointDistance(static_cast<float>(x), centre.x, static_cast<float>(y), centre.y) < radius;
}
