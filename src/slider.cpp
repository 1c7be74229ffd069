/*
 * Draws the Mix slider's bar and handle and turns mouse drags on the handle into parameter values.
 * Each element listens to the same FloatParameter. When the value changes, the element recomputes
 * its height from the normalized value and marks itself dirty. Heights are read from the box that
 * setPosition stores, so calcDrawY and updateCenterY mean nothing until reflow has run.
 * UISlider::reflow also reflows the handle with the same box, so both elements share one
 * coordinate range.
 */
#include "slider.h"

#include "blend/pictureblend.h"
#include "embeddedpicture.h"
#include "framework/core/memory.h"
#include "resources/embedded.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Used as the "no crossing recorded" mark: zeroCrossY_ at +infinity and oneCrossY_ at -infinity
// never reject a drag in onMouseDrag.
constexpr float infinity = std::numeric_limits<float>::infinity();

constexpr RGBA barTopColour{82, 95, 215, 255};
constexpr RGBA barBottomColour{49, 57, 129, 255};

} // namespace

// ---- UISlider -------------------------------------------------------------------------

UISlider::UISlider(UIContext* context, FloatParameter* param) : UIElement(context, flagRaw), param_(param)
{
    param_->addListener(this);
    handle_ = mallocNew<UISliderHandle>(context, param);
    addChild(handle_);
}

UISlider::~UISlider() { param_->removeListener(this); }

void UISlider::onParameterChanged(Parameter*)
{
    calcDrawY();
    setDirtyWhole();
}

void UISlider::onBeginParameterEdit(Parameter*) {}

void UISlider::onEndParameterEdit(Parameter*) {}

void UISlider::reflow(Box availableSpace)
{
    setPosition(availableSpace);
    calcDrawY();
    handle_->reflow(availableSpace);
}

int UISlider::relativeHeight(float f) const
{
    return static_cast<int>(std::roundf(f * static_cast<float>(position().height())));
}

int UISlider::relativeWidth(float f) const
{
    return static_cast<int>(std::roundf(f * static_cast<float>(position().width())));
}

int UISlider::drawYMax() const { return position().height() - relativeHeight(bottomMarginRatio_) - 1; }

void UISlider::calcDrawY()
{
    const int    topLimit = relativeHeight(topMarginRatio_);
    const int    bottom = drawYMax();
    const double n = param_->toNormalized(param_->valueAtomic());
    // Example with a box 415 high: the bottom is 415 - round(22.49) - 1 = 392. A value of n = 0.5
    // gives y = 196. At n = 1, y is 0, which is lifted to the top limit round(7.51) = 8. At n = 0,
    // y is 392 and the bar has no height.
    const int    y = static_cast<int>(std::round((1.0 - n) * static_cast<double>(bottom)));
    barTop_.store(std::max(topLimit, y), std::memory_order_relaxed);
}

void UISlider::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    const int   w = position().width();
    const int   left = static_cast<int>(barLeftRatio_ * static_cast<float>(w));
    // With a width of 40, left is 12 and right is int(8 + 11) = 19. The path below starts one
    // pixel further left, at 11.
    const int   right = static_cast<int>(barWidthRatio_ * static_cast<float>(w) + static_cast<float>(left - 1));
    const float l = static_cast<float>(left), r = static_cast<float>(right);
    const float b = static_cast<float>(drawYMax());
    const float t = static_cast<float>(barTop());
    const float middle = static_cast<float>(w / 2);

    for (const Box& rect : dirtyRects) {
        canvas_.initialize(rawMap.cropImageRef(rect));
        // Shifts drawing so that element-local coordinates land in the cropped image for this
        // dirty rect.
        canvas_.translate(static_cast<float>(-rect.minX), static_cast<float>(-rect.minY));

        CanvasGradient* g = canvas_.createLinearGradient(middle, t, middle, b);
        g->addColorStop(0, barTopColour);
        g->addColorStop(1, barBottomColour);
        canvas_.fillStyle(g);

        // The bar with its two bottom corners cut by 2 pixels.
        canvas_.beginPath();
        canvas_.moveTo(l - 1, t);
        canvas_.lineTo(r, t);
        canvas_.lineTo(r, b - 2);
        canvas_.lineTo(r - 2, b);
        canvas_.lineTo(l + 1, b);
        canvas_.lineTo(l - 1, b - 2);
        canvas_.fill();
    }
}

// ---- UISliderHandle -----------------------------------------------------------------

UISliderHandle::UISliderHandle(UIContext* context, FloatParameter* param)
    : UIBufferedElementRaw(context, flagRaw), param_(param)
{
    param_->addListener(this);
    // Stores half the picture height so that drawing before the first reflow has a size to use.
    picture_.reset(loadEmbeddedPicture(resourceSliderHandle));
    halfHeight_.store(picture_->height() / 2, std::memory_order_relaxed);
    sensitivity_ = 1.25f;
    clearCrosspoints();
    setCursorWhenDragged(MouseCursor::crosshair);
    setCursorWhenMouseOver(MouseCursor::openHand);
}

UISliderHandle::~UISliderHandle() { param_->removeListener(this); }

