// Shared set-up for the widget tests: the plug-in's own twelve parameters with
// a host double that records every gesture, a small editor root for mouse
// tests, embedded pictures, patterned raw layers and pixel comparisons.
#pragma once

#include "client/params.h"
#include "embeddedpicture.h"
#include "framework/core/memory.h"
#include "framework/graphics/context.h"
#include "framework/graphics/guigraphics.h"
#include "framework/graphics/headless.h"
#include "framework/graphics/image.h"
#include "main/client.h"
#include "resources/embedded.h"
#include "support/recording.h"
#include "graphics/testelements.h" // TestRoot

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace widgets_test {

/// The plug-in's client, whose parameters the widgets bind to, talking to a recording host.
struct PluginParams
{
    PluginParams() : client(makeClient<MorvaneClient>()) { client->setHostCommand(&host); }
    ~PluginParams()
    {
        client->setHostCommand(nullptr);
        destroyFree(client);
    }
    PluginParams(const PluginParams&)            = delete;
    PluginParams& operator=(const PluginParams&) = delete;

    FloatParameter* floatParam(int index) const { return static_cast<FloatParameter*>(client->param(index)); }
    BoolParameter*  boolParam(int index) const { return static_cast<BoolParameter*>(client->param(index)); }

    /// What the host has been told since the last call.
    std::vector<std::string> takeHostLog()
    {
        std::vector<std::string> out;
        out.swap(host.log);
        return out;
    }

    RecordingHostCommand host;
    MorvaneClient* client;
};

struct ImageDeleter
{
    void operator()(OwnedImage* p) const noexcept { destroyFree(p); }
};
using ImagePtr = std::unique_ptr<OwnedImage, ImageDeleter>;

/// An embedded picture, decoded.
inline ImagePtr loadPicture(std::string_view name) { return ImagePtr(loadEmbeddedPicture(name)); }

/// A new picture of w × h pixels.
inline ImagePtr makePicture(int w, int h) { return ImagePtr(mallocNew<OwnedImage>(w, h)); }

/// A raw layer with a different colour and alpha at every pixel, so that any
/// blend, any misplaced pixel and any missing or doubled draw shows.
inline ImagePtr patternedLayer(int w, int h)
{
    ImagePtr image = makePicture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixel(x, y) = RGBA(static_cast<std::uint8_t>(x * 7 + y * 3), static_cast<std::uint8_t>(x * 5 + 40),
                                      static_cast<std::uint8_t>(y * 11 + 9), static_cast<std::uint8_t>(150 + (x + y) % 106));
    return image;
}

/// A copy of `image`.
inline ImagePtr copyOf(const OwnedImage& image)
{
    ImagePtr copy = makePicture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            copy->pixel(x, y) = image.pixel(x, y);
    return copy;
}

/// The number of pixels in which two pictures of the same size differ.
inline int differingPixels(const OwnedImage& a, const OwnedImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += !(a.pixel(x, y) == b.pixel(x, y));
    return n;
}

/// Draws `e` into `layer` (which is the size of e's box) over the given rectangles.
inline void draw(UIElement& e, OwnedImage& layer, std::vector<Box> rects)
{
    e.onDrawRaw(layer.toRef(), std::span<const Box>(rects.data(), rects.size()));
}

/// Draws `e` into `layer` over its whole box.
inline void drawWhole(UIElement& e, OwnedImage& layer) { draw(e, layer, {Box(0, 0, layer.width(), layer.height())}); }

inline std::string str(RGBA p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

} // namespace widgets_test
