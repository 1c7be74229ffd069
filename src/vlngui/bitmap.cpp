#include "vlngui/bitmap.h"

#include "pictureblend.h"

void blendPictureInto(ImageRef raw, std::span<const Box> dirtyRects, const OwnedImage& picture)
{
    const Box pictureBox(0, 0, picture.width(), picture.height());
    for (const Box& dirty : dirtyRects) {
        if (dirty.width() <= 0 || dirty.height() <= 0)
            continue;
        const Box r = dirty.intersection(pictureBox);
        for (int y = r.minY; y < r.maxY; ++y) {
            const RGBA* src = &picture.pixel(0, y);
            RGBA*       dst = raw.row(y);
            for (int x = r.minX; x < r.maxX; ++x) {
                // The blend keeps d exactly at alpha 0 and copies s exactly at 255;
                // overlays are mostly one or the other.
                const unsigned a = src[x].a;
                if (a == 0)
                    continue;
                dst[x] = a == 255 ? src[x] : blendPixel(src[x], dst[x], a);
            }
        }
    }
}

UIBitmap::UIBitmap(UIContext* context, const OwnedImage* picture) : UIElement(context, flagRaw), picture_(picture) {}

void UIBitmap::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    blendPictureInto(rawMap, dirtyRects, *picture_);
}
