#include "flatwidgets/imageswitch.h"

#include "pictureblend.h"

#include <algorithm>

UIImageSwitch::UIImageSwitch(UIContext* context, BoolParameter* param, OwnedImage* onImage, OwnedImage* offImage)
    : UIElement(context, flagRaw), param_(param), onImage_(onImage), offImage_(offImage)
{
    param_->addListener(this);
}

UIImageSwitch::~UIImageSwitch() { param_->removeListener(this); }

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
    const ImageRef picture = (getState() ? onImage_ : offImage_)->toRef();
    const Box      pictureBox(0, 0, picture.w, picture.h);
    for (const Box& dirty : dirtyRects) {
        if (dirty.width() <= 0 || dirty.height() <= 0)
            continue;
        const Box r = dirty.intersection(pictureBox);
        for (int y = r.minY; y < r.maxY; ++y) {
            const RGBA* src = picture.row(y);
            RGBA*       dst = rawMap.row(y);
            for (int x = r.minX; x < r.maxX; ++x)
                dst[x] = blendPixel(src[x], dst[x], src[x].a);
        }
    }
}

void UIImageSwitch::onParameterChanged(Parameter*) { setDirtyWhole(); }
void UIImageSwitch::onBeginParameterEdit(Parameter*) {}
void UIImageSwitch::onEndParameterEdit(Parameter*) {}
