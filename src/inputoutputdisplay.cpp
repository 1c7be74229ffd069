/*
 * Implements the transfer-curve panel. recalcPoints turns the element size and the Threshold,
 * Ratio and Knee values into the curve's end points, threshold point and knee points, with
 * decibels mapped through a six-point table, and stores each in an atomic. updateMeter does the
 * same for the meter level without taking recalcLock_. onDrawRaw reads every stored value once per
 * frame and skips any shape with a non-finite point.
 */
#include "inputoutputdisplay.h"

#include "canvashelpers.h"
#include "main/client.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Every point starts as not-a-number, so until recalcPoints has run this test fails and only the
// grid is drawn.
bool isFinite(Vector p) { return std::isfinite(p.x) && std::isfinite(p.y); }

constexpr RGBA gridColour{40, 40, 40, 255};
constexpr RGBA meterColour{103, 122, 255, 141};
constexpr RGBA kneeColour{238, 84, 85, 255};
constexpr RGBA curveColour{250, 250, 250, 255};

} // namespace

UIInputOutputDisplay::UIInputOutputDisplay(UIContext* context, MorvaneClient* client)
    : UIElement(context, flagRaw), client_(client),
      thresholdParam_(&floatParameter(*client, paramThreshold)),
      ratioParam_(&floatParameter(*client, paramRatio)),
      kneeParam_(&floatParameter(*client, paramKnee)),
      p1_(Vector(notANumber, notANumber)), thresholdPoint_(Vector(notANumber, notANumber)),
      p3_(Vector(notANumber, notANumber)), meterPoint_(Vector(notANumber, notANumber)),
      dbTable_{{-48.0f, 0.0f}, {-24.0f, 0.2f}, {-12.0f, 0.4f}, {-6.0f, 0.6f}, {-3.0f, 0.8f}, {0.0f, 1.0f}}
{
    // The scale is filled before the display becomes a listener: the host may
    // change a parameter from its own thread at any moment after that.
    for (AtomicVector& k : kneePoints_)
        k.store(Vector(notANumber, notANumber));
    thresholdParam_->addListener(this);
    ratioParam_->addListener(this);
    kneeParam_->addListener(this);
    setDirtyWhole();
}

UIInputOutputDisplay::~UIInputOutputDisplay()
{
    thresholdParam_->removeListener(this);
    ratioParam_->removeListener(this);
    kneeParam_->removeListener(this);
}

// ---- scale ------------------------------------------------------------------------

int UIInputOutputDisplay::padding() const
{
    const float w = static_cast<float>(size().width());
    // For a 338-pixel-wide element: 338 × 0.05 = 16.9, rounded to 17.
    return static_cast<int>(std::roundf(w * paddingRatio_));
}

float UIInputOutputDisplay::scaleX(float p, int w, int pad) const
{
    // Position 0 maps to pad and 1 to w − pad; with w = 338 and pad = 17, position 0.5 gives 17 +
    // 0.5 × 304 = 169.
    return static_cast<float>(pad) + p * static_cast<float>(w - 2 * pad);
}

float UIInputOutputDisplay::scaleY(float p, int h, int pad) const
{
    // Flipped because pixel y grows downward: position 1 lands on row pad (the top of the plot)
    // and 0 on h − pad.
    return static_cast<float>(pad) + (1.0f - p) * static_cast<float>(h - 2 * pad);
}

float UIInputOutputDisplay::dbToFloatRelative(float v) const
{
    // Five segments between six table rows. A value on a shared boundary such as -24 matches the
    // earlier segment first, which gives the same position. Example: -18 dB lies halfway from -24
    // (0.2) to -12 (0.4), giving 0.3.
    for (int i = 0; i < 5; ++i) {
        const DbPoint lo = dbTable_[i], hi = dbTable_[i + 1];
        if (lo.decibels <= v && v <= hi.decibels) {
            const float f = (v - lo.decibels) / (hi.decibels - lo.decibels);
            return (1.0f - f) * lo.position + f * hi.position;
        }
    }
    // Off the table (and for not-a-number): the linear amplitude.
    const float exponent = v / 20.0f;
    // 10^(v/20). For example, -60 dB gives 0.001 and +6 dB gives about 1.995, beyond the plot.
    // Negative infinity gives 0.
    return static_cast<float>(std::pow(10.0L, static_cast<long double>(exponent)));
}

