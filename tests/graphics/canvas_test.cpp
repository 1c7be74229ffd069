/*
 * Checks the canvas's path fill against exact or tightly bounded figures. These cover per-pixel
 * coverage of axis-aligned rectangles, winding-rule overlaps and holes, and implicit closing. They
 * also cover quadratic curves measured against their integral, clipping and per-rectangle drawing
 * that match a full draw, alpha-and-coverage blending, and linear gradients. Each test binds a
 * canvas to a background-filled image, then calls fillStyle, beginPath, path commands and fill in
 * that order before reading pixels back.
 */
#include "framework/graphics/canvas.h"
#include "pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr RGBA black{0, 0, 0, 255};
constexpr RGBA white{255, 255, 255, 255};

/// An image with a canvas bound to it, both ready for one test.
struct CanvasOnImage
{
    OwnedImage image;
    Canvas     canvas;

    // The background is filled before initialize binds the canvas; untouched pixels are later
    // compared against this colour.
    CanvasOnImage(int w, int h, RGBA background = black) : image(w, h)
    {
        fillImage(image.toRef(), background);
        canvas.initialize(image.toRef());
    }

    // Adds four corners and leaves the sub-path open; fill or the next moveTo closes it. The
    // corner order decides whether the rectangle adds to another sub-path's winding or cancels it.
    void rect(float x0, float y0, float x1, float y1, bool clockwise = true)
    {
        canvas.moveTo(x0, y0);
        if (clockwise) {
            canvas.lineTo(x1, y0);
            canvas.lineTo(x1, y1);
            canvas.lineTo(x0, y1);
        } else {
            canvas.lineTo(x0, y1);
            canvas.lineTo(x1, y1);
            canvas.lineTo(x1, y0);
        }
    }
};

// Rounds coverage to the nearest byte: 0.5 gives floor(128.0) = 128, and 0.25 gives floor(64.25) =
// 64.
int expectedByte(double coverage) { return static_cast<int>(std::floor(coverage * 255.0 + 0.5)); }

struct RectCase
{
    const char* why;
    float       x0, y0, x1, y1;
    bool        clockwise;
};

} // namespace

// The expectation is computed from the same fixedPoint edges, so truncation to 1/256 pixel is part
// of the exact answer, not a tolerance.
TEST(CanvasFill, AxisAlignedRectanglesGiveTheExactCoverageOfEveryPixel)
{
    const RectCase cases[] = {
        {"quarter-pixel edges", 3.25f, 2.5f, 12.75f, 9.125f, true},
        {"drawn counter-clockwise", 3.25f, 2.5f, 12.75f, 9.125f, false},
        {"inside a single pixel", 5.25f, 5.25f, 5.75f, 5.5f, true},
        {"thinner than a pixel across many", 1.5f, 7.375f, 18.5f, 7.625f, true},
        {"edges truncated to 1/256 pixel", 2.3f, 4.7f, 9.1f, 6.9f, true},
        {"reaching past every image edge", -3.5f, -2.25f, 24.5f, 21.75f, false},
    };
    for (const RectCase& c : cases) {
        CanvasOnImage t(20, 20);
        t.canvas.fillStyle(white);
        t.canvas.beginPath();
        t.rect(c.x0, c.y0, c.x1, c.y1, c.clockwise);
        t.canvas.fill();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int want = expectedByte(
                    pixelOverlap(x, y, fixedPoint(c.x0), fixedPoint(c.y0), fixedPoint(c.x1), fixedPoint(c.y1)));
                // White over black makes the red channel equal the coverage byte.
                ASSERT_EQ(t.image.pixel(x, y).r, want)
                    << c.why << ": pixel (" << x << ", " << y << ") has the wrong coverage";
            }
    }
}

TEST(CanvasFill, OverlappingSubPathsOfOneDirectionPaintTheOverlapOnce)
{
    // Half-transparent red: an overlap painted twice would come out darker red.
    CanvasOnImage t(20, 10);
    t.canvas.fillStyle(RGBA(255, 0, 0, 128));
    t.canvas.beginPath();
    // Both rectangles run the same way and overlap from x = 8 to 12, so the winding count there is
    // 2, which must still paint once.
    t.rect(2, 2, 12, 8);
    t.rect(8, 2, 18, 8);
    t.canvas.fill();
    EXPECT_EQ(t.image.pixel(10, 5), t.image.pixel(4, 5)) << "the overlap is painted like the rest";
    // Alpha 128 over black gives a red of 128.
    EXPECT_EQ(t.image.pixel(4, 5), RGBA(128, 0, 0, 255));
    // Column 19 lies right of the second rectangle, which ends at 18.
    EXPECT_EQ(t.image.pixel(19, 5), black);
}

