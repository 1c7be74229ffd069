#include "blend/pictureblend.h"

#include <cstdint>

void blendPictureInto(ImageRef raw, std::span<const Box> dirtyRects, ImageRef picture, PictureOpacity opacity)
{
    const Box      pictureBox(0, 0, picture.w, picture.h);
    const unsigned shift = opacity == PictureOpacity::half ? 1u : 0u;
    for (const Box& dirty : dirtyRects) {
        if (dirty.width() <= 0 || dirty.height() <= 0)
            continue;
        const Box r = dirty.intersection(pictureBox);
        for (int y = r.minY; y < r.maxY; ++y) {
            const RGBA* src = picture.row(y);
            RGBA*       dst = raw.row(y);
            for (int x = r.minX; x < r.maxX; ++x) {
                // The blend keeps d exactly at weight 0 and copies s exactly at 255;
                // pictures are mostly one or the other.
                const std::uint32_t a = static_cast<std::uint32_t>(src[x].a) >> shift;
                if (a == 0)
                    continue;
                dst[x] = a == 255 ? src[x] : blendPixel(src[x], dst[x], a);
            }
        }
    }
}