float UIInputOutputDisplay::calcYPastThreshold(float x) const
{
    const BoxSize box = size();
    const int     w = box.width(), h = box.height();
    const int     pad = padding();
    // Reads the stored points rather than recomputing them, so recalcPoints must already have
    // stored the threshold point and p3.
    const Vector  t = thresholdPoint_.load();
    const Vector right = p3_.load();
    const float  a = static_cast<float>(h - 1) - t.y;
    const float  b = static_cast<float>(h - 1) - right.y;
    // The denominator is p3's x, (w − 1) − pad, minus the threshold's x. Heights a and b are
    // measured upward from the last row, so the slope rises with the curve.
    const float  slope = (b - a) / (static_cast<float>((w - 1) - pad) - t.x);
    const float  intercept = a - t.x * slope;
    return x * slope + intercept;
}

float UIInputOutputDisplay::normalize(float x, float min, float max) const { return (x - min) / (max - min); }

// ---- geometry ----------------------------------------------------------------------

Vector UIInputOutputDisplay::getP1()
{
    const int pad = padding();
    const int h = size().height();
    return Vector(static_cast<float>(pad), (static_cast<float>(h) - 1.0f) - static_cast<float>(pad));
}

Vector UIInputOutputDisplay::getThresholdPoint()
{
    const double value = thresholdParam_->value(); // under the parameter's lock
    const BoxSize box = size();
    const int     pad = padding();
    // The same position is used on both axes, which puts the point on the scale's diagonal.
    const float   p = dbToFloatRelative(static_cast<float>(value));
    return Vector(scaleX(p, box.width(), pad), scaleY(p, box.height(), pad));
}

Vector UIInputOutputDisplay::getP3()
{
    const Vector t = getThresholdPoint();
    const float  r = static_cast<float>(ratioParam_->valueAtomic());
    const int    pad = padding();
    const int    w = size().width();
    // Rises by 1/ratio of the distance from the threshold up to the top row pad. With t.y = 200,
    // pad = 17 and ratio 4: 200 − 183 / 4 = 154.25. Ratio 1 reaches the top row.
    return Vector(static_cast<float>((w - 1) - pad), t.y - (t.y - static_cast<float>(pad)) / r);
}

void UIInputOutputDisplay::calcKneePoints()
{
    const double t = thresholdParam_->valueAtomic();
    const double k = kneeParam_->valueAtomic();
    // The knee stays on the scale the background labels, whatever range Threshold has.
    const double scaleLow = dbTable_[0].decibels, scaleHigh = dbTable_[5].decibels;
    // Example: threshold -24 and knee 6 span -30 to -18, mapped to 0.15 and 0.3. Threshold -40 and
    // knee 12 clamp the low end to -48.
    const float  lo = static_cast<float>(std::max(scaleLow, t - k));
    const float  hi = static_cast<float>(std::min(scaleHigh, t + k));
    const BoxSize box = size();
    const int     pad = padding();
    const int     w = box.width(), h = box.height();

    const float q = dbToFloatRelative(lo);
    kneePoints_[0].store(Vector(scaleX(q, w, pad), scaleY(q, h, pad)));
    // The control point is the stored threshold point, so recalcPoints must store it before this
    // runs.
    kneePoints_[1].store(thresholdPoint_.load());
    const float x = scaleX(dbToFloatRelative(hi), w, pad);
    // The end point follows the line past the threshold through calcYPastThreshold, which also
    // reads the stored p3.
    kneePoints_[2].store(Vector(x, static_cast<float>(h) - calcYPastThreshold(x)));
}

Vector UIInputOutputDisplay::getMeterPoint() { return meterPointAt(meterPosition_.load(std::memory_order_relaxed)); }

Vector UIInputOutputDisplay::meterPointAt(float meterPos) const
{
    const BoxSize box = size();
    const int     pad = padding();
    const float   mx = scaleX(meterPos, box.width(), pad);
    const float   h = static_cast<float>(box.height());
    // Below the threshold the point lies on the line y = h − x in element pixels. Past it, the
    // point lies one pixel below the compressed segment.
    if (thresholdPoint_.load().x >= mx)
        return Vector(mx, h - mx);
    return Vector(mx, h - calcYPastThreshold(mx)); // also when a value is not a number
}

void UIInputOutputDisplay::recalcPoints()
{
    // Later steps read what earlier steps stored. The threshold point and p3 must be stored before
    // calcKneePoints, which reads both.
    std::lock_guard<std::mutex> lock(recalcLock_);
    p1_.store(getP1());
    thresholdPoint_.store(getThresholdPoint());
    p3_.store(getP3());
    // meterPoint_ is left as it was; it follows the new geometry only at the next updateMeter.
    calcKneePoints();
}

// ---- listeners and meter -----------------------------------------------------------

void UIInputOutputDisplay::onParameterChanged(Parameter*)
{
    recalcPoints();
    setDirtyWhole();
}