TEST(CanvasFill, OppositeSubPathsCutHoles)
{
    struct Case
    {
        const char* why;
        bool        innerClockwise;
        RGBA        centre;
    };
    const Case cases[] = {
        {"an inner square drawn the other way is a hole", false, black},
        {"an inner square drawn the same way is filled", true, white},
    };
    for (const Case& c : cases) {
        CanvasOnImage t(20, 20);
        t.canvas.fillStyle(white);
        t.canvas.beginPath();
        t.rect(2, 2, 18, 18, true);
        // Under the winding rule, an opposite inner square brings the count back to 0, while the
        // same direction raises it to 2, which is still filled.
        t.rect(6, 6, 14, 14, c.innerClockwise);
        t.canvas.fill();
        EXPECT_EQ(t.image.pixel(10, 10), c.centre) << c.why;
        EXPECT_EQ(t.image.pixel(3, 10), white) << c.why << ": the ring around it";
    }

    // The same shape twice in opposite directions cancels exactly, even where
    // its edges are slanted.
    CanvasOnImage t(20, 20);
    t.canvas.fillStyle(white);
    t.canvas.beginPath();
    // The two triangles share their edges exactly with opposite signs, so the coverage must sum to
    // zero even on the slanted edges.
    t.canvas.moveTo(1.3f, 2.1f);
    t.canvas.lineTo(17.9f, 5.55f);
    t.canvas.lineTo(9.2f, 18.4f);
    t.canvas.moveTo(1.3f, 2.1f);
    t.canvas.lineTo(9.2f, 18.4f);
    t.canvas.lineTo(17.9f, 5.55f);
    t.canvas.fill();
    OwnedImage blank(20, 20);
    fillImage(blank.toRef(), black);
    EXPECT_TRUE(sameImage(t.image.toRef(), blank.toRef())) << "a triangle and its reverse leave nothing";
}

TEST(CanvasFill, MoveToClosesTheOpenSubPath)
{
    auto triangles = [](CanvasOnImage& t, bool closeByHand) {
        t.canvas.fillStyle(white);
        t.canvas.beginPath();
        t.canvas.moveTo(1, 1);
        t.canvas.lineTo(9, 2);
        t.canvas.lineTo(4, 9);
        if (closeByHand)
            t.canvas.lineTo(1, 1);
        t.canvas.moveTo(11, 1);
        t.canvas.lineTo(19, 3);
        t.canvas.lineTo(13, 9);
        if (closeByHand)
            t.canvas.lineTo(11, 1);
        t.canvas.fill();
    };
    CanvasOnImage open(20, 10), closed(20, 10);
    triangles(open, false);
    triangles(closed, true);
    EXPECT_TRUE(sameImage(open.image.toRef(), closed.image.toRef()));
    // Pixel (4, 4) lies inside the first triangle, which shows the shape was filled and not merely
    // left equal to a blank image.
    EXPECT_EQ(open.image.pixel(4, 4), white);
}

TEST(CanvasFill, QuadraticCurvesAreFilledCloseToTheTrueCurve)
{
    // The region between y = 50 and the parabola from (0, 50) over the control
    // point (50, -50) to (100, 50): y(x) = 50 - 2x + x²/50, apex (50, 0).
    CanvasOnImage t(100, 60);
    t.canvas.fillStyle(white);
    t.canvas.beginPath();
    t.canvas.moveTo(0, 50);
    t.canvas.quadraticCurveTo(50, -50, 100, 50);
    t.canvas.fill();

    // Since 50 − y(x) = 2x − x²/50, the antiderivative is x² − x³/150.
    auto heightIntegral = [](double x) { return x * x - x * x * x / 150.0; }; // ∫ (50 - y(x)) dx
    for (int x = 0; x < 100; ++x) {
        double covered = 0;
        for (int y = 0; y < 60; ++y)
            covered += t.image.pixel(x, y).r / 255.0;
        // For column 49, heightIntegral(50) − heightIntegral(49) = 1666.67 − 1616.67 = 50 pixels
        // of area, checked to within 0.05.
        const double exact = heightIntegral(x + 1.0) - heightIntegral(x);
        EXPECT_NEAR(covered, exact, 0.05) << "column " << x << " covers the wrong area under the curve";
    }
    EXPECT_EQ(t.image.pixel(50, 2), white) << "inside, just below the apex";
    EXPECT_EQ(t.image.pixel(50, 55), black) << "below the closing edge";
}

