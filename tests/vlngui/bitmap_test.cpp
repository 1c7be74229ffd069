// UIBitmap: the picture blended into the raw layer at the element's corner,
// through the layer cropped to the element's box, only inside dirty rectangles.
#include "widgettest.h"

#include "blend/pictureblend.h"
#include "framework/core/memory.h"
#include "framework/graphics/headless.h"
#include "graphics/testelements.h"
#include "vlngui/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace widgettest;

namespace {

// Box takes minX, minY, maxX, maxY, so the element covers columns 3 to 8 and rows 2 to 7 of the
// raw layer.
constexpr Box elementBox(3, 2, 9, 8); // 6 × 6 inside a 12 × 10 raw layer

/// A picture whose every pixel differs, with alphas 0, 255 and values between.
std::unique_ptr<OwnedImage> variedPicture(int width, int height)
{
    // Red steps by 13 and green by −7 per pixel index, with uint8_t wrapping: in a 6-wide picture,
    // pixel (2, 1) has i = 8 and becomes (104, 199, 63, 128).
    auto picture = std::make_unique<OwnedImage>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int     i = y * width + x;
            // With width 6, i % 6 equals x, so each column has one alpha: column 0 is fully
            // transparent and column 1 is opaque.
            const uint8_t alphas[] = {0, 255, 128, 1, 254, 77};
            picture->pixel(x, y) = RGBA(uint8_t(13 * i), uint8_t(255 - 7 * i), uint8_t(31 * x + y), alphas[i % 6]);
        }
    return picture;
}

} // namespace

TEST(UIBitmap, BlendsEachChannelAlphaIncludedByThePictureAlpha)
{
    struct Case
    {
        RGBA        picture, raw, expected;
        const char* why;
    };
    // The expected values fit (s·a + d·(255 − a)) / 255 with truncation, alpha included: black at
    // alpha 128 over white gives 255·127/255 = 127, and alpha (128·128 + 255·127)/255 = 191.25,
    // which becomes 191.
    const Case cases[] = {
        {{10, 20, 30, 0}, {200, 100, 50, 77}, {200, 100, 50, 77}, "alpha 0 leaves the raw layer as it was"},
        {{10, 20, 30, 255}, {200, 100, 50, 77}, {10, 20, 30, 255}, "alpha 255 replaces the raw pixel, alpha included"},
        {{128, 128, 128, 128}, {255, 255, 255, 255}, {191, 191, 191, 191}, "128-grey at half alpha over white"},
        {{0, 0, 0, 128}, {255, 255, 255, 255}, {127, 127, 127, 191}, "the quotient by 255 is truncated"},
    };
    for (const Case& c : cases) {
        UIContext  context;
        OwnedImage picture(elementBox.width(), elementBox.height());
        fillImage(picture.toRef(), c.picture);
        UIBitmap bitmap(&context, &picture);
        bitmap.setPosition(elementBox);
        auto raw = rawLayer(12, 10, c.raw);

        drawWhole(bitmap, *raw);

        // Every raw pixel is checked, so the test fails both on a wrong blend inside the box and
        // on any write outside it; ASSERT ends the test at the first mismatch.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(raw->pixel(x, y), elementBox.contains(x, y) ? c.expected : c.raw)
                    << c.why << ": pixel (" << x << ", " << y << ") of the raw layer";
    }
}

TEST(UIBitmap, PicturesTopLeftSitsOnTheElementsTopLeftWithoutScaling)
{
    UIContext context;
    // Every picture pixel differs, so a shifted, flipped or scaled draw puts a wrong colour at
    // some checked spot.
    auto      picture = variedPicture(elementBox.width(), elementBox.height());
    UIBitmap  bitmap(&context, picture.get());
    bitmap.setPosition(elementBox);
    const RGBA under(40, 50, 60, 255);
    auto       raw = rawLayer(12, 10, under);

    drawWhole(bitmap, *raw);

    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) {
            const RGBA s = picture->pixel(x, y);
            // The layer below is opaque and the same everywhere, so the expected value depends
            // only on the picture pixel at that offset.
            ASSERT_EQ(raw->pixel(elementBox.minX + x, elementBox.minY + y), blendPixel(s, under, s.a))
                << "picture pixel (" << x << ", " << y << ") must land on the element's pixel (" << x << ", " << y << ")";
        }
}

