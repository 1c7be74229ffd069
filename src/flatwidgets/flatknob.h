// UIFilmstripKnob: the rotary control. It shows one frame of a filmstrip (equal
// frames stacked from top to bottom, minimum position first) chosen from the
// bound parameter's normalised value, and edits the parameter with vertical
// drags: up raises, down lowers, `sensitivity` of the range per box height,
// a tenth of that while Ctrl or Shift is held, the default while Alt is held.
// A double click or an Alt press inside the inscribed circle sets the default
// as a gesture of its own, before the drag's gesture begins.
//
//     auto* knob = mallocNew<UIFilmstripKnob>(context, thresholdParam, filmstrip, 260);
//     root->addChild(knob);
//     knob->setPosition(Box(76, 186, 160, 270));   // one frame, 84 × 84
//
// The ends are sticky: once a drag pushes the value through 0 (or 1) the value
// stays there, and movements whose pointer lies below (above) the height at
// which it crossed are ignored; the first movement at or beyond that height
// applies its whole step again. The crossing heights live for one drag.
//
// Threads: mouse operations run on the editor thread; onParameterChanged on
// whichever thread changed the parameter (it only marks the box dirty);
// onDrawRaw on a drawing thread, which alone writes the chosen frame. The
// disabled flag is atomic, for the Gain knob's setDisabled.
#pragma once

#include "client/params.h"
#include "framework/graphics/element.h"
#include "framework/graphics/image.h"
#include "framework/math/box.h"
#include "framework/math/vector.h"

#include <atomic>
#include <limits>
#include <span>

class UIFilmstripKnob : public UIElement, public IParameterListener
{
public:
    /// Registers the knob as a listener of `param`. `filmstrip` holds `frameCount`
    /// frames and is not owned; the knob's box must be no larger than one frame.
    UIFilmstripKnob(UIContext* context, FloatParameter* param, OwnedImage* filmstrip, int frameCount,
                    float sensitivity = 0.25f);
    /// Leaves the parameter's listeners.
    ~UIFilmstripKnob() override;

    // ---- mouse (editor thread) ---------------------------------------------------
    /// Takes a press inside the inscribed circle, whatever the button; a double
    /// click or Alt sets the default in a gesture of its own.
    bool onMouseClick(int x, int y, int button, bool isDoubleClick, MouseState mstate) override;
    void onMouseMove(int x, int y, int dx, int dy, MouseState mstate) override;
    /// Begins the drag's gesture.
    void onBeginDrag() override;
    /// Changes the value by the vertical movement (see above).
    void onMouseDrag(int x, int y, int dx, int dy, MouseState mstate) override;
    /// Ends the drag's gesture and forgets the crossing heights.
    void onStopDrag() override;
    void onMouseExit() override;

    // ---- drawing (any drawing thread) ----------------------------------------
    /// Chooses the frame, then blends it into the dirty rectangles.
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    // ---- own operations ------------------------------------------------------
    virtual float sensivity() const;
    virtual void  sensivity(float sensitivity);
    /// Sets the disabled state without marking the knob dirty.
    virtual void  disable();
    /// sqrt((x1 − x2)² + (y1 − y2)²) in 32-bit float.
    virtual float distance(float x1, float x2, float y1, float y2) const;
    /// Chooses the frame of the current normalised value (drawing thread).
    virtual void  setCurrentImage();

    /// Marks the knob dirty (any thread).
    void onParameterChanged(Parameter* sender) override;
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

    /// Forgets the crossing heights.
    virtual void clearCrosspoints();

    // ---- geometry, element-local ------------------------------------------------
    Box    getSubsquare() const;
    float  getRadius() const;
    Vector getCenter() const;
    bool   containsPoint(int x, int y) const;

    int  currentFrame() const noexcept { return currentFrame_; }
    bool isDisabled() const noexcept { return disabled_.load(std::memory_order_relaxed); }

protected:
    /// For derived knobs: builds the knob without registering it, so that the
    /// derived constructor can register once the object is complete (a parameter
    /// notifying from another thread must never meet a half-built object).
    struct DeferListening
    {
    };
    UIFilmstripKnob(DeferListening, UIContext* context, FloatParameter* param, OwnedImage* filmstrip, int frameCount,
                    float sensitivity);

    /// Registers / unregisters the knob with its parameter. Unregistering waits for
    /// a notification in progress and is harmless when already done.
    void startListening();
    void stopListening();

    /// Blends the frame chosen by setCurrentImage() into the dirty rectangles, each
    /// pixel with its own alpha, or with half of it when `halfOpacity`.
    void drawCurrentFrame(ImageRef rawMap, std::span<const Box> dirtyRects, bool halfOpacity) const;

    std::atomic<bool> disabled_{false};

private:
    static constexpr float fineFactors[2] = {0.1f, 1.0f}; // [0] with Ctrl or Shift

    FloatParameter* param_;
    OwnedImage*     filmstrip_;
    int             frameCount_;
    Box             frameBox_;
    int             currentFrame_ = 0;
    float           sensitivity_;
    float           zeroCrossY_ = std::numeric_limits<float>::quiet_NaN();
    float           oneCrossY_  = std::numeric_limits<float>::quiet_NaN();
};
