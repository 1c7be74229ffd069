// UIImageLogo: a picture (drawn as UIBitmap draws it) that opens a web address
// in the system's browser when clicked. The address is kept by reference: the
// caller keeps its characters alive as long as the element.
//
//     addChild(mallocNew<UIImageLogo>(context(), logoPicture, "https://example.org"));
#pragma once

#include "vlngui/bitmap.h"

class UIImageLogo : public UIBitmap
{
public:
    UIImageLogo(UIContext* context, const OwnedImage* picture, const char* address);

    /// Hands the address to browseNoGC; every press, whatever its button,
    /// position or modifiers, is handled.
    bool onMouseClick(int x, int y, int button, bool isDoubleClick, MouseState mstate) override;

    const char* address() const noexcept { return address_; }

private:
    const char* address_;
};
