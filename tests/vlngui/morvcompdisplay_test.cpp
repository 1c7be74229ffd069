// The older transfer display and its two pixel functions.
#include "widgettest.h"

#include "blend/pictureblend.h"
#include "client/params.h"
#include "vlngui/draw.h"
#include "vlngui/morvcompdisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace widgettest;

namespace {

// The colour every raw layer starts with, and the colour of '.' and of the under-pixel of 'F' in
// expectedPicture.
constexpr RGBA background{20, 20, 30, 255};
constexpr RGBA lineColour{255, 255, 255, 255};

/// The expected picture from rows of characters: '.' untouched, 'L' the line
/// colour, 'F' the background under the fill, 'G' the line colour under the fill.
std::unique_ptr<OwnedImage> expectedPicture(const std::vector<std::string>& rows, RGBA fill)
{
    // Width comes from the first row and height from the row count, so rows must not be empty and
    // each row must be as long as the first.
    auto picture = std::make_unique<OwnedImage>(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) {
            const char c = rows[y][x];
            // Any character other than 'L', 'F' or 'G' gives the background; the fill's own alpha
            // weights each blend, the same way the drawing code is expected to apply it.
            picture->pixel(x, y) = c == 'L'   ? lineColour
                                   : c == 'F' ? blendPixel(background, fill, fill.a)
                                   : c == 'G' ? blendPixel(lineColour, fill, fill.a)
                                              : background;
        }
    return picture;
}

} // namespace

// ---- fillUnderLine -------------------------------------------------------------------

TEST(FillUnderLine, DrawsTheLineAndFillsUnderItUpToTheLimit)
{
    struct Case
    {
        int                      x1, y1, x2, y2, limitX;
        RGBA                     fill;
        std::vector<std::string> rows;
        const char*              why;
    };
    const RGBA half(66, 134, 244, 150);
    // With the line from (0, 9) to (4, 5), column x lies on row 9 − x for x = 0 to 3: row 9, 8, 7,
    // 6; the limit decides how many of those columns are filled from that row down to row 9.
    const Case cases[] = {
        {0, 9, 4, 5, 0, half, {".....", "...L.", "..L..", ".L...", "L...."},
         "limit at x1: the line only, (0, 9) to (3, 6); the end point (4, 5) is not drawn"},
        {0, 9, 4, 5, 2, half, {".....", "...L.", "..L..", ".G...", "GF..."},
         "limit 2: columns 0 and 1 are filled from the line's own pixel down"},
        {0, 9, 4, 5, 10, half, {".....", "...G.", "..GF.", ".GFF.", "GFFF."},
         "a limit beyond x2 fills the columns x1 to x2 - 1"},
        {0, 9, 4, 5, -1, half, {".....", "...L.", "..L..", ".L...", "L...."}, "a limit left of x1 fills nothing"},
        {4, 5, 0, 9, 10, half, {".....", ".....", ".....", ".....", "....."}, "x2 <= x1 draws nothing"},
        {0, 9, 4, 5, 10, RGBA(66, 134, 244, 255), {".....", "...L.", "..L..", ".L...", "L...."},
         "fill alpha 255 leaves the pixels under the line unchanged"},
    };
    for (const Case& c : cases) {
        // Five columns by ten rows; every case draws only into rows 5 to 9.
        auto image = rawLayer(5, 10, background);
        fillUnderLine(image->toRef(), c.x1, c.y1, c.x2, c.y2, lineColour, c.fill, c.limitX);
        // The top five rows are never touched, so each case lists only the bottom five and these
        // untouched rows are put in front of them.
        std::vector<std::string> rows(5, ".....");
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        EXPECT_TRUE(sameImage(image->toRef(), expectedPicture(rows, c.fill)->toRef())) << c.why;
    }
}

TEST(FillUnderLine, FillAlphaZeroReplacesEveryCoveredPixelByTheFillColour)
{
    const RGBA fill(66, 134, 244, 0);
    auto       image = rawLayer(5, 10, background);
    // Limit 10 lies beyond x2, so columns 0 to 3 are filled from their line rows 9, 8, 7 and 6
    // down.
    fillUnderLine(image->toRef(), 0, 9, 4, 5, lineColour, fill, 10);
    // (0, 9) and (3, 6) are line pixels and (1, 9) and (3, 9) lie under the line; with alpha 0 all
    // four end exactly as the fill colour.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 9}, {3, 6}, {3, 9}, {1, 9}})
        EXPECT_EQ(image->pixel(x, y), fill) << "pixel (" << x << ", " << y << ") is covered by the fill";
    // (3, 5) is above column 3's line row 6, so it keeps the background.
    EXPECT_EQ(image->pixel(3, 5), background) << "above the line nothing changes";
}

