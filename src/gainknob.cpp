/*
 * Specialises the filmstrip knob with a settable disabled flag, shared with the base class, which
 * stops drags there and halves the opacity of the drawn frame.
 */
#include "gainknob.h"

#include <atomic>

UIGainKnob::UIGainKnob(UIContext* context, FloatParameter* param, OwnedImage* filmstrip, int frameCount,
                       float sensitivity)
    : UIFilmstripKnob(DeferListening(), context, param, filmstrip, frameCount, sensitivity)
{
    startListening();
}

UIGainKnob::~UIGainKnob() { stopListening(); }

void UIGainKnob::setDisabled(bool disabled)
{
    disabled_.store(disabled, std::memory_order_relaxed);
    setDirtyWhole();
}

void UIGainKnob::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    setCurrentImage();
    // The flag is read once per draw, so a change from another thread shows at the redraw that
    // setDisabled requests.
    drawCurrentFrame(rawMap, dirtyRects, disabled_.load(std::memory_order_relaxed));
}
