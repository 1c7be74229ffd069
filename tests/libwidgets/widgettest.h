// Shared set-up for the library-widget tests: a context whose dirty list
// shows what an element marked, a raw layer with an element's box inside it,
// pictures drawn from ASCII rows, and the test font.
#pragma once

#include "framework/graphics/context.h"
#include "framework/graphics/font.h"
#include "framework/graphics/image.h"
#include "raster/pixels.h"
#include "support/inkbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace widgettest {

// fonts-dejavu-core
inline constexpr const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// The test font, read once; null when the file is missing.
inline Font* testFont()
{
    static const std::unique_ptr<Font> font = []() -> std::unique_ptr<Font> {
        std::ifstream           in(fontPath, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty())
            return nullptr;
        return std::make_unique<Font>(bytes.data(), bytes.size());
    }();
    return font.get();
}

/// Whether anything marked an area dirty since the last call; empties the list.
inline bool takeDirty(UIContext& context)
{
    Vec<Box> boxes;
    context.dirtyListRaw().takeAll(boxes);
    return !boxes.empty();
}

/// A raw layer of `width` × `height` filled with `fill`.
inline std::unique_ptr<OwnedImage> rawLayer(int width, int height, RGBA fill)
{
    auto image = std::make_unique<OwnedImage>(width, height);
    fillImage(image->toRef(), fill);
    return image;
}

/// Draws `element` (whose box lies inside `raw`) into its part of the raw
/// layer, as the editor does: the layer cropped to the box, the rectangles
/// element-local.
template <typename E>
void drawInto(E& element, OwnedImage& raw, std::initializer_list<Box> rects)
{
    const std::vector<Box> list(rects);
    element.onDrawRaw(raw.toRef().cropImageRef(element.position()), std::span<const Box>(list));
}

/// Draws `element` over its whole box.
template <typename E>
void drawWhole(E& element, OwnedImage& raw)
{
    const Box p = element.position();
    drawInto(element, raw, {Box(0, 0, p.width(), p.height())});
}

/// A picture from rows of characters, each character mapped by `palette`.
inline std::unique_ptr<OwnedImage> pictureFromRows(std::initializer_list<const char*> rows, RGBA (*palette)(char))
{
    const std::vector<const char*> r(rows);
    const int width = static_cast<int>(std::string(r[0]).size());
    auto picture = std::make_unique<OwnedImage>(width, static_cast<int>(r.size()));
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < width; ++x)
            picture->pixel(x, y) = palette(r[y][x]);
    return picture;
}

} // namespace widgettest
