// UIInputOutputDisplay: the transfer-curve panel. It plots the compressor's
// static curve (input across, output up, both on the same six-point decibel
// scale) and fills the area under the curve up to the current input level as
// a live meter. It listens to Threshold, Ratio and Knee; the audio thread hands
// it the input level through updateMeter.
//
//     auto* display = mallocNew<UIInputOutputDisplay>(context, client);
//     root->addChild(display);
//     display->setPosition(Box(829, 233, 1167, 578));
//     display->recalcPoints();          // after every change of the box
//     display->updateMeter(0.1f);       // audio thread: -20 dB in
//
// Threads. The points of the curve are computed by whichever thread changes a
// parameter (and by the layout), the meter by the audio thread, and both are
// read by a drawing thread. Every such value is an atomic (a point as one 64-bit
// unit), so a draw may combine values of two successive updates but never a
// torn value; each update marks the display dirty again, so the next frame is
// drawn from settled values. updateMeter takes no lock but the dirty list's and
// allocates nothing. Recomputations of the curve are serialised among
// themselves, so the last one always reflects the latest parameter values.
//
// Drawing never hands the canvas a non-finite point: before the first meter
// update after the layout, the meter area is drawn from the current meter
// position; a non-finite meter level draws no meter area at all.
#pragma once

#include "client/params.h"
#include "framework/graphics/canvas.h"
#include "framework/graphics/element.h"
#include "framework/math/atomicvector.h"
#include "framework/math/vector.h"

#include <atomic>
#include <mutex>
#include <span>

class MorvaneClient;

class UIInputOutputDisplay : public UIElement, public IParameterListener
{
public:
    /// Registers as a listener of Threshold, Ratio and Knee, in that order.
    UIInputOutputDisplay(UIContext* context, MorvaneClient* client);
    /// Leaves the three parameters' listener lists.
    ~UIInputOutputDisplay() override;

    // ---- drawing (a drawing thread) -------------------------------------------
    /// Grid, meter area, knee and curve, in that order, in every dirty rectangle.
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;
    /// The four vertical and four horizontal grid bars, on `canvas` as it is set up.
    virtual void drawGrid(ImageRef rawMap, std::span<const Box> dirtyRects, Canvas& canvas);

    // ---- geometry (element pixels, y down) ---------------------------------------
    /// The curve's left end: one pixel above the plot area's lower-left corner.
    virtual Vector getP1();
    /// The curve's right end, at the height the ratio gives past the threshold.
    virtual Vector getP3();
    /// The threshold on the scale's diagonal (reads Threshold under its lock).
    virtual Vector getThresholdPoint();
    /// The point of the current meter position on the curve.
    virtual Vector getMeterPoint();
    /// Start, control point and end of the knee curve.
    virtual void calcKneePoints();

    // ---- IParameterListener ------------------------------------------------------
    /// Any of the three parameters changed: recalcPoints, then mark dirty.
    void onParameterChanged(Parameter* sender) override;
    /// p1, the threshold point, p3 and the knee points from the box and the parameters.
    virtual void recalcPoints();
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

    // ---- audio thread ------------------------------------------------------------
    /// The input level, a linear amplitude of 0 or more: stores the meter position
    /// and point and marks the display dirty.
    virtual void updateMeter(float level);

    // ---- scale -------------------------------------------------------------------
    /// The margin on every side, from the width alone.
    int   padding() const;
    /// Decibels to a scale position: piecewise linear over -48..0 dB, the linear
    /// amplitude outside it.
    float dbToFloatRelative(float decibels) const;
    /// Height above the last pixel row of the line through the threshold point and
    /// p3 at x; H minus it lies one pixel below that line.
    float calcYPastThreshold(float x) const;
    /// (x - min) / (max - min).
    float normalize(float x, float min, float max) const;

    // ---- what was last computed (any thread) --------------------------------------
    Vector p1() const noexcept { return p1_.load(); }
    Vector thresholdPoint() const noexcept { return thresholdPoint_.load(); }
    Vector p3() const noexcept { return p3_.load(); }
    Vector meterPoint() const noexcept { return meterPoint_.load(); }
    Vector kneePoint(int i) const noexcept { return kneePoints_[i].load(); }
    float  meterPosition() const noexcept { return meterPosition_.load(std::memory_order_relaxed); }

private:
    struct DbPoint
    {
        float decibels, position;
    };

    /// The scale position p across and up, in element pixels.
    float scaleX(float p, int w, int pad) const;
    float scaleY(float p, int h, int pad) const;
    /// The point of the scale position `meterPos` on the curve (see getMeterPoint).
    Vector meterPointAt(float meterPos) const;

    Canvas          canvas_;
    MorvaneClient*  client_;
    FloatParameter* thresholdParam_;
    FloatParameter* ratioParam_;
    FloatParameter* kneeParam_;

    AtomicVector       p1_, thresholdPoint_, p3_;
    AtomicVector       meterPoint_;
    AtomicVector       kneePoints_[3];
    std::atomic<float> meterPosition_{0.0f};
    std::mutex         recalcLock_; // serialises recalcPoints; never taken by the audio thread

    const float paddingRatio_ = 0.05f;
    DbPoint     dbTable_[6];
};
