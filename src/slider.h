// The vertical Mix control: UISlider draws the value as a bar rising from the
// bottom of the slot, and its only child UISliderHandle draws the handle picture
// at the value's height and takes every press in the slot: a vertical drag
// changes the value (up raises; Shift or Ctrl for fine steps), a double-click
// or an Alt press restores the default. Neither paints a background.
//
//     auto* slider = mallocNew<UISlider>(context, wetDry);   // makes its handle
//     root->addChild(slider);
//     slider->reflow(Box(723, 161, 763, 576));               // places the handle too
//
// Threads. The bar top and the handle centre are recomputed by whichever thread
// changes the parameter and read by a drawing thread: both are atomics. The
// crossing heights that make the ends sticky belong to the editor thread.
#pragma once

#include "client/params.h"
#include "framework/core/memory.h"
#include "framework/graphics/bufferedelement.h"
#include "framework/graphics/canvas.h"
#include "framework/graphics/element.h"

#include <atomic>
#include <span>

class UISliderHandle;

class UISlider : public UIElement, public IParameterListener
{
public:
    /// Registers as a listener of `param`, then creates the handle, which does the same.
    UISlider(UIContext* context, FloatParameter* param);
    /// Leaves the parameter's listener list; the handle goes with the element tree.
    ~UISlider() override;

    // ---- IParameterListener ------------------------------------------------------
    /// calcDrawY, then mark dirty.
    void onParameterChanged(Parameter* sender) override;
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

    // ---- UIElement ---------------------------------------------------------------
    /// Takes the box, computes the bar top and hands the same box to the handle.
    void reflow(Box availableSpace) override;
    /// The bar, with its two bottom corners cut, in a blue gradient.
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    /// Recomputes the bar top from the box and the parameter's value.
    void calcDrawY();
    /// y of the bar's bottom edge.
    int  drawYMax() const;
    /// f times the box height (width), to the nearest integer, halves away from zero.
    int  relativeHeight(float f) const;
    int  relativeWidth(float f) const;

    /// y of the bar's top edge, element-local; 0 until the first reflow.
    int             barTop() const noexcept { return barTop_.load(std::memory_order_relaxed); }
    UISliderHandle* handle() const noexcept { return handle_; }

private:
    UISliderHandle*  handle_;
    Canvas           canvas_;
    FloatParameter*  param_;
    const float      barLeftRatio_  = 0.3f;
    const float      barWidthRatio_ = 0.2f;
    std::atomic<int> barTop_{0};
    const float      bottomMarginRatio_ = 0.0542f;
    const float      topMarginRatio_    = 0.0181f;
};

class UISliderHandle : public UIBufferedElementRaw, public IParameterListener
{
public:
    /// Registers as a listener of `param` and decodes the handle picture.
    UISliderHandle(UIContext* context, FloatParameter* param);
    /// Leaves the parameter's listener list and frees the picture.
    ~UISliderHandle() override;

    /// The handle picture at the centre height, blended into the buffers.
    void onDrawBufferedRaw(ImageRef colorBuffer, ImageRefL8 opacityBuffer) override;

    // ---- IParameterListener ------------------------------------------------------
    /// updateCenterY, then mark dirty (which also redraws the buffers).
    void onParameterChanged(Parameter* sender) override;
    /// Recomputes the centre height from the travel and the parameter's value.
    virtual void updateCenterY();
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

    // ---- UIElement ---------------------------------------------------------------
    void reflow(Box availableSpace) override;
    /// Double-click or Alt: the default, bracketed for the host. Always starts a drag.
    bool onMouseClick(int x, int y, int button, bool isDoubleClick, MouseState mstate) override;
    void onBeginDrag() override;
    /// Moves the value by the vertical movement; Alt holds the default.
    void onMouseDrag(int x, int y, int dx, int dy, MouseState mstate) override;
    void onStopDrag() override;
    void onMouseEnter() override;
    void onMouseExit() override;

    /// Forgets the heights at which a drag reached 0 or 1.
    void clearCrosspoints();

    /// y of the handle's centre, element-local; 0 until the first reflow.
    int   centerY() const noexcept { return centerY_.load(std::memory_order_relaxed); }
    float zeroCrossY() const noexcept { return zeroCrossY_; }
    float oneCrossY() const noexcept { return oneCrossY_; }

private:
    FloatParameter*   param_;
    Owned<OwnedImage> picture_;
    std::atomic<int>  centerY_{0};
    std::atomic<int>  halfHeight_{0};
    std::atomic<int>  travel_{0};
    float             sensitivity_;
    float             zeroCrossY_; // editor thread only
    float             oneCrossY_;
};