TEST(FillUnderLine, SkipsPixelsOutsideTheImageAndColumnsWhoseLineRowIsOutside)
{
    const RGBA half(66, 134, 244, 150);
    struct Case
    {
        int                      x1, y1, x2, y2;
        std::vector<std::string> rows;
        const char*              why;
    };
    // First case: slope 1 from (0, −3), so column x lies on row x − 3; column 3 gets row 0 and
    // column 4 row 1, and columns 0 to 2 have negative rows and are skipped together with their
    // fill. Second case: column x lies on row 3 − x, so column 4 gets row −1 and is skipped as
    // well.
    const Case cases[] = {
        {0, -3, 5, 2, {"...G.", "...FG", "...FF", "...FF"},
         "columns 0 to 2 have their line row above the image: not filled at all"},
        {-2, 5, 6, -3, {"...G.", "..GF.", ".GFF.", "GFFF."}, "line rows above and columns left of the image are skipped"},
        {-3, 1, 9, 1, {".....", "GGGGG", "FFFFF", "FFFFF"}, "a line wider than the image is cut at both sides"},
    };
    for (const Case& c : cases) {
        auto image = rawLayer(5, 4, background);
        // Limit 100 lies beyond every x2, so only the image's edges and the line's own extent
        // bound the fill.
        fillUnderLine(image->toRef(), c.x1, c.y1, c.x2, c.y2, lineColour, half, 100);
        EXPECT_TRUE(sameImage(image->toRef(), expectedPicture(c.rows, half)->toRef())) << c.why;
    }
}

TEST(FillUnderLine, ExtremeCoordinatesKeepTheExactRowsAndTouchOnlyTheImage)
{
    // From (INT_MIN, INT_MIN) to (INT_MAX, INT_MAX): the row of column x is
    // ((x + 2^31) (2^32 - 1)) / (2^32 - 1) - 2^31 = x.
    auto image = rawLayer(4, 4, background);
    // The limit is one more than INT32_MIN, so only column INT32_MIN, outside the image, could be
    // filled, and a fill alpha of 255 leaves pixels as they were anyway; only the diagonal x == y
    // can show. The product in the existing comment goes far beyond 32 bits, so exact rows require
    // wider arithmetic.
    fillUnderLine(image->toRef(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, lineColour, RGBA(0, 0, 0, 255), -2147483647);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image->pixel(x, y), x == y ? lineColour : background) << "pixel (" << x << ", " << y << ")";
}

// ---- quadCurve -------------------------------------------------------------------

TEST(QuadCurve, SamplesOncePerColumnRoundingHalvesAwayFromZero)
{
    auto image = rawLayer(101, 101, background);
    const RGBA knee(50, 255, 105, 255);
    // Limit 0 lies left of x0 = 25, so nothing is filled and only the samples show.
    quadCurve(image->toRef(), 25, 75, 50, 50, 75, 43, knee, RGBA(66, 134, 244, 150), 0);
    // The expected rows match the quadratic curve through the three points with x = 25 + 50t: at
    // column 50, t = 0.5 and y = 0.25 × 75 + 0.5 × 50 + 0.25 × 43 = 54.5, expected as 55; at
    // column 30, t = 0.1 and y = 70.18, expected as 70.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{25, 75}, {26, 74}, {27, 73}, {50, 55}, {30, 70}})
        EXPECT_EQ(image->pixel(x, y), knee) << "the curve must pass (" << x << ", " << y << ")";
    EXPECT_EQ(image->pixel(75, 43), background) << "the end point is not sampled";
    int samples = 0;
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 101; ++x)
            samples += image->pixel(x, y) == knee;
    // The columns run from 25 to 74, one sample each, so at most 50 pixels can carry the knee
    // colour; the samples are not joined by line segments.
    EXPECT_LE(samples, 50) << "50 samples, one per column of the extent, not joined";
    EXPECT_EQ(image->pixel(30, 71), background) << "a limit left of x0 fills nothing";
}

