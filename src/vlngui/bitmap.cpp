/*
 * At construction, finds the box around the picture's pixels with alpha above 0; at each draw,
 * cuts the dirty rectangles down to that box and blends the picture only into the pieces that
 * remain.
 */
#include "vlngui/bitmap.h"

namespace {

/// The box around the pixels of `picture` whose alpha is above 0 (empty if none).
Box visibleBox(const OwnedImage& picture)
{
    Box visible;
    for (int y = 0; y < picture.height(); ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y).a != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        // A row without a visible pixel leaves the box as it is, so a fully transparent picture
        // keeps the default Box.
        if (first >= 0)
            visible = visible.expand(Box(first, y, last + 1, y + 1));
    }
    return visible;
}

} // namespace

UIBitmap::UIBitmap(UIContext* context, const OwnedImage* picture)
    : UIElement(context, flagRaw), picture_(picture), visible_(visibleBox(*picture))
{
}

void UIBitmap::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    // The vector is emptied rather than rebuilt, so its storage is reused from one draw to the
    // next.
    clipped_.clearContents();
    for (const Box& r : dirtyRects) {
        const Box c = r.intersection(visible_);
        if (!c.empty())
            clipped_.pushBack(c);
    }
    blendPictureInto(rawMap, {clipped_.begin(), static_cast<std::size_t>(clipped_.length())}, picture_->toRef());
}
