// UIBox: a buffered element that shows one colour over its whole box. The
// colour's alpha is the box's opacity: RGBA(40, 40, 40, 255) hides what lies
// beneath, RGBA(40, 40, 40, 128) lets half of it through.
//
//     addChild(mallocNew<UIBox>(context(), RGBA(40, 40, 40, 255)));
#pragma once

#include "framework/graphics/bufferedelement.h"

class UIBox : public UIBufferedElementRaw
{
public:
    UIBox(UIContext* context, RGBA colour);

    /// Every pixel of the colour buffer takes the colour, and every pixel of the
    /// opacity buffer the colour's alpha.
    void onDrawBufferedRaw(ImageRef colorBuffer, ImageRefL8 opacityBuffer) override;

    RGBA colour() const noexcept { return colour_; }

private:
    RGBA colour_;
};
