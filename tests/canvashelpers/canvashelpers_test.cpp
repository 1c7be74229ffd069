/*
 * Tests the thick-stroke helpers by drawing white on a black image and reading each pixel's red
 * channel as coverage. `Drawing` sets up a black image with a canvas that fills in white.
 * `coversExactly` compares every pixel against the rounded overlap of an expected rectangle, and
 * `columnCoverage` adds up one column to measure a band's thickness. Each case builds its own
 * `Drawing`, so no canvas state carries from one case to the next.
 */
#include "canvashelpers.h"
#include "graphics/pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr RGBA black{0, 0, 0, 255};
constexpr RGBA white{255, 255, 255, 255};

/// A black image with a canvas on it, filling in white.
struct Drawing
{
    OwnedImage image;
    Canvas     canvas;

    // The image is filled black before the canvas draws, so any red above 0 comes from a stroke;
    // with a white fill, red is 255 times the covered fraction of the pixel.
    Drawing(int w, int h) : image(w, h)
    {
        fillImage(image.toRef(), black);
        canvas.initialize(image.toRef());
        canvas.fillStyle(white);
    }

    // Adds red/255 down column x, so a fully covered horizontal band h pixels tall gives h; a band
    // from y 49 to 51 gives 2.
    double columnCoverage(int x) const
    {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            sum += image.pixel(x, y).r / 255.0;
        return sum;
    }
};

::testing::AssertionResult coversExactly(const OwnedImage& image, double x0, double y0, double x1, double y1)
{
    // Each pixel must equal the rectangle's overlap with it, scaled to 0..255 and rounded half up:
    // a half-covered pixel gives floor(127.5 + 0.5) = 128. The first pixel that differs ends the
    // check and is reported.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int want = static_cast<int>(std::floor(pixelOverlap(x, y, x0, y0, x1, y1) * 255.0 + 0.5));
            if (image.pixel(x, y).r != want)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                     << int(image.pixel(x, y).r) << ", expected " << want;
        }
    return ::testing::AssertionSuccess();
}

// One stroke to draw, a label for failures and the rectangle that the stroke must cover exactly.
struct StrokeCase
{
    const char*                   why;
    std::function<void(Canvas&)>  draw;
    double                        x0, y0, x1, y1; // the rectangle it must fill
};

} // namespace

TEST(ThickLines, StraightStrokesFillTheirRectangles)
{
    // Width 2 around y = 10 gives y 9 to 11. fillHorizontalLine(c, 3, 17.5, 6, 3) centres a
    // 3-thick bar on y = 6, giving y 4.5 to 7.5. Reversed ends and a negative width must give the
    // same rectangle. The last bar, 4 thick around y = 1, spans y -1 to 3, and its expected x
    // range is cut to the 24-pixel image.
    const StrokeCase cases[] = {
        {"fillLine (10,10)-(20,10) width 2", [](Canvas& c) { fillLine(c, {10, 10}, {20, 10}, 2); }, 10, 9, 20, 11},
        {"fillLine (10,10)-(10,20) width 2", [](Canvas& c) { fillLine(c, {10, 10}, {10, 20}, 2); }, 9, 10, 11, 20},
        {"fillLine drawn backwards", [](Canvas& c) { fillLine(c, {20, 10}, {10, 10}, 2); }, 10, 9, 20, 11},
        {"fillLine with a negative width", [](Canvas& c) { fillLine(c, {10, 10}, {20, 10}, -2); }, 10, 9, 20, 11},
        {"fillHorizontalLine", [](Canvas& c) { fillHorizontalLine(c, 3, 17.5f, 6, 3); }, 3, 4.5, 17.5, 7.5},
        {"fillHorizontalLine with x1 < x0", [](Canvas& c) { fillHorizontalLine(c, 17.5f, 3, 6, 3); }, 3, 4.5, 17.5,
         7.5},
        {"fillVerticalLine", [](Canvas& c) { fillVerticalLine(c, 8, 2, 21, 2); }, 7, 2, 9, 21},
        {"fillVerticalLine with y1 < y0", [](Canvas& c) { fillVerticalLine(c, 8, 21, 2, 2); }, 7, 2, 9, 21},
        {"a bar running past the image is cut at its edges",
         [](Canvas& c) { fillHorizontalLine(c, -50, 50, 1, 4); }, 0, -1, 24, 3},
    };
    // Each case gets a fresh 24 x 24 image, so one case's pixels cannot leak into the next case's
    // comparison.
    for (const StrokeCase& c : cases) {
        Drawing d(24, 24);
        c.draw(d.canvas);
        EXPECT_TRUE(coversExactly(d.image, c.x0, c.y0, c.x1, c.y1)) << c.why;
    }
}