TEST(UIBitmap, DrawsNothingWithoutDirtyRectanglesOrWithEmptyOnes)
{
    UIContext context;
    auto      picture = variedPicture(6, 6);
    UIBitmap  bitmap(&context, picture.get());
    bitmap.setPosition(elementBox);
    auto raw = rawLayer(12, 10, RGBA(1, 2, 3, 4));
    // This is a second layer filled the same way, kept as the untouched reference.
    const auto before = rawLayer(12, 10, RGBA(1, 2, 3, 4));

    drawInto(bitmap, *raw, {});
    EXPECT_TRUE(sameImage(raw->toRef(), before->toRef())) << "an empty dirty list must draw nothing";
    // Box(2, 1, 2, 5) has zero width and Box(1, 3, 5, 3) has zero height.
    drawInto(bitmap, *raw, {Box(2, 1, 2, 5), Box(1, 3, 5, 3)});
    EXPECT_TRUE(sameImage(raw->toRef(), before->toRef())) << "rectangles without area must draw nothing";
}

TEST(UIBitmap, TwoDirtyRectanglesGiveThePixelsOfOneFullDraw)
{
    struct Case
    {
        Box first, second; // element-local, together the whole 6 × 6 box
    };
    // The cases split the box at row 2, at column 1 and at column 4; the rectangles never overlap.
    const Case cases[] = {
        {Box(0, 0, 6, 2), Box(0, 2, 6, 6)},
        {Box(0, 0, 1, 6), Box(1, 0, 6, 6)},
        {Box(0, 0, 4, 6), Box(4, 0, 6, 6)},
    };
    UIContext context;
    auto      picture = variedPicture(6, 6);
    UIBitmap  bitmap(&context, picture.get());
    bitmap.setPosition(elementBox);
    for (const Case& c : cases) {
        auto whole = rawLayer(12, 10, RGBA(90, 80, 70, 255));
        auto pieces = rawLayer(12, 10, RGBA(90, 80, 70, 255));
        drawWhole(bitmap, *whole);
        drawInto(bitmap, *pieces, {c.first, c.second});
        // Columns with alpha strictly between 0 and 255 would change again if a pixel were blended
        // twice, so a draw that ignores the rectangles and blends the whole box once for each
        // would fail here.
        EXPECT_TRUE(sameImage(pieces->toRef(), whole->toRef())) << "two rectangles must join into one full draw";
    }
}

TEST(UIBitmap, PictureSmallerThanTheBoxIsClippedToItself)
{
    UIContext context;
    // A 4 × 3 picture inside the 6 × 6 box leaves columns 4 and 5 and rows 3 to 5 of the element
    // uncovered.
    auto      picture = variedPicture(4, 3);
    UIBitmap  bitmap(&context, picture.get());
    bitmap.setPosition(elementBox);
    const RGBA under(40, 50, 60, 255);
    auto       raw = rawLayer(12, 10, under);

    drawWhole(bitmap, *raw);

    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Pixels the picture covers are checked elsewhere; only the uncovered ones are checked
            // here.
            if (x < 4 && y < 3)
                continue;
            ASSERT_EQ(raw->pixel(elementBox.minX + x, elementBox.minY + y), under)
                << "element pixel (" << x << ", " << y << ") lies beyond the picture and must stay untouched";
        }
}

TEST(UIBitmap, LeavesClicksToTheElementsBeneathAndDrawsInTheEditorTree)
{
    const RGBA rootColour(20, 30, 40, 255);
    TestRoot   root(16, 12, rootColour);
    OwnedImage picture(4, 4);
    fillImage(picture.toRef(), RGBA(200, 100, 0, 128));
    // The element sits at columns 5 to 8 and rows 4 to 7 of the 16 × 12 root.
    auto* bitmap = root.add(mallocNew<UIBitmap>(root.context(), &picture), Box(5, 4, 9, 8));
    EXPECT_FALSE(bitmap->onMouseClick(1, 1, mouseButtonLeft, false, MouseState{}))
        << "the picture element must report a press as not handled";

    HeadlessWindow* window = openUIHeadless(root);
    window->renderDirty();
    const RGBA blended = blendPixel(RGBA(200, 100, 0, 128), rootColour, 128);
    // The window shows opaque pixels, so only the colour channels of the blend are compared, with
    // alpha set to 255; (6, 5) lies inside the element.
    EXPECT_EQ(window->image().pixel(6, 5), RGBA(blended.r, blended.g, blended.b, 255))
        << "the window shows the picture blended over the root";
    // Column 4 lies just left of minX 5.
    EXPECT_EQ(window->image().pixel(4, 5), rootColour) << "left of the box only the root shows";
    root.closeUI();
}