void UISliderHandle::reflow(Box availableSpace)
{
    setPosition(availableSpace);
    const int half = picture_->height() / 2;
    halfHeight_.store(half, std::memory_order_relaxed);
    // Travel is the range of the centre's offset that keeps the whole picture in the box. With a
    // box 415 high and a picture 30 high, half is 15 and travel is 384. The centre then runs from
    // 15 (n = 1) to 399 (n = 0).
    travel_.store(availableSpace.height() - half - 1 - half, std::memory_order_relaxed);
    updateCenterY();
}

void UISliderHandle::updateCenterY()
{
    const float n = static_cast<float>(param_->toNormalized(param_->valueAtomic()));
    const float travel = static_cast<float>(travel_.load(std::memory_order_relaxed));
    // With n = 0.5 and travel 384, the offset is 192 and the centre is at 207.
    const int   offset = static_cast<int>(std::roundf((1.0f - n) * travel));
    centerY_.store(offset + halfHeight_.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void UISliderHandle::onParameterChanged(Parameter*)
{
    updateCenterY();
    setDirtyWhole();
}

void UISliderHandle::onBeginParameterEdit(Parameter*) {}

void UISliderHandle::onEndParameterEdit(Parameter*) {}

void UISliderHandle::onDrawBufferedRaw(ImageRef colorBuffer, ImageRefL8 opacityBuffer)
{
    const int half = halfHeight_.load(std::memory_order_relaxed);
    const int w = colorBuffer.w;
    // A zero-width buffer or a picture under 2 pixels tall leaves half at 0, so there is nothing
    // to draw.
    if (w <= 0 || half <= 0)
        return;
    // Only what lies inside both the picture and the buffers is drawn: a box wider
    // than the picture, or too short for the travel, never reads or writes outside.
    const int columns = std::min(w, picture_->width());
    const int top = centerY() - half;
    for (int j = 0; j < 2 * half && j < picture_->height(); ++j) {
        const int y = top + j;
        if (y < 0 || y >= colorBuffer.h)
            continue;
        RGBA*         colour = colorBuffer.row(y);
        std::uint8_t* opacity = opacityBuffer.row(y);
        for (int x = 0; x < columns; ++x) {
            const RGBA s = picture_->pixel(x, j);
            // The colour is blended, but the opacity buffer takes the picture's alpha as it is.
            colour[x] = blendPixel(s, colour[x], s.a);
            opacity[x] = s.a;
        }
    }
}

bool UISliderHandle::onMouseClick(int, int, int, bool isDoubleClick, MouseState mstate)
{
    if (isDoubleClick || mstate.altPressed) {
        // Wrapping the reset in begin and end edit lets the host see it as one complete edit.
        param_->beginParamEdit();
        param_->setFromGUI(param_->defaultValue());
        param_->endParamEdit();
    }
    return true; // a press anywhere in the slot starts a drag
}

void UISliderHandle::onBeginDrag()
{
    param_->beginParamEdit();
    setDirtyWhole();
}

void UISliderHandle::onStopDrag()
{
    param_->endParamEdit();
    setDirtyWhole();
}

void UISliderHandle::onMouseEnter() { setDirtyWhole(); }

void UISliderHandle::onMouseExit() { setDirtyWhole(); }

void UISliderHandle::onMouseDrag(int, int y, int, int dy, MouseState mstate)
{
    const int    h = position().height();
    const double old = param_->getNormalized();
    double       value;
    if (mstate.altPressed) {
        value = param_->getNormalizedDefault();
    } else {
        const float fine = (mstate.shiftPressed || mstate.ctrlPressed) ? 0.1f : 1.0f;
        // A downward move (dy > 0) lowers the value. With a height of 415 and dy = 10, the step is
        // 10/415 × 1.25 ≈ 0.030; with Shift or Ctrl it is about 0.0030.
        const float step = static_cast<float>(dy) / static_cast<float>(h) * fine * sensitivity_;
        value = old - static_cast<double>(step);
    }

    // Sticky ends: past the height at which a drag pushed the value to an end,
    // movements are ignored until the pointer comes back to that height.
    const float yf = static_cast<float>(y);
    // Example: a drag that crosses 0 at y = 500 records 500. Later moves below 500 return here,
    // and the value only moves again once the pointer is back at 500 or above.
    if (yf > zeroCrossY_ || oneCrossY_ > yf)
        return;
    if (old > 0 && value <= 0)
        zeroCrossY_ = yf;
    if (old < 1 && value >= 1)
        oneCrossY_ = yf;
    value = std::clamp(value, 0.0, 1.0);
    // Once the value leaves an end, that end's mark goes back to its sentinel, so the end is
    // sticky only while the value sits on it.
    if (value > 0)
        zeroCrossY_ = infinity;
    if (value < 1)
        oneCrossY_ = -infinity;

    // Skipping an unchanged value avoids needless host updates and listener notifications, for
    // example while the value is held at the default or at an end.
    if (value == old)
        return;
    param_->setFromGUINormalized(value);
}

void UISliderHandle::clearCrosspoints()
{
    zeroCrossY_ = infinity;
    oneCrossY_ = -infinity;
}
