// Drawing that has been done once allocates nothing when it is done again. The
// heap's in-use figures from the C library must not move, and no C++ allocation
// may happen, while a warm canvas fills, a sector and a rectangle are drawn and
// a cached text is drawn again.
#include "framework/graphics/canvas.h"
#include "framework/graphics/font.h"
#include "framework/graphics/rectfill.h"
#include "framework/graphics/sector.h"
#include "pixels.h"
#include "support/countingallocator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

void drawScene(Canvas& canvas, ImageRef image, Font& font)
{
    canvas.initialize(image);
    canvas.translate(-3, -2);
    CanvasGradient* g = canvas.createLinearGradient(0, 0, 0, 200);
    g->addColorStop(0, RGBA(82, 95, 215, 255));
    g->addColorStop(1, RGBA(49, 57, 129, 255));
    canvas.fillStyle(g);
    canvas.beginPath();
    canvas.moveTo(10, 10);
    canvas.lineTo(290, 30);
    canvas.quadraticCurveTo(150, 250, 20, 190);
    canvas.fill();
    canvas.fillStyle(RGBA(250, 250, 250, 255));
    canvas.beginPath();
    for (int i = 0; i < 40; ++i) {
        canvas.moveTo(5.0f + 7 * i, 5);
        canvas.lineTo(8.0f + 7 * i, 195);
        canvas.lineTo(4.0f + 7 * i, 195);
    }
    canvas.fill();
    aaFillSector(image, 150, 100, 40, 48, 2.3f, 7.0f, RGBA(255, 101, 101, 255));
    aaFillRectFloat(image, 10.5f, 10.5f, 200.25f, 60.75f, RGBA(0, 0, 0, 255), 0.5f);
    fillText(image, font, "-24 dB", 19, 0.5f, RGBA(233, 233, 233, 255), 150, 100, HorizontalAlignment::center,
             VerticalAlignment::center);
}

} // namespace

TEST(DrawingAllocations, NothingIsAllocatedOnceWarm)
{
    std::ifstream     in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << "the test font is missing";
    Font       font(bytes.data(), bytes.size());
    OwnedImage image(300, 200);
    Canvas     canvas;

    drawScene(canvas, image.toRef(), font); // warms the canvas's buffers and the glyph cache
    const HeapUse before = HeapUse::now();
    for (int i = 0; i < 5; ++i)
        drawScene(canvas, image.toRef(), font);
    const HeapUse after = HeapUse::now();
    EXPECT_EQ(after.cxx, before.cxx) << "C++ allocations while drawing warm";
    EXPECT_EQ(after.inUse, before.inUse) << "heap bytes in use changed while drawing warm";
    EXPECT_EQ(after.mapped, before.mapped) << "mapped heap blocks changed while drawing warm";
}
