/*
 * Bitmap element that sends its stored address to browseNoGC on any click.
 */
#include "vlngui/imagelogo.h"

#include "framework/core/browser.h"

UIImageLogo::UIImageLogo(UIContext* context, const OwnedImage* picture, const char* address)
    : UIBitmap(context, picture), address_(address)
{
}

bool UIImageLogo::onMouseClick(int, int, int, bool, MouseState)
{
    browseNoGC(address_);
    return true;
}
