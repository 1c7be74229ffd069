// A full redraw of an editor the size of Morvane's (1241 × 671) with a few
// hundred simple elements: a background copied row by row, a grid of small
// opaque fills and blended fills, and one transparent element over the whole
// window, as the knob caps are. Measured with the drawing workers and without.
#include "framework/core/memory.h"
#include "framework/graphics/guigraphics.h"
#include "framework/graphics/headless.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <span>

namespace {

constexpr int editorW = 1241, editorH = 671;

class BackgroundRoot : public GUIGraphics
{
public:
    BackgroundRoot() : GUIGraphics(makeSizeConstraintsFixed(editorW, editorH), flagRaw), picture_(editorW, editorH)
    {
        setUpdateMargin(0);
        for (int y = 0; y < editorH; ++y)
            for (int x = 0; x < editorW; ++x)
                picture_.pixel(x, y) = RGBA(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 60, 255);
    }

    void reflow(Box b) override { setPosition(b); } // the children keep their boxes

    void onDrawRaw(ImageRef raw, std::span<const Box> dirtyRects) override
    {
        for (const Box& r : dirtyRects)
            for (int y = r.minY; y < r.maxY; ++y)
                std::memcpy(&raw.pixel(r.minX, y), &picture_.pixel(r.minX, y), sizeof(RGBA) * static_cast<std::size_t>(r.width()));
    }

private:
    OwnedImage picture_;
};

/// Fills its dirty rectangles with one colour, blended unless opaque.
class Fill : public UIElement
{
public:
    Fill(UIContext* context, RGBA colour) : UIElement(context, flagRaw), colour_(colour) {}

    void onDrawRaw(ImageRef raw, std::span<const Box> dirtyRects) override
    {
        const unsigned a = colour_.a;
        for (const Box& r : dirtyRects)
            for (int y = r.minY; y < r.maxY; ++y) {
                RGBA* row = raw.row(y);
                for (int x = r.minX; x < r.maxX; ++x) {
                    if (a == 255) {
                        row[x] = colour_;
                        continue;
                    }
                    RGBA& d = row[x];
                    auto  blend = [a](unsigned s, unsigned t) {
                        return static_cast<std::uint8_t>(((s * a + t * (255u - a)) * 32897u) >> 23);
                    };
                    d = RGBA(blend(colour_.r, d.r), blend(colour_.g, d.g), blend(colour_.b, d.b), blend(colour_.a, d.a));
                }
            }
    }

private:
    RGBA colour_;
};

/// Draws nothing visible: it stands for a full-window picture that is mostly transparent.
class Overlay : public UIElement
{
public:
    explicit Overlay(UIContext* context) : UIElement(context, flagRaw) {}
    void onDrawRaw(ImageRef raw, std::span<const Box> dirtyRects) override
    {
        for (const Box& r : dirtyRects)
            benchmark::DoNotOptimize(raw.pixel(r.minX, r.minY));
    }
};

/// 1 overlay + 20 × 15 = 300 grid cells, alternately opaque and blended, each
/// cell 40 × 28 pixels inside a 60 × 44 pitch.
BackgroundRoot* makeEditor(int workers)
{
    auto* root = mallocNew<BackgroundRoot>();
    root->setDrawWorkerCount(workers);
    for (int row = 0; row < 15; ++row)
        for (int col = 0; col < 20; ++col) {
            const bool opaque = (row + col) % 2 == 0;
            auto*      e = mallocNew<Fill>(root->context(), RGBA(200, 40, static_cast<std::uint8_t>(10 * col), opaque ? 255 : 128));
            root->addChild(e);
            const int x = 10 + 60 * col, y = 5 + 44 * row;
            e->setPosition(Box(x, y, x + 40, y + 28));
        }
    auto* overlay = mallocNew<Overlay>(root->context());
    root->addChild(overlay);
    overlay->setPosition(Box(0, 0, editorW, editorH));
    openUIHeadless(*root);
    root->redrawDirtyAreas();
    return root;
}

void fullRedraw(benchmark::State& state)
{
    BackgroundRoot* editor = makeEditor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        editor->setDirtyWhole();
        benchmark::DoNotOptimize(editor->redrawDirtyAreas().data());
    }
    destroyFree(editor);
}

void smallDirtyArea(benchmark::State& state)
{
    BackgroundRoot* editor = makeEditor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        editor->context()->dirtyListRaw().addRect(Box(600, 300, 700, 380)); // one meter-sized area
        benchmark::DoNotOptimize(editor->redrawDirtyAreas().data());
    }
    destroyFree(editor);
}

} // namespace

// Argument: drawing workers besides the redrawing thread (0: sequential).
BENCHMARK(fullRedraw)->Arg(0)->Arg(3)->Arg(7)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(smallDirtyArea)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond)->UseRealTime();
