// UIGainKnob: the filmstrip knob of the Gain parameter, which the editor
// enables only while manual gain is in use. While disabled it ignores drags
// (clicks, double-click resets and gesture brackets still work) and draws its
// frame at half opacity: each pixel's weight is its alpha × 0.5, truncated.
//
//     gainKnob->setDisabled(!autoGain->value());   // any thread
#pragma once

#include "flatwidgets/flatknob.h"

class UIGainKnob : public UIFilmstripKnob
{
public:
    UIGainKnob(UIContext* context, FloatParameter* param, OwnedImage* filmstrip, int frameCount,
               float sensitivity = 0.25f);

    /// Stores the state and marks the knob dirty, every time (any thread).
    virtual void setDisabled(bool disabled);

    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;
};
