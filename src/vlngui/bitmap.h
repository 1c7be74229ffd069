// UIBitmap: one picture blended into the raw layer at the element's own
// position and size, without scaling; it handles no mouse input. The picture
// is not owned: its creator keeps it alive as long as the element and frees it,
// and does not change its pixels once the element exists (the element notes at
// construction where the picture is not transparent, and blends only there).
//
//     auto* caps = mallocNew<UIBitmap>(context(), knobCapsPicture);
//     addChild(caps);
//     caps->setPosition(Box(0, 0, 1241, 671));
#pragma once

#include "blend/pictureblend.h"
#include "framework/core/vec.h"
#include "framework/graphics/element.h"

#include <span>

class UIContext;

class UIBitmap : public UIElement
{
public:
    /// A raw-layer element showing `picture`; its box comes from the parent's layout.
    UIBitmap(UIContext* context, const OwnedImage* picture);

    /// Blends the picture into the dirty rectangles (where they meet its pixels
    /// that are not transparent: elsewhere the blend leaves the layer as it is).
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    const OwnedImage* picture() const noexcept { return picture_; }

private:
    const OwnedImage* picture_;
    Box               visible_; // around the picture's pixels of alpha above 0
    Vec<Box>          clipped_; // the dirty rectangles within visible_, reused
};
