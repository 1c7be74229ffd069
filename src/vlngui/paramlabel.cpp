/*
 * Formats one float parameter's value with its unit label and draws it centred. The constructors
 * join the parameter's listeners and build the first text; each change notification rebuilds the
 * text under rebuildMutex_ and stores it whole in text_, then marks the element dirty. onDrawRaw
 * copies that text once and draws it into every dirty rectangle, shifting the centre point by each
 * rectangle's origin.
 */
#include "vlngui/paramlabel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

/// float to int by truncation toward zero; values beyond the int range and
/// not-a-number give INT_MIN, as the processor's conversion does, instead of
/// undefined behaviour.
int truncateToInt(float v)
{
    // The negated test also catches not-a-number, since every comparison with it is false; 3e9f
    // fails the upper bound and gives INT_MIN.
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace

UIParamLabel::UIParamLabel(UIContext* context, FloatParameter* param, Font* font, RGBA color, int textSize,
                           bool decimals)
    : UIElement(context, flagRaw), param_(param), color_(color), font_(font), textSize_(textSize),
      decimals_(decimals ? 2 : 0)
{
    param_->addListener(this); // every field is set: a notification may come at once, from any thread
    rebuildText();
    setDirtyWhole();
}

UIParamLabel::UIParamLabel(UIContext* context, FloatParameter* param, Font* font, RGBA color, int textSize,
                           int decimals, int maxDigits, const char* separator)
    : UIElement(context, flagRaw), param_(param), color_(color), font_(font), textSize_(textSize),
      decimals_(decimals), maxDigits_(maxDigits), separator_(separator)
{
    param_->addListener(this); // every field is set: a notification may come at once, from any thread
    rebuildText();
    setDirtyWhole();
}

UIParamLabel::~UIParamLabel() { param_->removeListener(this); }

int UIParamLabel::numDigits(int n) const
{
    // Zero has no integer digits counted, so 0.5 leaves all of maxDigits_ for decimals.
    if (n == 0)
        return 0;
    // Widening before llabs keeps INT_MIN's magnitude representable; -24 gives magnitude 24 and 1
    // + 2 = 3 characters.
    long long magnitude = std::llabs(static_cast<long long>(n));
    int digits = n < 0 ? 1 : 0;
    for (; magnitude > 0; magnitude /= 10)
        ++digits;
    return digits;
}

UIParamLabel::Text UIParamLabel::paramString() const
{
    const char* label = param_->label();
    const float v = static_cast<float>(param_->value());
    const int   digits = numDigits(truncateToInt(v));
    // For -24.5 with 2 decimals and 10 digits: 3 + 2 < 10, so precision is 2; for 123456789 the 9
    // digits leave max(0, 1) = 1 decimal.
    const int   precision = digits + decimals_ < maxDigits_ ? decimals_ : std::max(0, maxDigits_ - digits);

    Text text;
    const int n = std::snprintf(text.chars, sizeof text.chars, "%.*f%s%s", precision, static_cast<double>(v),
                                separator_, label);
    // snprintf returns the untruncated length, or a negative value on error, so the clamp keeps
    // the length within what the buffer holds.
    text.length = std::clamp(n, 0, textCapacity - 1);
    return text;
}

void UIParamLabel::rebuildText()
{
    // Reading and storing under one lock keeps an older rebuild from storing its text after a
    // newer one.
    std::lock_guard<std::mutex> lock(rebuildMutex_);
    const Text fresh = paramString();
    text_.store(fresh.view());
}

UIParamLabel::Text UIParamLabel::text() const
{
    Text copy;
    // load writes no terminating zero; the length never exceeds textCapacity - 1, so this index is
    // in range.
    copy.length = text_.load(copy.chars);
    copy.chars[copy.length] = '\0';
    return copy;
}

void UIParamLabel::onParameterChanged(Parameter*)
{
    rebuildText();
    setDirtyWhole();
}

void UIParamLabel::onBeginParameterEdit(Parameter*) {}
void UIParamLabel::onEndParameterEdit(Parameter*) {}

void UIParamLabel::onAnimate(double, double) { onParameterChanged(param_); }

void UIParamLabel::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    const Text current = text(); // one text for every rectangle of this draw
    const Box  p = position();
    // The anchor is in element coordinates; subtracting the rectangle's minimum turns it into the
    // cropped image's, so width 94 and minX 40 give 7.
    const float anchorX = static_cast<float>(p.width()) * 0.5f;
    const float anchorY = static_cast<float>(p.height()) * 0.5f;
    for (const Box& dirty : dirtyRects) {
        // Empty rectangles are skipped before cropping.
        if (dirty.width() <= 0 || dirty.height() <= 0)
            continue;
        const ImageRef sub = rawMap.cropImageRef(dirty);
        fillText(sub, *font_, current.view(), static_cast<float>(textSize_), 0.5f, color_,
                 anchorX - static_cast<float>(dirty.minX), anchorY - static_cast<float>(dirty.minY),
                 HorizontalAlignment::center, VerticalAlignment::center);
    }
}
