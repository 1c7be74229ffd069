// inkBox: where a drawing left its mark on a plain picture.
//
//     fillImage(image.toRef(), background);
//     ... draw ...
//     Box ink = inkBox(image, background);   // empty when nothing changed
#pragma once

#include "framework/graphics/image.h"
#include "framework/math/box.h"

#include <algorithm>

/// The bounding box of the pixels of `image` that differ from `background`;
/// Box(width, height, 0, 0), which is empty, when none does.
inline Box inkBox(const OwnedImage& image, RGBA background)
{
    Box box(image.width(), image.height(), 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!(image.pixel(x, y) == background)) {
                box.minX = std::min(box.minX, x);
                box.minY = std::min(box.minY, y);
                box.maxX = std::max(box.maxX, x + 1);
                box.maxY = std::max(box.maxY, y + 1);
            }
    return box;
}
