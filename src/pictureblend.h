// The picture blend: an 8-bit RGBA source pixel with weight a (normally its own
// alpha) composited over a destination pixel. Every channel, alpha included,
// becomes ((s * a + d * (255 - a)) * 32897) >> 23 in unsigned 32-bit arithmetic,
// which is the truncating quotient by 255: a = 255 copies s exactly and a = 0
// leaves d unchanged.
//
//     dst = blendPixel(src, dst, src.a);
#pragma once

#include "framework/graphics/image.h"

#include <cstdint>

/// One channel of the blend; s, d and a are at most 255.
constexpr std::uint8_t blendChannel(std::uint32_t s, std::uint32_t d, std::uint32_t a)
{
    return static_cast<std::uint8_t>(((s * a + d * (255u - a)) * 32897u) >> 23);
}

/// `src` over `dst` with the weight `a` (0 to 255).
constexpr RGBA blendPixel(RGBA src, RGBA dst, std::uint32_t a)
{
    return RGBA{blendChannel(src.r, dst.r, a), blendChannel(src.g, dst.g, a), blendChannel(src.b, dst.b, a),
                blendChannel(src.a, dst.a, a)};
}
