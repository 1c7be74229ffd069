/*
 * Implements the filmstrip knob. Drags turn vertical pointer movement into normalised parameter
 * changes, clicks reset the default, and drawing picks and blends one frame. Mouse handlers set
 * the bound FloatParameter inside begin/end edit brackets. Parameter notifications only mark the
 * box dirty, and onDrawRaw then maps the value to a frame box through setCurrentImage and blends
 * it through drawCurrentFrame. Two crossing heights, kept across the movements of one drag and
 * reset in onStopDrag, make the ends sticky. Derived knobs build through DeferListening and
 * register themselves.
 */
#include "flatwidgets/flatknob.h"

#include "blend/pictureblend.h"
#include "knobgeometry.h"

#include <algorithm>
#include <cmath>

UIFilmstripKnob::UIFilmstripKnob(UIContext* context, FloatParameter* param, OwnedImage* filmstrip, int frameCount,
                                 float sensitivity)
    : UIFilmstripKnob(DeferListening(), context, param, filmstrip, frameCount, sensitivity)
{
    startListening();
}

UIFilmstripKnob::UIFilmstripKnob(DeferListening, UIContext* context, FloatParameter* param, OwnedImage* filmstrip,
                                 int frameCount, float sensitivity)
    : UIElement(context, flagRaw), param_(param), filmstrip_(filmstrip), frameCount_(frameCount),
      sensitivity_(sensitivity)
{
}

UIFilmstripKnob::~UIFilmstripKnob() { stopListening(); }

void UIFilmstripKnob::startListening() { param_->addListener(this); }
void UIFilmstripKnob::stopListening() { param_->removeListener(this); }

// ---- mouse ------------------------------------------------------------------

bool UIFilmstripKnob::onMouseClick(int x, int y, int, bool isDoubleClick, MouseState mstate)
{
    // A press outside the inscribed circle is reported as not taken.
    if (!containsPoint(x, y))
        return false;
    if (isDoubleClick || mstate.altPressed) {
        // The reset has its own begin/end, so the host sees a complete gesture even if a drag's
        // gesture follows.
        param_->beginParamEdit();
        param_->setFromGUI(param_->defaultValue());
        param_->endParamEdit();
    }
    return true;
}

void UIFilmstripKnob::onMouseMove(int, int, int, int, MouseState) {}
void UIFilmstripKnob::onMouseExit() {}

void UIFilmstripKnob::onBeginDrag()
{
    // Opens the gesture that onStopDrag closes, so every movement of one drag belongs to a single
    // host edit.
    param_->beginParamEdit();
    setDirtyWhole();
}

void UIFilmstripKnob::onStopDrag()
{
    param_->endParamEdit();
    // Setting ±infinity means no movement of the next drag is blocked by this drag's crossings.
    clearCrosspoints();
    setDirtyWhole();
}

void UIFilmstripKnob::onMouseDrag(int, int y, int, int dy, MouseState mstate)
{
    // While disabled the value stays and no redraw is requested.
    if (disabled_.load(std::memory_order_relaxed))
        return;

    const int   height = position().height();
    const float fine   = fineFactors[(mstate.ctrlPressed || mstate.shiftPressed) ? 0 : 1];
    const double oldValue = param_->getNormalized();

    double newValue;
    if (mstate.altPressed) {
        newValue = param_->getNormalizedDefault();
    } else {
        const float perHeight = static_cast<float>(dy) / static_cast<float>(height);
        const float scaled    = perHeight * fine;
        const float step      = scaled * sensitivity_;
        // Example: height 84, dy = 21, no modifier, sensitivity 0.25 gives step = 21/84 × 1 × 0.25
        // = 0.0625, so 0.5 becomes 0.4375. With Ctrl it becomes 0.49375.
        newValue = oldValue - static_cast<double>(step); // moving down lowers the value
    }

    // Sticky ends: beyond the height at which the value went through an end, nothing moves.
    const float yf = static_cast<float>(y);
    // Screen y grows downward. Comparisons with NaN (before the first stopped drag) or with the
    // infinities are false, so they block nothing.
    if (yf > zeroCrossY_ || oneCrossY_ > yf)
        return;
    // A crossing is recorded only on the movement that takes the value out of the open range, at
    // the pointer's height then.
    if (oldValue > 0.0 && newValue <= 0.0)
        zeroCrossY_ = yf;
    if (oldValue < 1.0 && newValue >= 1.0)
        oneCrossY_ = yf;

    // An end that the clamped value has left again is forgotten. Example: from 0 with dy = −4 and
    // height 84, the value becomes 0.0119 and zeroCrossY_ returns to infinity.
    const double clamped = std::min(1.0, std::max(0.0, newValue));
    if (clamped > 0.0)
        zeroCrossY_ = std::numeric_limits<float>::infinity();
    if (clamped < 1.0)
        oneCrossY_ = -std::numeric_limits<float>::infinity();

    // The parameter is set only on a real change, but the box is redrawn every time.
    if (clamped != oldValue)
        param_->setFromGUINormalized(clamped);
    setDirtyWhole();
}