TEST(QuadCurve, FillsTheColumnOfEachSampleOfTheLimitFromTheSampleDown)
{
    auto       image = rawLayer(101, 101, background);
    const RGBA knee(50, 255, 105, 255), fill(66, 134, 244, 150);
    // Limit 50 fills the columns of samples 25 to 49, each from its sample row down to row 100.
    quadCurve(image->toRef(), 25, 75, 50, 50, 75, 43, knee, fill, 50);
    EXPECT_EQ(image->pixel(30, 69), background) << "above the sample nothing changes";
    // The sample's own pixel takes the blend too, as fillUnderLine does with a line pixel.
    EXPECT_EQ(image->pixel(30, 70), blendPixel(knee, fill, 150)) << "the sample itself is filled too";
    EXPECT_EQ(image->pixel(30, 100), blendPixel(background, fill, 150)) << "down to the last row";
    EXPECT_EQ(image->pixel(49, 100), blendPixel(background, fill, 150)) << "the last column of the limit";
    EXPECT_EQ(image->pixel(50, 55), knee) << "the sample at the limit is not filled";
    EXPECT_EQ(image->pixel(50, 100), background) << "nor its column";
}

TEST(QuadCurve, DrawsNothingWithoutExtentAndSkipsSamplesOutsideTheImage)
{
    const RGBA knee(50, 255, 105, 255), fill(66, 134, 244, 150);
    auto       image = rawLayer(10, 10, background);
    // x2 == x0 and x2 < x0: neither call may draw.
    quadCurve(image->toRef(), 5, 5, 7, 0, 5, 9, knee, fill, 10);
    quadCurve(image->toRef(), 6, 5, 7, 0, 2, 9, knee, fill, 10);
    // The box with its minimum beyond its maximum is the result when no pixel differs from the
    // background.
    EXPECT_EQ(inkBox(*image, background), Box(10, 10, 0, 0)) << "x2 <= x0 draws nothing";

    // At column 5, t = 0.5 and y = 0.25 × 5 + 0.5 × (−20) + 0.25 × 5 = −7.5, above the image, so
    // that whole column, fill included, stays untouched, while column 0's sample at row 5 is drawn
    // and filled.
    quadCurve(image->toRef(), 0, 5, 5, -20, 10, 5, knee, fill, 10);
    EXPECT_EQ(image->pixel(0, 5), blendPixel(knee, fill, 150)) << "the first sample is inside and filled";
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(image->pixel(5, y), background) << "column 5's sample lies above the image: row " << y;
}

// ---- MorvCompDisplay ------------------------------------------------------------------

namespace {

// Taken from the widget itself, so the probes follow whatever colours it uses.
constexpr RGBA kneeColour = MorvCompDisplay::kneeColour;
constexpr RGBA fillColour = MorvCompDisplay::fillColour;
// Put away from the origin, so render also checks that the display draws at its own position and
// nowhere else.
constexpr Box  displayBox(3, 2, 104, 103); // 101 × 101 inside a 110 × 106 raw layer

class MorvCompDisplayTest : public ::testing::Test
{
protected:
    // Every test draws the display at the same place.
    MorvCompDisplayTest() { display.setPosition(displayBox); }

    /// The display drawn whole; pixels in element coordinates.
    std::unique_ptr<OwnedImage> render()
    {
        // The layer is larger than the display, so a stray pixel outside it would show up in the
        // tests that compare whole layers.
        auto raw = rawLayer(110, 106, background);
        drawWhole(display, *raw);
        auto local = std::make_unique<OwnedImage>();
        // Copies only the display's area, so probe coordinates are element coordinates from (0, 0)
        // to (100, 100).
        copyRegion(raw->toRef(), displayBox, *local);
        return local;
    }

    UIContext            context;
    LinearFloatParameter threshold{0, "Threshold", "dB", -48.0f, 0.0f, -6.0f};
    LinearFloatParameter knee{1, "Knee", "dB", 0.0f, 12.0f, 6.0f}; // normalised 0.5
    // The range starts at 0 here so that RatioZeroStillDrawsTheLineBelowTheKnee can reach a ratio
    // of 0.
    LinearFloatParameter ratio{2, "Ratio", "", 0.0f, 20.0f, 4.0f};
    // Declared after the three parameters, so it is built after them and destroyed before them.
    MorvCompDisplay      display{&context, &threshold, &knee, &ratio};
};

// The three filled kinds are their unfilled colour blended with fillColour at fillColour's alpha.
enum class Kind { untouched, line, knee, lineFilled, kneeFilled, filled };

RGBA colourOf(Kind k)
{
    switch (k) {
    case Kind::untouched: return background;
    case Kind::line: return lineColour;
    case Kind::knee: return kneeColour;
    case Kind::lineFilled: return blendPixel(lineColour, fillColour, fillColour.a);
    case Kind::kneeFilled: return blendPixel(kneeColour, fillColour, fillColour.a);
    case Kind::filled: return blendPixel(background, fillColour, fillColour.a);
    }
    // Reached only by a value outside the enumerators.
    return background;
}

} // namespace

