// The picture blend for the widgets: blendChannel and blendPixel (framework/graphics/blend.h),
// the truncating quotient by 255 on every channel, alpha included.
//
//     dst = blendPixel(src, dst, src.a);
#pragma once

#include "framework/graphics/blend.h"
