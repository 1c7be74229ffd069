// readWindowPixels: what an X server shows of a window, children included, as
// opaque RGBA. For tools and tests that check an editor on screen; the editor
// itself never reads pixels back.
//
//     OwnedImage shown;
//     readWindowPixels(display, window, 1241, 671, shown);
#pragma once

#include "framework/graphics/image.h"

struct _XDisplay; // Xlib's Display, without bringing Xlib's names into every includer

/// Sizes `out` to width x height and fills it with the window's pixels (alpha 255).
/// Returns false, leaving `out` zero-filled, when the server cannot give them.
bool readWindowPixels(_XDisplay* display, unsigned long window, int width, int height, OwnedImage& out);