TEST(ThickLines, FillLineBetweenPointsCloserThanATenThousandthDrawsNothingAndKeepsThePath)
{
    struct Case
    {
        const char* why;
        Vector      b;
        bool        pathKept;
    };
    const Case cases[] = {
        {"the same point", {5, 5}, true},
        {"0.00009 apart", {5.00009f, 5}, true},
        {"0.0001 apart draws (a rectangle of no visible area)", {5, 5.0001f}, false},
    };
    for (const Case& c : cases) {
        Drawing d(10, 10);
        // The triangle (0,0), (10,0), (10,10) contains the centre (8.5, 2.5) of pixel (8, 2),
        // because there y < x.
        d.canvas.beginPath(); // a caller's path under construction
        d.canvas.moveTo(0, 0);
        d.canvas.lineTo(10, 0);
        d.canvas.lineTo(10, 10);
        fillLine(d.canvas, {5, 5}, c.b, 2);
        // Pixel (8, 2) is far from the stroke at (5, 5), so it stays black unless something fills
        // the caller's path.
        EXPECT_EQ(d.image.pixel(8, 2), black) << c.why << ": no visible stroke";
        d.canvas.fill(); // fills whatever path the canvas now holds
        // If fillLine left the triangle path in place, fill() paints pixel (8, 2) white. At 0.0001
        // apart, the stroke's own path has replaced the triangle, so the pixel stays black.
        EXPECT_EQ(d.image.pixel(8, 2) == white, c.pathKept) << c.why;
    }
}

TEST(ThickLines, BezierBandAlongAStraightLineIsHalfAsThickInTheMiddle)
{
    // p0 = (0, 50), p1 = (50, 50), p2 = (100, 50), width 4: the outline curves run
    // from y = 52 and 48 at the ends through 51 and 49 at x = 50, so the band is
    // 4 - 8t + 8t² thick at t = x / 100.
    Drawing d(100, 100);
    fillBezier(d.canvas, {0, 50}, {50, 50}, {100, 50}, 4);
    auto thickness = [](double x) { const double t = x / 100; return 4 - 8 * t + 8 * t * t; };
    for (int x : {0, 10, 25, 49, 50, 75, 99}) {
        // Sampled at the column's centre: for x = 49, t = 0.495 and 4 - 3.96 + 1.9602 ≈ 2.0,
        // within 0.06 of the summed coverage.
        const double middle = thickness(x + 0.5);
        EXPECT_NEAR(d.columnCoverage(x), middle, 0.06) << "band thickness at column " << x;
    }
    // At x = 50 the band is about 2 thick from y 49 to 51, so pixels 49 and 50 are full and 48 and
    // 51 are almost empty.
    EXPECT_EQ(d.image.pixel(50, 49), white) << "the band spans y 49 to 51 at x = 50";
    EXPECT_EQ(d.image.pixel(50, 50), white);
    EXPECT_LE(d.image.pixel(50, 48).r, 1);
    EXPECT_LE(d.image.pixel(50, 51).r, 1);
    // At x = 0.5 the band is 3.96 thick, so the edge pixels 48 and 51 are each about 98% covered.
    EXPECT_GE(d.image.pixel(0, 48).r, 250) << "4 wide at the start";
    EXPECT_GE(d.image.pixel(0, 51).r, 240);
}

