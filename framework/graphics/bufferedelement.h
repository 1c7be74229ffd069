// UIBufferedElementRaw: an element that draws into buffers of its own, an RGBA
// colour buffer and an 8-bit opacity buffer of its box's size, and only when it
// has been marked dirty; every redraw then composes the colour buffer over the
// raw layer through the opacity buffer, (c × o + d × (255 − o)) / 255 per
// channel, truncated. Between dirty marks the buffers are kept as they are.
//
//     class Panel : public UIBufferedElementRaw
//     {
//     public:
//         explicit Panel(UIContext* c) : UIBufferedElementRaw(c, flagRaw) {}
//         void onDrawBufferedRaw(ImageRef colour, ImageRefL8 opacity) override { ... }
//     };
#pragma once

#include "framework/core/vec.h"
#include "framework/graphics/element.h"

#include <atomic>
#include <cstdint>
#include <span>

class UIBufferedElementRaw : public UIElement
{
public:
    UIBufferedElementRaw(UIContext* context, unsigned flags);
    ~UIBufferedElementRaw() override;

    /// Draws the element into its buffers, both of the box's size. Before the call
    /// the colour buffer is opaque black (0, 0, 0, 255) and the opacity buffer 0.
    virtual void onDrawBufferedRaw(ImageRef colorBuffer, ImageRefL8 opacityBuffer) = 0;

    /// Both also ask for the buffers to be drawn again at the next redraw.
    void setDirtyWhole() override;
    void setDirty(Box localRect) override;

    /// Redraws the buffers if asked to or if the box changed size, then composes
    /// them into the dirty rectangles. Not to be overridden further.
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) final;

private:
    std::atomic<bool>  mustRedrawBuffers_{true};
    Vec<RGBA>          colour_;   // drawing threads only
    Vec<std::uint8_t>  opacity_;
    int                bufferW_ = 0, bufferH_ = 0;
};
