/*
 * Shows one of two pictures for a linked state that each mouse press inverts. Drawing asks
 * getCurrentImage for the state's picture and blends it into the dirty rectangles; the parameter
 * listener callbacks do nothing.
 */
#include "vlngui/paramlinker.h"

#include "vlngui/bitmap.h"

ParamLinker::ParamLinker(UIContext* context, FloatParameter* first, FloatParameter* second,
                         const OwnedImage* firstPicture, const OwnedImage* secondPicture, bool linked, bool secondFlag)
    : UIElement(context, flagRaw), first_(first), second_(second), firstPicture_(firstPicture),
      secondPicture_(secondPicture), linked_(linked), secondFlag_(secondFlag)
{
    first_->addListener(this);
    second_->addListener(this);
}

ParamLinker::~ParamLinker()
{
    first_->removeListener(this);
    second_->removeListener(this);
}

void ParamLinker::drawImage(ImageRef rawMap, std::span<const Box> dirtyRects, const OwnedImage* picture)
{
    blendPictureInto(rawMap, dirtyRects, picture->toRef());
}

void ParamLinker::onParameterChanged(Parameter*) {}
void ParamLinker::onBeginParameterEdit(Parameter*) {}
void ParamLinker::onEndParameterEdit(Parameter*) {}

const OwnedImage* ParamLinker::getCurrentImage() { return linked_.load() ? firstPicture_ : secondPicture_; }

bool ParamLinker::onMouseClick(int, int, int, bool, MouseState)
{
    // The element is marked dirty after the store, so the redraw picks the new picture; returning
    // true consumes the press.
    linked_.store(!linked_.load());
    setDirtyWhole();
    return true;
}

void ParamLinker::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    drawImage(rawMap, dirtyRects, getCurrentImage());
}
