// The reference for what a window shows of the editor: the same editor made
// in-process and rendered headlessly.
#pragma once

#include "editor/editorfixture.h"

#include <utility>

/// What the editor draws in-process with `settings` (pairs of parameter index and
/// normalised value) applied before it opens.
template <typename... Settings>
void referencePicture(OwnedImage& out, Settings... settings)
{
    EditorFixture f;
    (f.setFromHost(settings.first, settings.second), ...);
    f.open();
    out.size(f.image().width(), f.image().height());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.pixel(x, y) = f.pixel(x, y);
}
