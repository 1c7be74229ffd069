// loadEmbeddedPicture: the one way the editor turns a picture built into the
// plug-in (resources/embedded.h) into pixels.
//
//     OwnedImage* handle = loadEmbeddedPicture(resourceSliderHandle);
//     ...
//     destroyFree(handle);
//
// The pictures are part of the build: a name that is not embedded, or bytes that
// do not decode, are a fault of the build, not a state the editor can run in.
// Like a failed allocation (mallocNew), such a picture ends the program at once,
// after one line on standard error naming the picture. The result is therefore
// never null, and no caller checks it.
#pragma once

#include "framework/graphics/image.h"

#include <string_view>

/// Decodes the embedded picture `name` into a new 8-bit RGBA OwnedImage made with
/// mallocNew (free it with destroyFree). Never returns null: a missing or
/// undecodable picture ends the program at once.
OwnedImage* loadEmbeddedPicture(std::string_view name);
