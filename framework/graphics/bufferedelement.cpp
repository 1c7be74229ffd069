/*
 * The dirty setters raise an atomic flag. onDrawRaw consumes that flag, resizes both buffers when
 * the box size changed, and redraws them through onDrawBufferedRaw when needed. It then blends the
 * colour buffer over the raw map inside each dirty rectangle.
 */
#include "framework/graphics/bufferedelement.h"

#include "framework/graphics/blend.h"

#include <cstring>

UIBufferedElementRaw::UIBufferedElementRaw(UIContext* context, unsigned flags) : UIElement(context, flags) {}

UIBufferedElementRaw::~UIBufferedElementRaw() = default;

void UIBufferedElementRaw::setDirtyWhole()
{
    mustRedrawBuffers_.store(true);
    UIElement::setDirtyWhole();
}

void UIBufferedElementRaw::setDirty(Box localRect)
{
    mustRedrawBuffers_.store(true);
    UIElement::setDirty(localRect);
}

void UIBufferedElementRaw::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    const Box p = position();
    const int w = p.width(), h = p.height();
    if (w <= 0 || h <= 0)
        return;

    // The exchange reads and clears the flag in one step, so a dirty mark that arrives after it
    // survives for the next redraw.
    bool redraw = mustRedrawBuffers_.exchange(false);
    if (w != bufferW_ || h != bufferH_) {
        colour_.resize(w * h);
        opacity_.resize(w * h);
        bufferW_ = w;
        bufferH_ = h;
        // New buffers hold no drawing yet, so a size change always forces a redraw.
        redraw = true;
    }
    if (redraw) {
        constexpr RGBA opaqueBlack(0, 0, 0, 255);
        for (RGBA& c : colour_)
            c = opaqueBlack;
        // Opacity starts at 0, so any pixel the subclass leaves alone is skipped by the blend
        // below.
        std::memset(opacity_.ptr(), 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        onDrawBufferedRaw(ImageRef{w, h, static_cast<long>(w) * 4, colour_.ptr()},
                          ImageRefL8{w, h, static_cast<long>(w), opacity_.ptr()});
    }

    // The colour over the raw layer by the picture blend, weighted by the opacity.
    for (const Box& r : dirtyRects) {
        for (int y = r.minY; y < r.maxY; ++y) {
            const RGBA*         src = colour_.ptr() + static_cast<long>(y) * w;
            const std::uint8_t* op  = opacity_.ptr() + static_cast<long>(y) * w;
            RGBA*               dst = rawMap.row(y);
            for (int x = r.minX; x < r.maxX; ++x) {
                // Zero opacity would leave dst unchanged, so those pixels skip the blend.
                if (op[x] != 0)
                    dst[x] = blendPixel(src[x], dst[x], op[x]);
            }
        }
    }
}