namespace {

// A slanted, curved shape that runs past every edge of a 40 × 30 image.
void drawOverhangingShape(Canvas& canvas)
{
    canvas.fillStyle(RGBA(200, 120, 40, 255));
    canvas.beginPath();
    canvas.moveTo(-15.3f, 4.2f);
    canvas.lineTo(22.7f, -9.9f);
    canvas.quadraticCurveTo(61.0f, 3.3f, 47.45f, 26.1f);
    canvas.lineTo(13.2f, 41.8f);
    canvas.lineTo(3.9f, 12.6f);
    canvas.fill();
}

} // namespace

TEST(CanvasFill, ClippingAtTheImageEdgeKeepsThePixelsInside)
{
    // The same shape in a larger image, moved by (17, 11): the 40 × 30 window of it
    // must equal the clipped draw exactly.
    CanvasOnImage clipped(40, 30);
    drawOverhangingShape(clipped.canvas);

    CanvasOnImage large(80, 60);
    // Translating by (17, 11) puts the shape's 40 × 30 window at Box(17, 11, 57, 41) of the larger
    // image.
    large.canvas.translate(17, 11);
    drawOverhangingShape(large.canvas);
    OwnedImage window;
    copyRegion(large.image.toRef(), Box(17, 11, 57, 41), window);

    EXPECT_TRUE(sameImage(clipped.image.toRef(), window.toRef()));
    // Pixel (0, 5) must be fully covered, showing the left-hand clip keeps whole pixels right at
    // the edge.
    EXPECT_EQ(clipped.image.pixel(0, 5).r, 200) << "covered up to the left edge";
}

TEST(CanvasFill, DrawingPerDirtyRectangleGivesThePixelsOfOneFullDraw)
{
    CanvasOnImage full(40, 30);
    drawOverhangingShape(full.canvas);

    OwnedImage pieces(40, 30);
    fillImage(pieces.toRef(), black);
    Canvas canvas;
    // The three boxes tile the 40 × 30 image: a strip 13 wide on the left, and the rest split at y
    // = 17.
    for (const Box& dirty : {Box(0, 0, 13, 30), Box(13, 0, 40, 17), Box(13, 17, 40, 30)}) {
        // Each canvas is cropped to its dirty box and translated by minus the box's origin, so
        // user coordinates still match the full image.
        canvas.initialize(pieces.toRef().cropImageRef(dirty));
        canvas.translate(float(-dirty.minX), float(-dirty.minY));
        drawOverhangingShape(canvas);
    }
    EXPECT_TRUE(sameImage(full.image.toRef(), pieces.toRef()));
}

TEST(CanvasFill, ColourAlphaAndCoverageBothWeighTheBlend)
{
    // The blue background makes the blend weight readable in both the red and the blue channel.
    CanvasOnImage t(4, 1, RGBA(0, 0, 255, 255));
    t.canvas.fillStyle(RGBA(255, 0, 0, 128));
    t.canvas.beginPath();
    t.rect(0, 0, 1.5f, 1);
    t.canvas.fill();
    // At weight 128, red is 255 × 128/255 = 128 and blue is 255 × 127/255 = 127.
    EXPECT_EQ(t.image.pixel(0, 0), RGBA(128, 0, 127, 255)) << "full coverage: weight 128 of 255";
    // Half coverage halves the weight to 64, giving red 64 and blue 191.
    EXPECT_EQ(t.image.pixel(1, 0), RGBA(64, 0, 191, 255)) << "half coverage: weight 64 of 255";
    EXPECT_EQ(t.image.pixel(2, 0), RGBA(0, 0, 255, 255));
}

TEST(CanvasFill, PathWithANotANumberPointPaintsNothing)
{
    CanvasOnImage t(10, 10);
    t.canvas.fillStyle(white);
    t.canvas.beginPath();
    t.canvas.moveTo(1, 1);
    t.canvas.lineTo(9, 1);
    t.canvas.lineTo(std::numeric_limits<float>::quiet_NaN(), 9);
    t.canvas.fill();
    // A NaN anywhere makes fill paint nothing. Pixel (5, 2) sits just under the valid edge from
    // (1, 1) to (9, 1).
    EXPECT_EQ(t.image.pixel(5, 2), black);

    // beginPath drops the NaN path, so the next fill works again.
    t.canvas.beginPath(); // a new path is drawable again
    t.rect(0, 0, 10, 10);
    t.canvas.fill();
    EXPECT_EQ(t.image.pixel(5, 2), white);
}

