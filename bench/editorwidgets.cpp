// The transfer-curve display's meter update (audio thread, once per sub-block)
// and full draws of the display, the Mix slider's bar and its handle in the
// editor's boxes.
#include "framework/graphics/context.h"
#include "framework/graphics/image.h"
#include "inputoutputdisplay.h"
#include "main/client.h"
#include "slider.h"

#include <benchmark/benchmark.h>

namespace {

// Owns a UIContext and a client made at construction and freed in the destructor; context is
// declared first, so it outlives the client.
struct Editor
{
    UIContext      context;
    MorvaneClient* client = makeClient<MorvaneClient>();
    ~Editor() { destroyFree(client); }
    // Casts the client's parameter i without checking, so i must name a FloatParameter.
    FloatParameter* param(int i) const { return static_cast<FloatParameter*>(client->param(i)); }
};

// Draws the element through onDrawRaw with one box covering its full size from 0,0; each bench
// passes an image of exactly that size.
void drawWhole(UIElement& e, OwnedImage& image)
{
    const Box whole(0, 0, e.position().width(), e.position().height());
    e.onDrawRaw(image.toRef(), std::span<const Box>(&whole, 1));
}

void BM_DisplayUpdateMeter(benchmark::State& state)
{
    Editor               editor;
    UIInputOutputDisplay display(&editor.context, editor.client);
    // The box spans 1167 - 829 = 338 by 578 - 233 = 345, matching the 338 × 345 image of the draw
    // bench.
    display.setPosition(Box(829, 233, 1167, 578));
    display.recalcPoints();
    const float levels[] = {0.1f, 0.5f, 1.0f, 0.01f};
    int         n = 0;
    for (auto _ : state) {
        // n++ & 3 cycles through the four levels 0.1, 0.5, 1.0, 0.01, so no update repeats the one
        // before.
        display.updateMeter(levels[n++ & 3]);
        // Emptying the context's dirty list keeps every iteration starting from the same empty
        // list.
        editor.context.dirtyListRaw().clear();
    }
}
BENCHMARK(BM_DisplayUpdateMeter);

void BM_DisplayDrawWhole(benchmark::State& state)
{
    Editor               editor;
    UIInputOutputDisplay display(&editor.context, editor.client);
    display.setPosition(Box(829, 233, 1167, 578));
    display.recalcPoints();
    // One meter update before timing, so the drawn display includes a meter level.
    display.updateMeter(0.1f);
    OwnedImage image(338, 345);
    for (auto _ : state) {
        drawWhole(display, image);
        benchmark::DoNotOptimize(image.pixel(100, 100));
    }
}
BENCHMARK(BM_DisplayDrawWhole)->Unit(benchmark::kMicrosecond);

void BM_SliderBarDrawWhole(benchmark::State& state)
{
    Editor   editor;
    UISlider slider(&editor.context, editor.param(paramWetDry));
    // The box spans 763 - 723 = 40 by 576 - 161 = 415, the size of the image below.
    slider.reflow(Box(723, 161, 763, 576));
    OwnedImage image(40, 415);
    for (auto _ : state) {
        drawWhole(slider, image);
        benchmark::DoNotOptimize(image.pixel(15, 300));
    }
}
BENCHMARK(BM_SliderBarDrawWhole)->Unit(benchmark::kMicrosecond);

void BM_SliderHandleRedrawWhole(benchmark::State& state)
{
    Editor         editor;
    UISliderHandle handle(&editor.context, editor.param(paramWetDry));
    handle.reflow(Box(723, 161, 763, 576));
    OwnedImage image(40, 415);
    for (auto _ : state) {
        handle.setDirtyWhole(); // blend the picture into the buffers again, then compose
        drawWhole(handle, image);
        // The dirty list is emptied again so that setDirtyWhole does not accumulate entries across
        // iterations.
        editor.context.dirtyListRaw().clear();
        benchmark::DoNotOptimize(image.pixel(15, 300));
    }
}
BENCHMARK(BM_SliderHandleRedrawWhole)->Unit(benchmark::kMicrosecond);

} // namespace