TEST_F(MorvCompDisplayTest, WorkedExampleOf101By101)
{
    // Threshold -6 dB, ratio 4, knee 0.5, input 0.5: tx = ty = 50, halfK = 25,
    // inX = 50, e = 63, m = 56. Pieces: the line (0, 100) to (25, 75) filled over
    // columns 0 to 24; the knee from (25, 75) through (50, 50) to (75, 43), filled
    // over the columns of samples 0 to 24; the line (75, 43) to (100, 35), unfilled.
    display.setInput(0.5f);
    auto image = render();
    struct Probe
    {
        int         x, y;
        Kind        kind;
        const char* why;
    };
    // Probes lie on the curve, on each line, just above and below them and on both sides of the
    // input column 50.
    const Probe probes[] = {
        {0, 100, Kind::lineFilled, "the first line starts in the bottom-left corner"},
        {0, 99, Kind::untouched, "above the line nothing is drawn"},
        {10, 90, Kind::lineFilled, "column 10 of the first line"},
        {10, 95, Kind::filled, "under the first line"},
        {24, 76, Kind::lineFilled, "the first line's last column"},
        {25, 75, Kind::kneeFilled, "the knee's first sample"},
        {26, 74, Kind::kneeFilled, "the knee's second sample"},
        {27, 73, Kind::kneeFilled, "the knee's third sample"},
        {30, 70, Kind::kneeFilled, "the knee sample of column 30"},
        {30, 71, Kind::filled, "under the knee"},
        {30, 69, Kind::untouched, "above the knee"},
        {49, 100, Kind::filled, "the last filled column"},
        {50, 55, Kind::knee, "sample 25 lies at the input level and is not filled"},
        {50, 80, Kind::untouched, "column 50 is beyond the input"},
        {60, 90, Kind::untouched, "right of the input nothing is filled"},
        {75, 43, Kind::line, "the last line starts at (75, 43)"},
        {99, 36, Kind::line, "its last column: 43 + (24 × -8) / 25 = 36"},
        {100, 35, Kind::untouched, "its end point is not drawn"},
        {80, 60, Kind::untouched, "under the last line nothing is filled"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(image->pixel(p.x, p.y), colourOf(p.kind)) << p.why << " (" << p.x << ", " << p.y << ")";
}

TEST_F(MorvCompDisplayTest, InputSetsHowFarTheFillReaches)
{
    struct Case
    {
        float       input;
        int         lastFilledColumn; // -1: none
        const char* why;
    };
    // Column W − 2 is 99 for W = 101; the last column, 100, is never filled.
    const Case cases[] = {
        {0.0f, -1, "input 0 fills nothing"},
        {0.5f, 49, "input 0.5 fills the columns left of 50"},
        {1.0f, 99, "input 1 fills every piece up to column W - 2"},
        {std::nanf(""), -1, "an input that is not a number fills nothing"},
    };
    for (const Case& c : cases) {
        display.setInput(c.input);
        auto image = render();
        int  last = -1;
        // Only the bottom row, 100, is scanned: every filled column reaches it, either as plain
        // fill or, at column 0, as the filled start of the first line.
        for (int x = 0; x < 101; ++x)
            if (image->pixel(x, 100) == colourOf(Kind::filled) || image->pixel(x, 100) == colourOf(Kind::lineFilled))
                last = x;
        EXPECT_EQ(last, c.lastFilledColumn) << c.why;
    }
}

TEST_F(MorvCompDisplayTest, KneeZeroDrawsNoCurveAndTheLastLineStartsAtTheThresholdColumn)
{
    // Normalised 0 is 0 dB for a knee ranging from 0 to 12 dB, so no curve is drawn.
    knee.setFromHost(0.0);
    auto image = render();
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 101; ++x)
            ASSERT_NE(image->pixel(x, y), kneeColour) << "no knee colour without a knee, pixel (" << x << ", " << y << ")";
    // With the default threshold of −6 dB the threshold point is (50, 50), so the first line runs
    // from (0, 100) and ends at column 49, row 51.
    EXPECT_EQ(image->pixel(49, 51), lineColour) << "the first line ends before the threshold point (50, 50)";
    EXPECT_EQ(image->pixel(50, 50), background) << "the threshold point itself is not drawn";
    EXPECT_EQ(image->pixel(50, 49), lineColour) << "the last line starts at (tx, H - 2 - tx)";
}

TEST_F(MorvCompDisplayTest, LastLineIsLeftOutWhenTheThresholdPointIsTooFarRight)
{
    struct Case
    {
        float       linear; // threshold as an amplitude
        bool        lastLine;
        const char* why;
    };
    const Case cases[] = {
        {0.98f, true, "tx = 98 < W - 2: the last line covers columns 98 and 99"},
        {0.99f, false, "tx = 99 = W - 2: no last line"},
    };
    knee.setFromHost(0.0);
    for (const Case& c : cases) {
        // The amplitude is turned into dB and then into a normalised value; the cases imply tx =
        // amplitude × 100, so 0.98 gives 98 and 0.99 gives 99.
        threshold.setFromHost(threshold.toNormalized(20.0 * std::log10(static_cast<double>(c.linear))));
        auto image = render();
        bool white = false;
        // Column 99 is the only column the last line can still draw in when tx is 98.
        for (int y = 0; y < 101; ++y)
            white = white || image->pixel(99, y) == lineColour;
        EXPECT_EQ(white, c.lastLine) << c.why;
    }
}

TEST_F(MorvCompDisplayTest, RatioZeroStillDrawsTheLineBelowTheKnee)
{
    // The reference is drawn with ratio 4 and the same input, so only the ratio differs between
    // the two pictures.
    display.setInput(0.5f);
    auto reference = render();
    ratio.setFromHost(0.0);
    ASSERT_EQ(ratio.value(), 0.0);
    auto image = render();
    // Columns 0 to 24 hold the first line, which lies below the knee's start at column 25.
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 25; ++x)
            ASSERT_EQ(image->pixel(x, y), reference->pixel(x, y))
                << "an infinite slope above the knee must not change the line below it, pixel (" << x << ", " << y << ")";
    knee.setFromHost(0.0);
    // The picture is not inspected; the draw must simply complete with a ratio of 0 and no knee.
    render(); // 0 × infinity: the pieces above the threshold have no end row and are left out
}

