// The picture blend for the widgets: blendChannel and blendPixel (from the
// framework's blend.h), the truncating quotient by 255 on every channel, alpha
// included, and blendPictureInto, which lays a whole picture into the dirty
// rectangles of an element with it. Both sets of widgets that draw pictures
// use it, the editor's own (flatwidgets, the slider) and the widget library
// (vlngui), so it sits below both.
//
//     dst = blendPixel(src, dst, src.a);
//     blendPictureInto(rawMap, dirtyRects, picture->toRef());
#pragma once

#include "framework/graphics/blend.h"
#include "framework/math/box.h"

#include <span>

/// How much of each picture pixel's own alpha weights its blend.
enum class PictureOpacity
{
    full, ///< the alpha as it is
    half, ///< alpha × 0.5, truncated
};

/// Blends `picture` over `raw` inside each dirty rectangle with a positive size:
/// the picture's pixel (x, y) over the raw pixel (x, y), weighted by its alpha as
/// `opacity` says. Pixels outside the picture are left as they are.
void blendPictureInto(ImageRef raw, std::span<const Box> dirtyRects, ImageRef picture,
                      PictureOpacity opacity = PictureOpacity::full);
