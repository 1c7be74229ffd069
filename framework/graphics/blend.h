// Pixel blends: blendOver, the rounding source-over of the path and text fills,
// and blendPixel, the truncating picture blend of pictures, buffered elements and
// the rectangle and sector fills.
#pragma once

#include "framework/graphics/image.h"

#include <cstdint>

/// Source-over with the opacity `alpha` (0..255): the colour channels move towards
/// `s` by alpha / 255, and the alpha channel becomes the alpha of the layered result.
inline void blendOver(RGBA& d, RGBA s, int alpha)
{
    if (alpha >= 255) {
        d = RGBA(s.r, s.g, s.b, 255);
        return;
    }
    const int rest = 255 - alpha;
    d.r = static_cast<std::uint8_t>((s.r * alpha + d.r * rest + 127) / 255);
    d.g = static_cast<std::uint8_t>((s.g * alpha + d.g * rest + 127) / 255);
    d.b = static_cast<std::uint8_t>((s.b * alpha + d.b * rest + 127) / 255);
    d.a = static_cast<std::uint8_t>((255 * alpha + d.a * rest + 127) / 255);
}

/// The picture blend, one channel: (s × a + d × (255 − a)) / 255 truncated, computed
/// as ((s × a + d × (255 − a)) × 32897) >> 23 in unsigned 32-bit arithmetic, which is
/// that quotient exactly for every s, d and a of at most 255. a = 255 copies s and
/// a = 0 leaves d unchanged.
constexpr std::uint8_t blendChannel(std::uint32_t s, std::uint32_t d, std::uint32_t a)
{
    return static_cast<std::uint8_t>(((s * a + d * (255u - a)) * 32897u) >> 23);
}

/// `src` over `dst` with the weight `a` (0 to 255), every channel, alpha included,
/// by blendChannel.
///
///     dst = blendPixel(src, dst, src.a);
constexpr RGBA blendPixel(RGBA src, RGBA dst, std::uint32_t a)
{
    return RGBA{blendChannel(src.r, dst.r, a), blendChannel(src.g, dst.g, a), blendChannel(src.b, dst.b, a),
                blendChannel(src.a, dst.a, a)};
}