TEST(ThickLines, BezierWithDegenerateLegs)
{
    Drawing all(40, 40);
    // Every pixel must match an untouched black image exactly.
    fillBezier(all.canvas, {20, 20}, {20, 20}, {20, 20}, 6);
    OwnedImage blank(40, 40);
    fillImage(blank.toRef(), black);
    EXPECT_TRUE(sameImage(all.image.toRef(), blank.toRef())) << "three equal points: nothing visible";

    // p0 = p1: no width at p0, widening toward p2.
    Drawing first(40, 40);
    // p0 = p1 at x = 2, and p2 is 36 pixels away at x = 38.
    fillBezier(first.canvas, {2, 20}, {2, 20}, {38, 20}, 6);
    EXPECT_LT(first.columnCoverage(2), 1.0) << "hardly any width next to p0";
    // Column 37's centre is 35.5 of the 36 pixels from p0 toward p2, so the expected width is 6 ·
    // 35.5 / 36 ≈ 5.92.
    EXPECT_NEAR(first.columnCoverage(37), 6 * 35.5 / 36, 0.5) << "close to full width next to p2";
}

TEST(ThickLines, SquareFrames)
{
    Drawing same(30, 30);
    // Every pixel must stay black: the frame has no width.
    square(same.canvas, 15, 15, 10, 10);
    OwnedImage blank(30, 30);
    fillImage(blank.toRef(), black);
    EXPECT_TRUE(sameImage(same.image.toRef(), blank.toRef())) << "t = s: a frame of no width";

    // t = 0: four triangles from the sides to the centre cover the whole square;
    // only where they meet on the diagonals is the coverage left to the rasterizer.
    Drawing triangles(30, 30);
    square(triangles.canvas, 15, 15, 10, 10);
    Drawing zero(30, 30);
    square(zero.canvas, 15, 15, 10, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Offsets of the pixel centre from the square's centre; inside means within the
            // half-size 10 on both axes.
            const double dx = x + 0.5 - 15, dy = y + 0.5 - 15;
            const bool inside = std::fabs(dx) < 10 && std::fabs(dy) < 10;
            // Pixels within 1.5 of a diagonal are left unchecked, because that is where the
            // triangles meet.
            const bool onDiagonal = std::fabs(std::fabs(dx) - std::fabs(dy)) < 1.5;
            if (!inside) {
                EXPECT_EQ(zero.image.pixel(x, y), black) << "outside the square at (" << x << ", " << y << ")";
            } else if (!onDiagonal) {
                EXPECT_EQ(zero.image.pixel(x, y), white) << "inside a triangle at (" << x << ", " << y << ")";
            }
        }

    // A real frame: the hole between the squares stays empty.
    Drawing frame(30, 30);
    square(frame.canvas, 15, 15, 10, 5);
    // The centre pixel lies in the hole, while pixels whose centres are 7.5 from the centre along
    // an axis lie in the frame.
    EXPECT_EQ(frame.image.pixel(15, 15), black);
    EXPECT_EQ(frame.image.pixel(15, 7), white);
    EXPECT_EQ(frame.image.pixel(7, 15), white);
}

TEST(ThickLines, StrokesKeepTheCallersFillStyleAndTransform)
{
    Drawing d(30, 30);
    // The translation and colour are set after `Drawing` chose white, so the strokes must draw
    // with whatever the caller has set.
    d.canvas.translate(10, 5);
    d.canvas.fillStyle(RGBA(10, 200, 30, 255));
    fillLine(d.canvas, {0, 1}, {10, 1}, 2);
    fillVerticalLine(d.canvas, 0, 10, 20, 2);
    // The line from (0,1) to (10,1), 2 wide and moved by (10, 5), covers x 10 to 20 and y 5 to 7,
    // which includes pixel (15, 5).
    EXPECT_EQ(d.image.pixel(15, 5), RGBA(10, 200, 30, 255)) << "the second stroke's colour and place";
    // The vertical bar, 2 wide around x = 0 from y 10 to 20, lands on x 9 to 11 and y 15 to 25,
    // which includes pixel (10, 20).
    EXPECT_EQ(d.image.pixel(10, 20), RGBA(10, 200, 30, 255)) << "the vertical bar, moved by (10, 5)";
    // Pixel (5, 5) lies left of both moved strokes.
    EXPECT_EQ(d.image.pixel(5, 5), black);
}
