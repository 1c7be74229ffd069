/*
 * Draws a knob's value ring as an anti-aliased sector swept from the base angle to the angle of
 * the parameter's normalised value. The sector spans 0.85 to 0.97 of the radius of the largest
 * square centred in the element's box. Each parameter change or setDisabled call marks the whole
 * element dirty, and onDrawRaw then works out geometry and angles again from the current box and
 * value. Stored angles pass through angleConvert before reaching the fill; mouse handlers do
 * nothing.
 */
#include "knobtrail.h"

#include "framework/graphics/sector.h"
#include "knobgeometry.h"

#include <limits>

UIKnobTrail::UIKnobTrail(UIContext* context, FloatParameter* param)
    : UIElement(context, flagRaw | flagAnimated), param_(param)
{
    sensitivity_ = 0.25f;
    // Gives the crossing heights, declared without initialisers, defined values of +∞ and −∞.
    clearCrosspoints();
    param_->addListener(this); // last: a notification may come at once, from any thread
}

UIKnobTrail::~UIKnobTrail() { param_->removeListener(this); }

bool UIKnobTrail::onMouseClick(int, int, int, bool, MouseState) { return false; }
void UIKnobTrail::onMouseMove(int, int, int, int, MouseState) {}
void UIKnobTrail::onBeginDrag() {}
void UIKnobTrail::onMouseDrag(int, int, int, int, MouseState) {}
void UIKnobTrail::onStopDrag() {}
void UIKnobTrail::onMouseExit() {}

float UIKnobTrail::sensivity() const { return sensitivity_; }
void  UIKnobTrail::sensivity(float sensitivity) { sensitivity_ = sensitivity; }

void UIKnobTrail::onParameterChanged(Parameter*) { setDirtyWhole(); }
void UIKnobTrail::onBeginParameterEdit(Parameter*) {}
void UIKnobTrail::onEndParameterEdit(Parameter*) {}

void UIKnobTrail::setDisabled(bool disabled)
{
    disabled_.store(disabled, std::memory_order_relaxed);
    setDirtyWhole();
}

float UIKnobTrail::angleConvert(float angle)
{
    // With the default minAngle_ of −3π/4 the result is 3π/4 (about 2.356), and maxAngle_ 3π/4
    // becomes 9π/4.
    constexpr long double threeHalfPi = 3.0L * std::numbers::pi_v<long double> / 2.0L;
    return static_cast<float>(static_cast<long double>(angle) + threeHalfPi);
}

float UIKnobTrail::getMinAngle() const { return angleConvert(minAngle_); }
float UIKnobTrail::getMaxAngle() const { return angleConvert(maxAngle_); }
float UIKnobTrail::getBaseAngle() const { return angleConvert(baseAngle_); }

float UIKnobTrail::getValueAngle() const
{
    // At n = 0.5 with the defaults, (3π/4 + 9π/4) / 2 = 3π/2, which points to the top of the ring.
    const double a = getMinAngle();
    const double b = getMaxAngle();
    const double n = param_->getNormalized();
    return static_cast<float>(a * (1.0 - n) + b * n);
}

void UIKnobTrail::clearCrosspoints()
{
    zeroCrossY_ = std::numeric_limits<float>::infinity();
    oneCrossY_  = -std::numeric_limits<float>::infinity();
}

Box UIKnobTrail::getSubsquare() const
{
    const Box p = position();
    return centredSquare(p.width(), p.height());
}

float  UIKnobTrail::getRadius() const { return squareRadius(getSubsquare()); }
Vector UIKnobTrail::getCenter() const { return squareCentre(getSubsquare()); }
bool   UIKnobTrail::containsPoint(int x, int y) const { return insideCircle(getCenter(), getRadius(), x, y); }

void UIKnobTrail::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    const float  radius = getRadius();
    const Vector centre = getCenter();
    const float  shiftUnit = offsetScale_ * radius;
    const float  shiftX = offsetX_ * shiftUnit;
    const float  shiftY = offsetY_ * shiftUnit;
    // At radius 49.5 the sector runs from 42.075 to 48.015 pixels.
    const float  r0 = innerRadius_ * radius;
    const float  r1 = outerRadius_ * radius;
    for (const Box& dirty : dirtyRects) {
        if (dirty.width() <= 0 || dirty.height() <= 0)
            continue;
        const ImageRef sub = rawMap.cropImageRef(dirty);
        const float valueAngle = getValueAngle();
        const float baseAngle  = getBaseAngle();
        // The centre moves into the cropped image's coordinates, because the fill draws relative
        // to the crop's origin.
        const float x = centre.x - static_cast<float>(dirty.minX) + shiftX;
        const float y = centre.y - static_cast<float>(dirty.minY) + shiftY;
        aaFillSector(sub, x, y, r0, r1, baseAngle, valueAngle, isDisabled() ? disabledColor_ : litColor_);
    }
}
