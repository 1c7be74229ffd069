// MorvCompDisplay: a compressor transfer curve on linear amplitude axes. It
// draws, over whatever lies beneath, the straight line below the knee, the
// knee as a quadratic curve and the straight line above it, for the threshold,
// knee width and ratio of three parameters, and fills the area under the curve
// up to the current input level (1 is the right edge).
//
//     auto* curve = mallocNew<MorvCompDisplay>(context(), threshold, knee, ratio);
//     curve->setInput(0.5f);             // any thread, a meter's included
//
// The threshold point lies 10^(T/20) of the way across and up the box; above
// the knee the curve rises by 1/R pixel per pixel. Parameters are not owned;
// the display listens to them until it is destroyed.
#pragma once

#include "client/params.h"
#include "framework/graphics/element.h"

#include <atomic>
#include <span>

class MorvCompDisplay : public UIElement, public IParameterListener
{
public:
    static constexpr RGBA lineColour{255, 255, 255, 255};
    static constexpr RGBA kneeColour{50, 255, 105, 255};
    static constexpr RGBA fillColour{66, 134, 244, 150};

    MorvCompDisplay(UIContext* context, FloatParameter* threshold, FloatParameter* knee, FloatParameter* ratio);
    ~MorvCompDisplay() override;

    void onParameterChanged(Parameter* sender) override;
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

    /// The input level as a linear amplitude; marks the element dirty.
    virtual void setInput(float level);

    /// Draws the curve and its fill across the whole box, clipped to the dirty
    /// rectangles, so that a partial redraw blends the fill only once.
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    float input() const noexcept { return input_.load(); }

private:
    FloatParameter*    threshold_;
    FloatParameter*    knee_;
    FloatParameter*    ratio_;
    std::atomic<float> input_{0.0f};
};