void UIInputOutputDisplay::onBeginParameterEdit(Parameter*) {}

void UIInputOutputDisplay::onEndParameterEdit(Parameter*) {}

void UIInputOutputDisplay::updateMeter(float level)
{
    // Level 0.1 gives -20 dB, a third of the way from -24 to -12, so position 0.2667. Level 1
    // gives position 1. Level 0 gives negative infinity, which ends at position 0.
    const long double decibels = 20.0L * std::log10(static_cast<long double>(level));
    meterPosition_.store(dbToFloatRelative(static_cast<float>(decibels)), std::memory_order_relaxed);
    // Reads the stored threshold point and p3 without recalcLock_, so it may pair with points from
    // a recomputation still in progress.
    meterPoint_.store(getMeterPoint());
    setDirtyWhole();
}

// ---- drawing -------------------------------------------------------------------------

void UIInputOutputDisplay::drawGrid(ImageRef, std::span<const Box>, Canvas& canvas)
{
    const BoxSize box = size();
    const int w = box.width(), h = box.height();
    const int pad = padding();
    // Integer division: a width of 338 gives cw = 67 and bars at x = 67, 134, 201 and 268. The
    // bars are evenly spaced over the whole element, not over the padded area.
    const int cw = w / 5, ch = h / 5;
    canvas.fillStyle(gridColour);
    for (int k = 1; k <= 4; ++k)
        fillVerticalLine(canvas, static_cast<float>(k * cw), static_cast<float>(pad),
                         static_cast<float>((h - 1) - pad), 2);
    for (int k = 1; k <= 4; ++k)
        fillHorizontalLine(canvas, static_cast<float>(pad), static_cast<float>((w - 1) - pad),
                           static_cast<float>(k * ch), 2);
}

void UIInputOutputDisplay::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    const BoxSize box = size();
    const int w = box.width(), h = box.height();
    const int pad = padding();

    // One reading of every shared value serves all the rectangles, so they agree.
    const Vector left = p1_.load(), threshold = thresholdPoint_.load(), right = p3_.load();
    const Vector knee[3] = {kneePoints_[0].load(), kneePoints_[1].load(), kneePoints_[2].load()};
    const bool   curveKnown = isFinite(left) && isFinite(threshold) && isFinite(right);

    // The meter area: from the last meter point, or, until one has been computed
    // with the present geometry, from the current meter position.
    const float meterPos = meterPosition_.load(std::memory_order_relaxed);
    Vector      meter = meterPoint_.load();
    // Fallback for a meter point still not-a-number from construction, computed from the current
    // position and the stored curve.
    if (curveKnown && !isFinite(meter))
        meter = meterPointAt(meterPos);
    // Sits on the curve's bottom row, (h − 1) − pad, the same row as p1. Its x uses w − 2·pad − 1
    // rather than scaleX's span.
    const Vector meterFoot(static_cast<float>(pad) + meterPos * static_cast<float>(w - 2 * pad - 1),
                           static_cast<float>((h - 1) - pad));
    const bool meterKnown = curveKnown && isFinite(meter) && isFinite(meterFoot);

    for (const Box& r : dirtyRects) {
        // Each rectangle gets its own canvas over its cropped pixels. The translation lets all
        // drawing below use whole-element coordinates.
        canvas_.initialize(rawMap.cropImageRef(r));
        canvas_.translate(static_cast<float>(-r.minX), static_cast<float>(-r.minY));

        drawGrid(rawMap, dirtyRects, canvas_);

        if (meterKnown) {
            // Both ends share an x, so the gradient runs vertically from the meter's height down
            // to the last row.
            CanvasGradient* g = canvas_.createLinearGradient(meter.x / 2, meter.y, meter.x / 2,
                                                             static_cast<float>(h - 1));
            g->addColorStop(0, meterColour);
            canvas_.fillStyle(g);
            canvas_.beginPath();
            canvas_.moveTo(left);
            canvas_.lineTo(threshold);
            canvas_.lineTo(meter);
            canvas_.lineTo(meterFoot);
            canvas_.fill();
        }

        if (isFinite(knee[0]) && isFinite(knee[1]) && isFinite(knee[2])) {
            canvas_.fillStyle(kneeColour);
            fillBezier(canvas_, knee[0], knee[1], knee[2], 3);
        }

        // Drawn last so the curve lies on top of the meter area and the knee.
        if (curveKnown) {
            canvas_.fillStyle(curveColour);
            fillLine(canvas_, left, threshold, 2);
            fillLine(canvas_, threshold, right, 2);
        }
    }
}
