// Small elements for the editor-platform tests: a root that paints a flat
// colour, an element that fills its dirty rectangles, and one that blends a
// colour over what lies beneath, so that the drawing order shows in the pixels.
#pragma once

#include "framework/core/memory.h"
#include "framework/graphics/guigraphics.h"

#include <cstdint>
#include <span>

/// An editor root of a fixed size that paints one colour and lays nothing out.
class TestRoot : public GUIGraphics
{
public:
    TestRoot(int width, int height, RGBA colour = RGBA(20, 30, 40, 255))
        : GUIGraphics(makeSizeConstraintsFixed(width, height), flagRaw), colour_(colour)
    {
        setUpdateMargin(0);
    }

    /// Like an editor's layout, keeps the boxes given to the children with add().
    void reflow(Box b) override { setPosition(b); }

    void onDrawRaw(ImageRef raw, std::span<const Box> dirtyRects) override
    {
        for (const Box& r : dirtyRects)
            for (int y = r.minY; y < r.maxY; ++y)
                for (int x = r.minX; x < r.maxX; ++x)
                    raw.pixel(x, y) = colour_;
    }

    /// Adds `child` to `parent` (the root when null) with the box `b`; returns it.
    template <typename E>
    E* add(E* child, Box b, UIElement* parent = nullptr)
    {
        (parent ? parent : this)->addChild(child);
        child->setPosition(b);
        return child;
    }

private:
    RGBA colour_;
};

/// Blends a colour over the raw layer in its dirty rectangles, with the picture
/// blend (s × a + d × (255 − a)) / 255; drawing twice, or in another order,
/// changes the pixels.
class BlendElement : public UIElement
{
public:
    BlendElement(UIContext* context, RGBA colour, unsigned flags = flagRaw) : UIElement(context, flags), colour_(colour) {}

    void onDrawRaw(ImageRef raw, std::span<const Box> dirtyRects) override
    {
        const unsigned a = colour_.a;
        auto blend = [a](unsigned s, unsigned d) {
            return static_cast<std::uint8_t>(((s * a + d * (255u - a)) * 32897u) >> 23);
        };
        for (const Box& r : dirtyRects)
            for (int y = r.minY; y < r.maxY; ++y)
                for (int x = r.minX; x < r.maxX; ++x) {
                    RGBA& d = raw.pixel(x, y);
                    d = RGBA(blend(colour_.r, d.r), blend(colour_.g, d.g), blend(colour_.b, d.b), blend(colour_.a, d.a));
                }
    }

private:
    RGBA colour_;
};
