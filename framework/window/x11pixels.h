// readWindowPixels: what an X server shows of a window, children included, as
// opaque RGBA bytes. For tools and tests that check an editor on screen; the
// editor itself never reads pixels back.
//
//     OwnedImage     shown(1241, 671);
//     const ImageRef to = shown.toRef();
//     readWindowPixels(display, window, to.w, to.h, reinterpret_cast<std::uint8_t*>(to.pixels), to.pitch);
#pragma once

#include <cstdint>

struct _XDisplay; // Xlib's Display, without bringing Xlib's names into every includer

/// Fills `width` x `height` pixels at `rgba`, four bytes each (R, G, B, and an
/// alpha of 255) and rows `pitch` bytes apart, with the window's pixels. Returns
/// false, leaving them as they were, when the server cannot give them.
bool readWindowPixels(_XDisplay* display, unsigned long window, int width, int height, std::uint8_t* rgba, long pitch);
