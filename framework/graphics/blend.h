// Pixel blends shared by the fills.
#pragma once

#include "framework/graphics/image.h"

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

/// Every channel, alpha included, moves towards `s` by weight / 255 (truncating):
/// (s × weight + d × (255 − weight)) / 255.
inline void blendChannels(RGBA& d, RGBA s, int weight)
{
    const int rest = 255 - weight;
    d.r = static_cast<std::uint8_t>((s.r * weight + d.r * rest) / 255);
    d.g = static_cast<std::uint8_t>((s.g * weight + d.g * rest) / 255);
    d.b = static_cast<std::uint8_t>((s.b * weight + d.b * rest) / 255);
    d.a = static_cast<std::uint8_t>((s.a * weight + d.a * rest) / 255);
}
