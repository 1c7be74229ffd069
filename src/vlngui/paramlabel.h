// UIParamLabel: a numeric read-out of one FloatParameter: its value with the
// unit label, "-24 dB", "20 ms", "100 %", centred in the box. The text is
// rebuilt whenever the parameter notifies a change, never while drawing.
//
//     auto* readout = mallocNew<UIParamLabel>(context, thresholdParam, &font, RGBA(233, 233, 233, 255), 19);
//     root->addChild(readout);
//     readout->setPosition(Box(73, 289, 167, 324));
//
// The value is printed with C formatting, "%.*f" then the separator then the
// unit label, with `decimals` decimals (0 when built with decimals = false) cut
// so that the integer digits (sign included) and the decimals stay within
// `maxDigits`.
//
// Threads: onParameterChanged runs on whichever thread changed the parameter
// (the host's control thread or the editor thread, never the audio thread); it
// builds the new text aside and stores it whole (SharedText), so a draw on
// another thread reads either the old text or the new one, never a mixture, and
// takes no lock. Rebuilds exclude each other with a small lock of their own,
// inside which the value is read, so the last rebuild always shows the latest
// value (the constructor's rebuild may meet a notification from another thread).
#pragma once

#include "client/params.h"
#include "framework/graphics/element.h"
#include "framework/graphics/font.h"
#include "framework/graphics/image.h"
#include "vlngui/shared.h"

#include <mutex>
#include <span>
#include <string_view>

class UIParamLabel : public UIElement, public IParameterListener
{
public:
    static constexpr int textCapacity = 256;

    /// A text built aside: at most textCapacity - 1 characters, zero-terminated.
    struct Text
    {
        char chars[textCapacity] = {};
        int  length = 0;

        std::string_view view() const noexcept { return std::string_view(chars, static_cast<std::size_t>(length)); }
    };

    /// Decimals 2 when `decimals` is true, else 0; at most 10 digits; separator " ".
    UIParamLabel(UIContext* context, FloatParameter* param, Font* font, RGBA color, int textSize,
                 bool decimals = false);
    /// `separator` is a constant text kept by reference.
    UIParamLabel(UIContext* context, FloatParameter* param, Font* font, RGBA color, int textSize, int decimals,
                 int maxDigits, const char* separator);
    /// Leaves the parameter's listeners.
    ~UIParamLabel() override;

    // ---- drawing (any drawing thread) ----------------------------------------
    /// The current text, centred in the box, clipped to each dirty rectangle. The
    /// centring is fillText's: across by the pen's travel (a trailing separator
    /// counts), down by the font's line metrics, so the baseline stays on one row
    /// whatever the value.
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;
    /// Rebuilds the text (only runs when the element is flagged animated, which it is not).
    void onAnimate(double dt, double time) override;

    // ---- own operations ------------------------------------------------------
    /// The read-out text for the parameter's current value (any thread).
    virtual Text paramString() const;

    /// Rebuilds and stores the text, then marks the read-out dirty (any thread).
    void onParameterChanged(Parameter* sender) override;
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

    /// Characters of n's integer part as printed: 0 for 0, else its digits plus one for a minus sign.
    virtual int numDigits(int n) const;

    /// A copy of the current text (any thread).
    Text text() const;

private:
    /// Reads the value, formats it and stores the text, excluding other rebuilds.
    void rebuildText();

    FloatParameter*              param_;
    SharedText<textCapacity - 1> text_;
    std::mutex                   rebuildMutex_; // writers only; draws never take it
    RGBA                         color_;
    Font*                        font_;
    int                          textSize_;
    int                          decimals_  = 2;
    int                          maxDigits_ = 10;
    const char*                  separator_ = " ";
};
