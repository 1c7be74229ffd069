/*
 * Fills a buffered element with one colour, and takes its opacity from that colour's alpha.
 */
#include "vlngui/box.h"

#include <cstring>

UIBox::UIBox(UIContext* context, RGBA colour) : UIBufferedElementRaw(context, flagRaw), colour_(colour) {}

void UIBox::onDrawBufferedRaw(ImageRef colorBuffer, ImageRefL8 opacityBuffer)
{
    for (int y = 0; y < colorBuffer.h; ++y) {
        RGBA* row = colorBuffer.row(y);
        for (int x = 0; x < colorBuffer.w; ++x)
            row[x] = colour_;
        // Opacity rows are single bytes, so memset writes the alpha across a whole row at once.
        std::memset(opacityBuffer.row(y), colour_.a, static_cast<std::size_t>(opacityBuffer.w));
    }
}
