/*
 * Reads back what the X server shows of a window with XGetImage and unpacks each pixel into R, G
 * and B bytes. Each channel is shifted down by the lowest set bit of its mask and its low byte is
 * kept; alpha is always 255.
 */
#include "framework/window/x11pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

/// Where an 8-bit channel lies in a pixel of a true-colour visual.
int shiftOf(unsigned long mask)
{
    int s = 0;
    // Counts the zero bits below the mask's lowest set bit: 0xff0000 gives 16 and 0xff gives 0; a
    // zero mask gives 0.
    while (mask && !(mask & 1ul)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

} // namespace

bool readWindowPixels(_XDisplay* display, unsigned long window, int width, int height, std::uint8_t* rgba, long pitch)
{
    // Makes the server handle every request sent so far, puts included, before the image is read.
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    const int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = rgba + pitch * y;
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The cast keeps the low byte: with red mask 0xff0000, pixel 0x336699 shifted by 16
            // gives red 0x33.
            row[4 * x + 0] = static_cast<std::uint8_t>(p >> rs);
            row[4 * x + 1] = static_cast<std::uint8_t>(p >> gs);
            row[4 * x + 2] = static_cast<std::uint8_t>(p >> bs);
            row[4 * x + 3] = 255;
        }
    }
    XDestroyImage(image);
    return true;
}
