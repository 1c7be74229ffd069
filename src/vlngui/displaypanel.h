// DisplayPanel: a plain panel that paints the dirty part of its box in one
// fixed colour, RGBA(0, 0, 0, 0), written whole without blending.
#pragma once

#include "framework/graphics/element.h"

#include <span>

class DisplayPanel : public UIElement
{
public:
    explicit DisplayPanel(UIContext* context);

    /// Accepted for the sake of callers that label panels; shows nothing.
    virtual void setText(const char* text);

    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    static constexpr RGBA panelColour{0, 0, 0, 0};
};
