// FloatLabel: a read-out of a number handed to it, with a unit, centred in
// its box. setFloat formats the number with two decimals ("%4.2f"), a blank
// and the unit, and keeps at most nine characters; values below -96 read as
// infinity. Until the first setFloat the label is empty and draws nothing.
//
//     auto* level = mallocNew<FloatLabel>(context(), font, "dB", RGBA(233, 233, 233, 255));
//     level->setFloat(-6.0f);            // any thread: "-6.00 dB"
//
// Font and unit are not owned; the unit's characters must stay alive and be
// followed by a zero byte.
#pragma once

#include "framework/graphics/element.h"
#include "vlngui/shared.h"

#include <span>
#include <string>

class Font;

class FloatLabel : public UIElement
{
public:
    static constexpr int maxLength = 9; ///< characters kept of the formatted text

    FloatLabel(UIContext* context, Font* font, const char* unit, RGBA colour);

    /// Formats `value` into the text and marks the element dirty (any thread).
    virtual void setFloat(float value);

    /// Draws the text centred in the box, clipped to the dirty rectangles.
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    /// The current text.
    std::string text() const;

private:
    Font*       font_;
    float       textSize_      = 12.0f;
    float       letterSpacing_ = 0.5f;
    RGBA        colour_;
    const char* unit_;
    SharedText<maxLength> text_;
};
