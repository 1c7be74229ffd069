// Drawing speed: one large anti-aliased path fill over a full editor-sized
// image, a knob ring's sector fill, and a read-out's text.
#include "framework/graphics/canvas.h"
#include "framework/graphics/font.h"
#include "framework/graphics/sector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Both path benchmarks draw into an image of this size, and fillStar centres and scales its star
// from these two numbers.
constexpr int editorWidth = 1241, editorHeight = 671;

// A curved twelve-pointed star spanning nearly the whole image.
void fillStar(Canvas& canvas)
{
    const float cx = editorWidth * 0.5f, cy = editorHeight * 0.5f;
    const float outer = 330, inner = 150;
    canvas.beginPath();
    for (int i = 0; i < 12; ++i) {
        // a steps through the twelve outer points a twelfth of a turn apart; b lies halfway to the
        // next point, where each curve's control point sits.
        const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
        const float b = a + 6.2831853f / 24.0f;
        // With sx = 1.8 the star reaches 594 pixels either side of cx = 620.5, so x spans 26.5 to
        // 1214.5 of 1241, and y spans 5.5 to 665.5 of 671.
        const float sx = 1.8f; // stretched across the wide image
        // Only the first point opens the path; each later point is reached by a line to where the
        // previous curve ended, and the last curve ends back at the start.
        if (i == 0)
            canvas.moveTo(cx + sx * outer * std::cos(a), cy + outer * std::sin(a));
        else
            canvas.lineTo(cx + sx * outer * std::cos(a), cy + outer * std::sin(a));
        canvas.quadraticCurveTo(cx + sx * inner * 0.6f * std::cos(b), cy + inner * 0.6f * std::sin(b),
                                cx + sx * outer * std::cos(a + 6.2831853f / 12.0f),
                                cy + outer * std::sin(a + 6.2831853f / 12.0f));
    }
    canvas.fill();
}

void BM_LargePathFill(benchmark::State& state)
{
    OwnedImage image(editorWidth, editorHeight);
    Canvas     canvas;
    canvas.initialize(image.toRef());
    canvas.fillStyle(RGBA(103, 122, 255, 141));
    for (auto _ : state) {
        fillStar(canvas);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LargePathFill)->Unit(benchmark::kMicrosecond);

void BM_LargeGradientFill(benchmark::State& state)
{
    OwnedImage image(editorWidth, editorHeight);
    Canvas     canvas;
    for (auto _ : state) {
        canvas.initialize(image.toRef());
        CanvasGradient* g = canvas.createLinearGradient(0, 0, 0, editorHeight);
        g->addColorStop(0, RGBA(82, 95, 215, 255));
        g->addColorStop(1, RGBA(49, 57, 129, 255));
        canvas.fillStyle(g);
        fillStar(canvas);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LargeGradientFill)->Unit(benchmark::kMicrosecond);

// A knob ring as the editor draws it: box 137 × 99, radii 42.075 to 48.015, 270°.
void BM_SectorFill(benchmark::State& state)
{
    OwnedImage image(137, 99);
    for (auto _ : state) {
        // Centre (68, 49) is the middle of the 137 × 99 box; the angles run from 3π/4 to 9π/4, a
        // span of 3π/2, giving a ring about 5.94 pixels thick.
        aaFillSector(image.toRef(), 68, 49, 42.075f, 48.015f, 2.3561945f, 7.0685835f, RGBA(255, 101, 101, 255));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SectorFill)->Unit(benchmark::kMicrosecond);

void BM_ReadOutText(benchmark::State& state)
{
    std::ifstream     in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing or unreadable font file leaves bytes empty, and the benchmark reports an error
    // instead of running.
    if (bytes.empty()) {
        state.SkipWithError("test font missing");
        return;
    }
    Font       font(bytes.data(), bytes.size());
    OwnedImage image(137, 30);
    for (auto _ : state) {
        // The anchor (68.5, 15) is the middle of the 137 × 30 image, and both alignments centre
        // the text on it.
        fillText(image.toRef(), font, "-24 dB", 19, 0.5f, RGBA(233, 233, 233, 255), 68.5f, 15,
                 HorizontalAlignment::center, VerticalAlignment::center);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadOutText)->Unit(benchmark::kMicrosecond);

} // namespace
