// Pixel drawing functions for a transfer display: a line or a quadratic curve
// in one colour, and the area under it, down to the image's last row, filled
// up to a column limit. Positions are whole pixels; every pixel is checked
// against the image (and the clip box, when given) and nothing outside is
// touched.
//
//     fillUnderLine(image, 0, 99, 40, 60, white, fill, inputColumn);
//     quadCurve(image, 40, 60, 50, 50, 60, 55, kneeColour, fill, inputColumn);
//
// The fill blends: each channel c, alpha included, becomes
// (pixel.c × A + fill.c × (255 − A)) / 255, truncated, with A = the fill
// colour's alpha: the existing pixel keeps the weight A, so A = 255 leaves it
// unchanged and A = 0 replaces it by the fill colour.
//
// Fill limit: for a piece from column xs up to (not including) xe, the fill
// covers columns xs to min(limitX, xe) − 1, and none when limitX < xs.
#pragma once

#include "framework/graphics/image.h"
#include "framework/math/box.h"

/// The line from (x1, y1) towards (x2, y2), drawn only when x2 > x1: for each
/// column x from x1 to x2 − 1 the pixel at row ((x − x1)(y2 − y1)) / (x2 − x1) + y1
/// (integer division, truncating) takes the line colour, unblended; then every
/// column of the fill limit is filled from that row down.
void fillUnderLine(ImageRef image, int x1, int y1, int x2, int y2, RGBA lineColour, RGBA fillColour, int limitX);

/// The quadratic curve from (x0, y0) with the control point (x1, y1) towards
/// (x2, y2), sampled once per column of its extent n = x2 − x0 at t = i / n and
/// rounded half away from zero, samples not joined; then, for each column x of
/// the fill limit, the column of the sample at t = (x − x0) / n is filled from the
/// sample's row down.
void quadCurve(ImageRef image, int x0, int y0, int x1, int y1, int x2, int y2, RGBA lineColour, RGBA fillColour,
               int limitX);

/// The same, touching only pixels inside `clip` (which lies within the image):
/// drawing a figure clipped to several boxes that cover the image gives the
/// pixels of one unclipped draw.
void fillUnderLine(ImageRef image, int x1, int y1, int x2, int y2, RGBA lineColour, RGBA fillColour, int limitX,
                   const Box& clip);
void quadCurve(ImageRef image, int x0, int y0, int x1, int y1, int x2, int y2, RGBA lineColour, RGBA fillColour,
               int limitX, const Box& clip);
