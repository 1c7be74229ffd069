// UIGainKnob: the filmstrip knob of the Gain parameter, which the editor
// enables only while manual gain is in use. While disabled it ignores drags
// (clicks, double-click resets and gesture brackets still work) and draws its
// frame at half opacity: each pixel's weight is its alpha × 0.5, truncated.
//
//     gainKnob->setDisabled(!autoGain->value());   // any thread
//
// It joins its parameter's listeners only once it is completely built and
// leaves them first thing in its destruction, so a notification from another
// thread never meets the object while its dynamic type changes.
#pragma once

#include "flatwidgets/flatknob.h"

#include <span>

class UIGainKnob : public UIFilmstripKnob
{
public:
    UIGainKnob(UIContext* context, FloatParameter* param, OwnedImage* filmstrip, int frameCount,
               float sensitivity = 0.25f);
    ~UIGainKnob() override;

    /// Stores the state and marks the knob dirty, every time (any thread).
    virtual void setDisabled(bool disabled);

    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;
};
