// DebugWindow: a parameter console for developing an editor. A translucent
// panel with the title "~DEBUG CONSOLE V1.0~" lists parameters, one row each
// with a caption and the parameter's display text and unit, and folds down to
// the 15-pixel square button at its top-right corner when that is clicked.
//
//     auto* console = mallocNew<DebugWindow>(context(), font, 0.8f);
//     console->addParameter(threshold, "Threshold");   // while the editor is built
//
// The panel and the button are blended over what lies beneath with the
// console's opacity; the texts are drawn whatever the opacity. The console
// listens to every parameter added and redraws on its changes. Parameters,
// captions and font are not owned; captions must stay alive with the console.
#pragma once

#include "client/params.h"
#include "framework/core/vec.h"
#include "framework/graphics/element.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

class Font;

class DebugWindow : public UIElement, public IParameterListener
{
public:
    static constexpr std::uint8_t alpha  = 130; ///< alpha byte of every colour drawn
    static constexpr int          header = 15;  ///< title row and fold-button size, in pixels
    static constexpr RGBA panelColour{0, 0, 0, alpha};
    static constexpr RGBA textColour{200, 200, 200, alpha};
    static constexpr const char* title = "~DEBUG CONSOLE V1.0~";

    DebugWindow(UIContext* context, Font* font, float opacity);
    ~DebugWindow() override;

    /// The row text of `parameter`: its display text, a blank and its unit label.
    /// Valid until the next call; one thread at a time.
    virtual std::string_view paramString(Parameter* parameter);

    /// Lists `parameter` with `caption` (kept by reference) and listens to it.
    /// Called while the editor is built, before the console is drawn.
    virtual void addParameter(Parameter* parameter, const char* caption);

    /// Fills the square whose top-right corner is (x, y) and whose side is `size`
    /// with the button colour, blended with the console's opacity.
    virtual void drawMinimizeButton(ImageRef image, int x, int y, int size);

    void onParameterChanged(Parameter* sender) override;
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

    /// A press strictly inside the fold button toggles the console; every press
    /// marks it dirty and is handled.
    bool onMouseClick(int x, int y, int button, bool isDoubleClick, MouseState mstate) override;

    /// Draws the whole console, clipped to the dirty rectangles: the panel, the
    /// button, the title and the rows; minimised, the button alone.
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    bool isMinimized() const noexcept { return minimised_.load(); }

private:
    Vec<Parameter*>   parameters_;
    Vec<const char*>  captions_;
    float             opacity_;
    Font*             font_;
    char              textBuffer_[256];
    std::atomic<bool> minimised_{false}; // toggled by the editor thread, read by drawing
};
