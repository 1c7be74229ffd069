/*
 * Implements the two-picture switch. Clicks edit the BoolParameter as one bracketed gesture,
 * parameter notifications mark the box dirty, and each draw blends whichever picture matches the
 * value read at that moment.
 */
#include "flatwidgets/imageswitch.h"

#include "blend/pictureblend.h"


UIImageSwitch::UIImageSwitch(UIContext* context, BoolParameter* param, OwnedImage* onImage, OwnedImage* offImage)
    : UIElement(context, flagRaw), param_(param), onImage_(onImage), offImage_(offImage)
{
    // Registration happens in the constructor body, after every member is set.
    param_->addListener(this);
}

UIImageSwitch::~UIImageSwitch() { param_->removeListener(this); }

// There is no hit test: every press delivered to the switch is taken and edits the parameter.
bool UIImageSwitch::onMouseClick(int, int, int, bool, MouseState mstate)
{
    param_->beginParamEdit();
    if (mstate.altPressed)
        param_->setFromGUI(param_->defaultValue());
    else
        param_->toggleFromGUI();
    param_->endParamEdit();
    return true;
}

void UIImageSwitch::onMouseMove(int, int, int, int, MouseState) {}
void UIImageSwitch::onBeginDrag() {}
void UIImageSwitch::onMouseDrag(int, int, int, int, MouseState) {}
void UIImageSwitch::onStopDrag() {}
void UIImageSwitch::onMouseEnter() { setDirtyWhole(); }
void UIImageSwitch::onMouseExit() { setDirtyWhole(); }

bool UIImageSwitch::getState() const { return param_->valueAtomic(); }

void UIImageSwitch::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    // The picture is chosen per draw, so a change between notification and redraw still shows the
    // newest value.
    blendPictureInto(rawMap, dirtyRects, (getState() ? onImage_ : offImage_)->toRef());
}

void UIImageSwitch::onParameterChanged(Parameter*) { setDirtyWhole(); }
void UIImageSwitch::onBeginParameterEdit(Parameter*) {}
void UIImageSwitch::onEndParameterEdit(Parameter*) {}
