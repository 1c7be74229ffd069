// Thick strokes as filled outlines on a Canvas, which has no stroke of its own.
// Each function builds its outline as one path and fills it at once with the
// caller's fill style and transform, which it leaves as they were.
//
//     canvas.fillStyle(RGBA(250, 250, 250, 255));
//     fillLine(canvas, p1, thresholdPoint, 2);
//     fillBezier(canvas, kneeStart, kneeControl, kneeEnd, 3);
#pragma once

#include "framework/graphics/canvas.h"
#include "framework/math/vector.h"

/// The rectangle of width w centred on the segment a-b, flat at both ends.
/// Points less than 0.0001 apart draw nothing and leave the path untouched.
void fillLine(Canvas& canvas, Vector a, Vector b, float w);

/// A band of about width w along the quadratic curve p0, p1, p2, flat at both ends.
void fillBezier(Canvas& canvas, Vector p0, Vector p1, Vector p2, float w);

/// The rectangle from x0 to x1 and from y - w/2 to y + w/2.
void fillHorizontalLine(Canvas& canvas, float x0, float x1, float y, float w);

/// The rectangle from x - w/2 to x + w/2 and from y0 to y1.
void fillVerticalLine(Canvas& canvas, float x, float y0, float y1, float w);

/// The frame between the squares of half-size s and t centred on (x, y), as four
/// bands that meet on the diagonals.
void square(Canvas& canvas, float x, float y, float s, float t);
