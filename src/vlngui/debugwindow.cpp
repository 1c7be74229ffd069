/*
 * Draws a parameter console straight into the raw layer. Each parameter added is listened to, and
 * any change or click marks the whole element dirty. onDrawRaw then repaints everything, clipped
 * to each dirty rectangle, shifting by that rectangle's corner so that all positions stay in
 * element coordinates. paramString builds every row's text in one member buffer, so each value
 * must be drawn before the next row's text is built.
 */
#include "vlngui/debugwindow.h"

#include "framework/graphics/font.h"
#include "framework/graphics/rectfill.h"

#include <algorithm>
#include <cstring>

DebugWindow::DebugWindow(UIContext* context, Font* font, float opacity)
    : UIElement(context, flagRaw), opacity_(opacity), font_(font)
{
    // Marking dirty here makes the first frame paint the panel.
    setDirtyWhole();
}

DebugWindow::~DebugWindow()
{
    // Unregistering from each parameter stops any of them calling back into a destroyed console.
    for (Parameter* p : parameters_)
        p->removeListener(this);
}

std::string_view DebugWindow::paramString(Parameter* parameter)
{
    constexpr std::size_t displaySize = 128;
    // The display text is written first, within 128 bytes, and its zero terminator is then
    // overwritten by the blank.
    parameter->toDisplayN(textBuffer_, displaySize);
    const std::size_t length = std::strlen(textBuffer_);
    textBuffer_[length] = ' ';
    const char*       label = parameter->label();
    // Room left for the label: a display of "0.50" has length 4, so the blank goes at 4, the label
    // starts at 5, and 256 − 4 − 1 = 251 bytes remain.
    const std::size_t room = sizeof textBuffer_ - length - 1;
    const std::size_t labelLength = std::min(std::strlen(label), room);
    std::memcpy(textBuffer_ + length + 1, label, labelLength);
    // The view carries its own length, so no terminator is written after the label.
    return std::string_view(textBuffer_, length + 1 + labelLength);
}

void DebugWindow::addParameter(Parameter* parameter, const char* caption)
{
    parameter->addListener(this);
    parameters_.pushBack(parameter);
    captions_.pushBack(caption);
}

void DebugWindow::drawMinimizeButton(ImageRef image, int x, int y, int size)
{
    aaFillRectFloat(image, static_cast<float>(x - size), static_cast<float>(y + size), static_cast<float>(x),
                    static_cast<float>(y), textColour, opacity_);
}

void DebugWindow::onParameterChanged(Parameter*) { setDirtyWhole(); }
void DebugWindow::onBeginParameterEdit(Parameter*) {}
void DebugWindow::onEndParameterEdit(Parameter*) {}

bool DebugWindow::onMouseClick(int x, int y, int, bool, MouseState)
{
    const int width = position().width();
    // The test is strict: with a width of 200, only x from 186 to 199 and y from 1 to 14 toggle
    // the fold.
    if (width - header < x && x < width && 0 < y && y < header)
        minimised_.store(!minimised_.load());
    setDirtyWhole();
    return true;
}

void DebugWindow::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    const int W = rawMap.w, H = rawMap.h;
    auto text = [&](std::string_view s, float size, int x, int y) {
        for (const Box& r : dirtyRects)
            if (!r.empty())
                fillText(rawMap.cropImageRef(r), *font_, s, size, 0.5f, textColour, static_cast<float>(x - r.minX),
                         static_cast<float>(y - r.minY), HorizontalAlignment::center, VerticalAlignment::center);
    };
    auto button = [&] {
        for (const Box& r : dirtyRects)
            if (!r.empty())
                drawMinimizeButton(rawMap.cropImageRef(r), W - r.minX, 0 - r.minY, header);
    };

    if (minimised_.load()) {
        button();
        return;
    }
    for (const Box& r : dirtyRects)
        if (!r.empty())
            aaFillRectFloat(rawMap.cropImageRef(r), static_cast<float>(-r.minX), static_cast<float>(-r.minY),
                            static_cast<float>(W - r.minX), static_cast<float>(H - r.minY), panelColour, opacity_);
    button();
    text(title, 20.0f, W / 2, header);
    for (int i = 0; i < parameters_.length(); ++i) {
        // Rows start three header heights down and sit ten pixels apart, so row 0 is at 45 and row
        // 1 at 55.
        const int y = 3 * header + 10 * i;
        text(captions_[i], 10.0f, W / 4, y);
        text(paramString(parameters_[i]), 10.0f, W / 2 + W / 4, y);
    }
}
