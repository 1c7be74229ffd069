// writePngFile: saves a picture as an 8-bit RGB PNG file, as a window shows it
// (every alpha byte taken as 255). For tests and tools; the plug-in writes no files.
//
//     writePngFile("editor.png", window->image().toRef());
#pragma once

#include "framework/graphics/image.h"

/// Writes `image` to `path`; false when the file could not be written.
bool writePngFile(const char* path, const ImageRef& image);
