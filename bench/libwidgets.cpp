// Drawing speed of the library widgets: the picture element over a whole
// editor window (the knob-cap overlay's case), the transfer display with its
// fill, and the bar displays.
#include "client/params.h"
#include "framework/graphics/context.h"
#include "vlngui/bitmap.h"
#include "vlngui/fftdisplay.h"
#include "vlngui/morvcompdisplay.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// The editor window size in pixels; the picture and the target both take this size.
constexpr int editorWidth = 1241, editorHeight = 671;

// Writes c into every pixel, row by row.
void fill(OwnedImage& image, RGBA c)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.pixel(x, y) = c;
}

void BM_BitmapFullWindow(benchmark::State& state)
{
    UIContext  context;
    // The alpha pattern follows 64-pixel squares: where (x/64 + y/64) % 3 == 0 a pixel is opaque,
    // otherwise every seventh column is half-transparent and the rest fully transparent; e.g. x =
    // 70, y = 0 gives 1 % 3 != 0 and 70 % 7 == 0, so alpha 128.
    OwnedImage picture(editorWidth, editorHeight), raw(editorWidth, editorHeight);
    // mostly transparent with opaque and translucent patches, like an overlay
    for (int y = 0; y < editorHeight; ++y)
        for (int x = 0; x < editorWidth; ++x)
            picture.pixel(x, y) = RGBA(std::uint8_t(x), std::uint8_t(y), 90, (x / 64 + y / 64) % 3 == 0 ? 255 : (x % 7 == 0 ? 128 : 0));
    // The target is filled once, outside the loop, so the fill's cost stays out of this timing.
    fill(raw, RGBA(30, 30, 30, 255));
    UIBitmap bitmap(&context, &picture);
    bitmap.setPosition(Box(0, 0, editorWidth, editorHeight));
    const Box whole(0, 0, editorWidth, editorHeight);
    for (auto _ : state) {
        bitmap.onDrawRaw(raw.toRef(), {&whole, 1});
        benchmark::DoNotOptimize(raw.pixel(0, 0));
    }
    // Items are pixels: 1241 × 671 = 832,711 per iteration, so the rate reads as pixels drawn per
    // second.
    state.SetItemsProcessed(state.iterations() * editorWidth * editorHeight);
}
BENCHMARK(BM_BitmapFullWindow)->Unit(benchmark::kMicrosecond);

void BM_MorvCompDisplay400(benchmark::State& state)
{
    UIContext            context;
    LinearFloatParameter threshold(0, "Threshold", "dB", -48.0f, 0.0f, -6.0f);
    LinearFloatParameter knee(1, "Knee", "dB", 0.0f, 12.0f, 6.0f);
    LinearFloatParameter ratio(2, "Ratio", "", 1.0f, 20.0f, 4.0f);
    // The display reads threshold, knee and ratio from these standalone parameters, with no client
    // behind them.
    MorvCompDisplay      display(&context, &threshold, &knee, &ratio);
    display.setPosition(Box(0, 0, 400, 400));
    display.setInput(1.0f);
    OwnedImage raw(400, 400);
    const Box  whole(0, 0, 400, 400);
    for (auto _ : state) {
        // Refilled inside the loop so every draw starts from the same background; the fill's time
        // is part of the measurement.
        fill(raw, RGBA(30, 30, 30, 255));
        display.onDrawRaw(raw.toRef(), {&whole, 1});
        benchmark::DoNotOptimize(raw.pixel(0, 0));
    }
}
BENCHMARK(BM_MorvCompDisplay400)->Unit(benchmark::kMicrosecond);

void BM_FFTDisplay(benchmark::State& state)
{
    UIContext  context;
    FFTDisplay display(&context);
    display.setPosition(Box(0, 0, 400, 200));
    // Initialized with the same 400 × 200 size as its position, so the drawn box matches the
    // image.
    display.initialize(400, 200, RGBA(40, 224, 59, 255));
    OwnedImage raw(400, 200);
    const Box  whole(0, 0, 400, 200);
    for (auto _ : state) {
        display.onDrawRaw(raw.toRef(), {&whole, 1});
        benchmark::DoNotOptimize(raw.pixel(0, 0));
    }
}
BENCHMARK(BM_FFTDisplay)->Unit(benchmark::kMicrosecond);

void BM_SingleDisplay(benchmark::State& state)
{
    UIContext            context;
    LinearFloatParameter marker(0, "Marker", "", 0.0f, 1.0f, 0.5f);
    OwnedImage           picture(40, 300), raw(40, 300);
    SingleDisplay        display(&context, &picture, &marker, nullptr);
    // Position, initialize size and image are all 40 × 300, the box drawn each iteration.
    display.setPosition(Box(0, 0, 40, 300));
    display.initialize(40, 300, RGBA(40, 224, 59, 255));
    display.setValue(0.8f, 0.3f);
    const Box whole(0, 0, 40, 300);
    for (auto _ : state) {
        display.setDirtyWhole(); // redraw the buffers every time
        display.onDrawRaw(raw.toRef(), {&whole, 1});
        benchmark::DoNotOptimize(raw.pixel(0, 0));
    }
}
BENCHMARK(BM_SingleDisplay)->Unit(benchmark::kMicrosecond);

} // namespace
