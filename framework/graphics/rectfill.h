// aaFillRectFloat: fills the rectangle between two corners (in either order),
// anti-aliased where an edge falls inside a pixel, clipped to the image.
//
//     aaFillRectFloat(image, 0, 0, w, h, RGBA(0, 0, 0, 255), 0.8f);
//
// Pixel (i, j) is the unit square from (i, j) to (i + 1, j + 1). Each covered
// pixel's four channels, alpha included, move towards the colour with the weight
// globalAlpha × coverage; the colour's alpha byte is a channel like the others,
// not an opacity. A globalAlpha of 0 or less draws nothing; above 1 it counts as 1.
#pragma once

#include "framework/graphics/image.h"

void aaFillRectFloat(ImageRef image, float x0, float y0, float x1, float y1, RGBA color, float globalAlpha = 1.0f);