TEST(CanvasGradient, OneStopFillsWithItsColourEverywhere)
{
    // The stop's alpha of 141 makes both fills blend, so the comparison covers alpha as well as
    // colour.
    const RGBA blue{103, 122, 255, 141};
    struct Case
    {
        const char* why;
        float       x0, y0, x1, y1;
    };
    // An axis of no length and an axis far outside the shape must still give the single stop's
    // colour.
    const Case cases[] = {
        {"vertical axis", 10, 5, 10, 19},
        {"axis of no length", 10, 19, 10, 19},
        {"axis outside the shape", -50, -50, -40, -60},
    };
    for (const Case& c : cases) {
        CanvasOnImage gradientFill(20, 20), colourFill(20, 20);
        CanvasGradient* g = gradientFill.canvas.createLinearGradient(c.x0, c.y0, c.x1, c.y1);
        g->addColorStop(0, blue);
        gradientFill.canvas.fillStyle(g);
        colourFill.canvas.fillStyle(blue);
        for (CanvasOnImage* t : {&gradientFill, &colourFill}) {
            t->canvas.beginPath();
            t->canvas.moveTo(1.5f, 2);
            t->canvas.lineTo(18, 4.25f);
            t->canvas.lineTo(7, 19);
            t->canvas.fill();
        }
        EXPECT_TRUE(sameImage(gradientFill.image.toRef(), colourFill.image.toRef())) << c.why;
    }
}

TEST(CanvasGradient, TwoStopsInterpolateAlongTheAxisAndHoldBeyondIt)
{
    // Vertical gradient from y = 10 (red) to y = 30 (blue) over a 40-pixel-high fill;
    // pixel rows are sampled at their centres.
    CanvasOnImage t(4, 40);
    // Translating by −10 moves the user-space axis from y = 20–40 to image rows 10–30, and the
    // rectangle from 10–50 to 0–40.
    t.canvas.translate(0, -10); // the axis is in user coordinates and moves with the canvas
    CanvasGradient* g = t.canvas.createLinearGradient(2, 20, 2, 40);
    g->addColorStop(1, RGBA(0, 0, 255, 255)); // stops in any order
    g->addColorStop(0, RGBA(255, 0, 0, 255));
    t.canvas.fillStyle(g);
    t.canvas.beginPath();
    t.rect(0, 10, 4, 50);
    t.canvas.fill();

    for (int y = 0; y < 40; ++y) {
        // Rows are sampled at their centres: row 10 gives (10.5 − 10) / 20 = 0.025 along the axis.
        const double along = std::clamp((y + 0.5 - 10.0) / 20.0, 0.0, 1.0);
        const RGBA   got = t.image.pixel(1, y);
        EXPECT_NEAR(got.r, 255.0 * (1 - along), 1.5) << "row " << y;
        EXPECT_NEAR(got.b, 255.0 * along, 1.5) << "row " << y;
        EXPECT_EQ(got.a, 255);
    }
    EXPECT_EQ(t.image.pixel(0, 0), RGBA(255, 0, 0, 255)) << "before the axis: the first colour";
    EXPECT_EQ(t.image.pixel(0, 39), RGBA(0, 0, 255, 255)) << "after the axis: the last colour";
}

TEST(CanvasGradient, InitializeHandsTheSameGradientsOutAgain)
{
    OwnedImage image(4, 4);
    Canvas     canvas;
    canvas.initialize(image.toRef());
    // Two gradients created before initialize must be distinct objects.
    CanvasGradient* first = canvas.createLinearGradient(0, 0, 1, 1);
    CanvasGradient* second = canvas.createLinearGradient(0, 0, 1, 1);
    EXPECT_NE(first, second);
    canvas.initialize(image.toRef());
    // After initialize, the first gradient handed out is the same object as before, even with a
    // new axis.
    EXPECT_EQ(canvas.createLinearGradient(0, 0, 2, 2), first) << "gradients are reused after initialize";

    // A reused gradient starts without stops: filled with it, nothing is painted.
    fillImage(image.toRef(), black);
    // The reused gradient starts with no stops, so filling with it paints nothing and pixel (3,
    // 1), inside the triangle, stays black.
    canvas.fillStyle(first);
    canvas.beginPath();
    canvas.moveTo(0, 0);
    canvas.lineTo(4, 0);
    canvas.lineTo(4, 4);
    canvas.fill();
    EXPECT_EQ(image.pixel(3, 1), black);
}
