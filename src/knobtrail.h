// UIKnobTrail: the coloured ring around a knob. It shows how far the bound
// parameter's normalised value has come from its minimum as a lit sector of a
// 270-degree track that opens at the bottom: from the 7:30 position clockwise
// over the top to the value, up to the 4:30 position at 1. Light red while
// enabled, dark red while disabled; it takes no mouse input.
//
//     auto* ring = mallocNew<UIKnobTrail>(context, thresholdParam);
//     root->addChild(ring);
//     ring->setPosition(Box(50, 179, 187, 278));
//     gainRing->setDisabled(true);          // any thread
//
// The ring keeps no geometry: radius, centre and angles come from the box and
// the parameter at every draw. Angles in the ring's own fields count from 12
// o'clock, clockwise on screen; the get...Angle operations convert them to the
// sector fill's convention (from +x towards +y).
//
// Threads: onParameterChanged and setDisabled run on whichever thread changed
// the parameter and only store the flag and mark the box dirty; onDrawRaw runs
// on a drawing thread and reads the value under the parameter's lock and the
// flag atomically.
#pragma once

#include "client/params.h"
#include "framework/graphics/element.h"
#include "framework/graphics/image.h"
#include "framework/math/box.h"
#include "framework/math/vector.h"

#include <atomic>
#include <numbers>
#include <span>

class UIKnobTrail : public UIElement, public IParameterListener
{
public:
    /// Registers the ring as a listener of `param`.
    UIKnobTrail(UIContext* context, FloatParameter* param);
    /// Leaves the parameter's listeners.
    ~UIKnobTrail() override;

    // ---- mouse: the ring takes nothing -----------------------------------------
    bool onMouseClick(int x, int y, int button, bool isDoubleClick, MouseState mstate) override;
    void onMouseMove(int x, int y, int dx, int dy, MouseState mstate) override;
    void onBeginDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, MouseState mstate) override;
    void onStopDrag() override;
    void onMouseExit() override;

    // ---- drawing (any drawing thread) ----------------------------------------
    /// The lit sector, clipped to each dirty rectangle.
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    // ---- own operations ------------------------------------------------------
    virtual float sensivity() const;
    virtual void  sensivity(float sensitivity);

    /// Marks the ring dirty (any thread).
    void onParameterChanged(Parameter* sender) override;
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

    /// Stores the state and marks the ring dirty, every time (any thread).
    virtual void setDisabled(bool disabled);

    /// The fixed angles, converted to the sector fill's convention.
    virtual float getMinAngle() const;
    virtual float getMaxAngle() const;
    virtual float getBaseAngle() const;
    /// getMinAngle() × (1 − n) + getMaxAngle() × n in 64-bit float, n the normalised value.
    virtual float getValueAngle() const;

    /// Forgets the drag crossing heights (kept for the knob's interface; unused here).
    virtual void clearCrosspoints();

    // ---- geometry, element-local ------------------------------------------------
    /// The largest square centred in the box.
    Box    getSubsquare() const;
    float  getRadius() const;
    Vector getCenter() const;
    /// Whether (x, y) lies strictly inside the circle of getRadius() around getCenter().
    bool   containsPoint(int x, int y) const;
    /// From 12 o'clock clockwise to +x towards +y: a + 3π/2, added in extended precision.
    static float angleConvert(float angle);

    bool isDisabled() const noexcept { return disabled_.load(std::memory_order_relaxed); }

private:
    static constexpr float threeQuarterPi = static_cast<float>(3.0L * std::numbers::pi_v<long double> / 4.0L);

    float           offsetScale_   = 0.75f;
    RGBA            litColor_      = RGBA(255, 101, 101, 255);
    RGBA            disabledColor_ = RGBA(124, 30, 30, 100);
    float           innerRadius_   = 0.85f;
    float           outerRadius_   = 0.97f;
    float           offsetX_       = 0.0f;
    float           offsetY_       = 0.0f;
    float           minAngle_      = -threeQuarterPi;
    float           baseAngle_     = -threeQuarterPi;
    float           maxAngle_      = threeQuarterPi;
    FloatParameter* param_;
    std::atomic<bool> disabled_{false};
    float           sensitivity_ = 0.25f;
    float           zeroCrossY_;
    float           oneCrossY_;
};