// ---- own operations -----------------------------------------------------------

float UIFilmstripKnob::sensivity() const { return sensitivity_; }
void  UIFilmstripKnob::sensivity(float sensitivity) { sensitivity_ = sensitivity; }
void  UIFilmstripKnob::disable() { disabled_.store(true, std::memory_order_relaxed); }

float UIFilmstripKnob::distance(float x1, float x2, float y1, float y2) const
{
    return pointDistance(x1, x2, y1, y2);
}

void UIFilmstripKnob::setCurrentImage()
{
    const float n = static_cast<float>(param_->getNormalized());
    const float position = static_cast<float>(frameCount_ - 1) * n;
    // Example: 260 frames at value 0.5 gives round(129.5) = 130. With a 21840-pixel strip the
    // frame is 84 high, so top = 10920.
    currentFrame_ = std::clamp(static_cast<int>(std::roundf(position)), 0, std::max(frameCount_ - 1, 0));
    const int frameHeight = filmstrip_->height() / frameCount_;
    const int top = frameHeight * currentFrame_;
    frameBox_ = Box(0, top, filmstrip_->width(), top + frameHeight);
}

// The frame is not chosen here; setCurrentImage does that at draw time from the value then.
void UIFilmstripKnob::onParameterChanged(Parameter*) { setDirtyWhole(); }
void UIFilmstripKnob::onBeginParameterEdit(Parameter*) {}
void UIFilmstripKnob::onEndParameterEdit(Parameter*) {}

void UIFilmstripKnob::clearCrosspoints()
{
    zeroCrossY_ = std::numeric_limits<float>::infinity();
    oneCrossY_  = -std::numeric_limits<float>::infinity();
}

// ---- geometry -----------------------------------------------------------------

Box UIFilmstripKnob::getSubsquare() const
{
    const Box p = position();
    return centredSquare(p.width(), p.height());
}

float  UIFilmstripKnob::getRadius() const { return squareRadius(getSubsquare()); }
Vector UIFilmstripKnob::getCenter() const { return squareCentre(getSubsquare()); }
bool   UIFilmstripKnob::containsPoint(int x, int y) const { return insideCircle(getCenter(), getRadius(), x, y); }

// ---- drawing ------------------------------------------------------------------

void UIFilmstripKnob::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    // The frame is recomputed on each draw, so it always matches the value at draw time.
    setCurrentImage();
    drawCurrentFrame(rawMap, dirtyRects, false);
}

void UIFilmstripKnob::drawCurrentFrame(ImageRef rawMap, std::span<const Box> dirtyRects, bool halfOpacity) const
{
    // The box is never larger than a frame; what lies past the frame is left alone.
    blendPictureInto(rawMap, dirtyRects, filmstrip_->toRef().cropImageRef(frameBox_),
                     halfOpacity ? PictureOpacity::half : PictureOpacity::full);
}
