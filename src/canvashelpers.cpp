/*
 * Builds filled outlines that stand in for thick strokes. Each function starts a new path, adds
 * the corners of a quad, a curved band or four frame bands, and fills once, so the current fill
 * style colours the whole shape. fillLine and fillBezier push their end points out along a normal
 * of length w/2. The axis-aligned helpers add w/2 to one coordinate directly.
 */
#include "canvashelpers.h"

#include <cmath>

void fillLine(Canvas& canvas, Vector a, Vector b, float w)
{
    const float  h = w * 0.5f;
    const Vector d = b - a;
    const float  length = std::sqrt(d.x * d.x + d.y * d.y);
    // Guards the division by length below. A segment with no direction returns before beginPath,
    // so the caller's path is kept.
    if (length < 0.0001f)
        return;
    // d is turned a quarter turn and scaled to length h. For a = (0,0), b = (10,0) and w = 4, n =
    // (0,-2), so the corners are (0,-2), (0,2), (10,2) and (10,-2).
    const Vector n = Vector(d.y, -d.x) * h / length;
    canvas.beginPath();
    canvas.moveTo(a + n);
    canvas.lineTo(a - n);
    canvas.lineTo(b - n);
    canvas.lineTo(b + n);
    canvas.fill();
}

namespace {

// The leg's left-hand normal scaled to h, or zero for a leg of (nearly) no length.
Vector legNormal(Vector from, Vector to, float h)
{
    const Vector d = to - from;
    const float  length = std::sqrt(d.x * d.x + d.y * d.y);
    // A leg whose control point sits on its end point gives a zero normal, so that end of the band
    // collapses to a point instead of dividing by zero.
    if (length > 0.000001f)
        return Vector(-d.y, d.x) * h / length;
    return Vector(0, 0);
}

} // namespace

void fillBezier(Canvas& canvas, Vector p0, Vector p1, Vector p2, float w)
{
    const float  h = w * 0.5f;
    // Each end is cut square to its own leg: the start follows p0-p1 and the end follows p1-p2.
    const Vector n0 = legNormal(p0, p1, h);
    const Vector n1 = legNormal(p1, p2, h);
    // The middle control point moved by the mean normal to each side, then by half
    // the width up (c+) or down (c-).
    const Vector cPlus(p1.x + n0.x * 0.5f + n1.x * 0.5f, p1.y + n0.y * 0.5f + n1.y * 0.5f - h);
    const Vector cMinus(p1.x - n0.x * 0.5f - n1.x * 0.5f, p1.y - n0.y * 0.5f - n1.y * 0.5f + h);
    canvas.beginPath();
    // The outline runs along the + side to p2, crosses the end cap, and returns along the - side
    // to p0 - n0. Filling closes it back at the start.
    canvas.moveTo(p0 + n0);
    canvas.quadraticCurveTo(cPlus, p2 + n1);
    canvas.lineTo(p2 - n1);
    canvas.quadraticCurveTo(cMinus, p0 - n0);
    canvas.fill();
}

void fillHorizontalLine(Canvas& canvas, float x0, float x1, float y, float w)
{
    const float h = w * 0.5f;
    canvas.beginPath();
    canvas.moveTo(x0, y - h);
    canvas.lineTo(x1, y - h);
    canvas.lineTo(x1, y + h);
    canvas.lineTo(x0, y + h);
    canvas.fill();
}

void fillVerticalLine(Canvas& canvas, float x, float y0, float y1, float w)
{
    const float h = w * 0.5f;
    canvas.beginPath();
    canvas.moveTo(x - h, y0);
    canvas.lineTo(x + h, y0);
    canvas.lineTo(x + h, y1);
    canvas.lineTo(x - h, y1);
    canvas.fill();
}

void square(Canvas& canvas, float x, float y, float s, float t)
{
    // All four bands go into one path as separate subpaths. Each band is a trapezoid from the
    // outer corners (half-size s) to the inner corners (half-size t).
    canvas.beginPath();
    // top band
    canvas.moveTo(x - s, y - s);
    canvas.lineTo(x + s, y - s);
    canvas.lineTo(x + t, y - t);
    canvas.lineTo(x - t, y - t);
    // bottom band
    canvas.moveTo(x - s, y + s);
    canvas.lineTo(x + s, y + s);
    canvas.lineTo(x + t, y + t);
    canvas.lineTo(x - t, y + t);
    // left band
    canvas.moveTo(x - s, y - s);
    canvas.lineTo(x - s, y + s);
    canvas.lineTo(x - t, y + t);
    canvas.lineTo(x - t, y - t);
    // right band
    canvas.moveTo(x + s, y - s);
    canvas.lineTo(x + s, y + s);
    canvas.lineTo(x + t, y + t);
    canvas.lineTo(x + t, y - t);
    canvas.fill();
}
