#include "vlngui/bitmap.h"

UIBitmap::UIBitmap(UIContext* context, const OwnedImage* picture) : UIElement(context, flagRaw), picture_(picture) {}

void UIBitmap::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    blendPictureInto(rawMap, dirtyRects, picture_->toRef());
}