TEST_F(MorvCompDisplayTest, TwoDirtyRectanglesGiveThePixelsOfOneFullDraw)
{
    display.setInput(0.7f);
    auto whole = rawLayer(110, 106, background);
    drawWhole(display, *whole);
    // The first two splits cover the whole display, by rows and by columns; the third leaves rows
    // 80 to 100 undrawn.
    const Box splits[][2] = {
        {Box(0, 0, 101, 60), Box(0, 60, 101, 101)},
        {Box(0, 0, 40, 101), Box(40, 0, 101, 101)},
        {Box(0, 0, 30, 80), Box(30, 0, 101, 80)}, // the rows from 80 down stay undrawn
    };
    for (const auto& split : splits) {
        auto pieces = rawLayer(110, 106, background);
        // Both rectangles are drawn in one call, so the result must match one full draw where they
        // cover and stay background elsewhere.
        drawInto(display, *pieces, {split[0], split[1]});
        for (int y = 0; y < 106; ++y)
            for (int x = 0; x < 110; ++x) {
                // Layer coordinates are turned into element coordinates to test them against the
                // rectangles, which are given in element coordinates.
                const int  lx = x - displayBox.minX, ly = y - displayBox.minY;
                const bool dirty = split[0].contains(lx, ly) || split[1].contains(lx, ly);
                ASSERT_EQ(pieces->pixel(x, y), dirty ? whole->pixel(x, y) : background)
                    << "pixel (" << x << ", " << y << ") " << (dirty ? "as in one full draw" : "outside the dirty rectangles");
            }
    }
}

TEST_F(MorvCompDisplayTest, InputAndParameterChangesAskForARedraw)
{
    // Clears what the fixture's construction marked, so the checks see only the calls below.
    takeDirty(context);
    display.setInput(0.25f);
    EXPECT_TRUE(takeDirty(context)) << "setInput must redraw";
    EXPECT_EQ(display.input(), 0.25f);
    for (LinearFloatParameter* p : {&threshold, &knee, &ratio}) {
        // 0.3 differs from each parameter's default, so each call is a real change.
        p->setFromHost(0.3);
        EXPECT_TRUE(takeDirty(context)) << "a change of " << p->name() << " must redraw";
    }
}
