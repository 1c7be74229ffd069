// aaFillSector: fills the part of an annulus between two angles, anti-aliased.
//
//     aaFillSector(image, 68, 49, 42.075f, 48.015f, 3.0f * pi / 4, valueAngle, RGBA(255, 101, 101, 255));
//
// Pixel (i, j) is sampled at the point (i, j). Angles are in radians from the +x
// axis towards +y, which is clockwise on screen; the sector runs clockwise from
// a0 to a1, and an a1 below a0 is taken one turn further. The two radial edges
// and the two angular edges are soft over one pixel. Each covered pixel moves
// towards the colour by its coverage c (0..255) alone, every channel, alpha
// included: (colour × c + pixel × (255 − c)) / 255. Equal angles draw nothing;
// the fill is clipped to the image.
#pragma once

#include "framework/graphics/image.h"

void aaFillSector(ImageRef image, float x, float y, float r0, float r1, float a0, float a1, RGBA color);
