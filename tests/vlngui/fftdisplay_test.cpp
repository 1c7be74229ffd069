// The bar level displays: FFTDisplay's eight bars and its parameter binding,
// SingleDisplay's shaded bar, darker section, marker and picture.
#include "widgettest.h"

#include "blend/pictureblend.h"
#include "client/params.h"
#include "taliso/util/scale.h"
#include "vlngui/fftdisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace widgettest;

namespace {

// These tests draw FFTDisplay and SingleDisplay into raw layers over an opaque `under` colour.
// FFTDisplay must show eight bars, each width/8 columns wide, whose top row is the height less the
// truncated product of value and height. Values are clamped, NaN shows empty, and a bound
// parameter's plain value replaces bar 0 at each redraw. SingleDisplay is tried through a 20 × 70
// fixture with a transparent picture and a marker parameter. Its level comes from a log scale, the
// bar is shaded by distance from the middle column with a darker reduction section, and the
// picture blends over everything. Neither display draws before initialize.
constexpr RGBA barColour{40, 224, 59, 255};
// FFTDisplay writes this transparent colour, not what lay beneath, over the rows above each bar.
constexpr RGBA clear{0, 0, 0, 0};
constexpr RGBA under{7, 8, 9, 255};

/// The top row of each bar's coloured part, read from the picture: the first
/// row of the bar's first column that shows the bar colour (height when none).
std::array<int, 8> barTops(const OwnedImage& raw, int width, int height)
{
    std::array<int, 8> tops{};
    for (int i = 0; i < 8; ++i) {
        // The first column of bar i: with width 16, bar 3 starts at column 6; with width 80, bars
        // are 10 columns wide.
        const int x = i * width / 8;
        int       y = 0;
        // The scan stops at the first bar-coloured pixel, so an empty bar reports the full height.
        while (y < height && !(raw.pixel(x, y) == barColour))
            ++y;
        tops[i] = y;
    }
    return tops;
}

} // namespace

// ---- FFTDisplay ------------------------------------------------------------------------

TEST(FFTDisplay, DrawsEightBarsFromItsInitialValues)
{
    UIContext  context;
    FFTDisplay display(&context);
    display.setPosition(Box(0, 0, 80, 100));
    display.initialize(80, 100, barColour);
    auto raw = rawLayer(80, 100, under);
    drawWhole(display, *raw);

    // values 0.1, 0.3, 0.4, 0.2, 0.5, 0.9, 0.8, 1.0 of a height of 100
    const int tops[8] = {90, 70, 60, 80, 50, 10, 20, 0};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 80; ++x) {
            const int bar = x / 10; // bars are 10 columns wide
            ASSERT_EQ(raw->pixel(x, y), y >= tops[bar] ? barColour : clear)
                << "pixel (" << x << ", " << y << ") of bar " << bar << ", whose top is row " << tops[bar];
        }
}

TEST(FFTDisplay, BarTopIsTheHeightLessTheTruncatedProduct)
{
    struct Case
    {
        float       value;
        int         top;
        const char* why;
    };
    // top = 10 − trunc(10 × value) with the value held to 0..1: 0.09 gives trunc(0.9) = 0, so top
    // 10; NaN acts as 0 and infinity as 1.
    const Case cases[] = {
        {0.55f, 5, "10 - trunc(5.5) = 5: rows 5 to 9 are bar"},
        {1.0f, 0, "1 fills the column"},
        {2.5f, 0, "above 1 fills the column"},
        {0.0f, 10, "0 leaves the column empty"},
        {-0.5f, 10, "below 0 leaves it empty"},
        {0.09f, 10, "less than a row rounds down to nothing"},
        {std::numeric_limits<float>::quiet_NaN(), 10, "not a number shows an empty bar"},
        {std::numeric_limits<float>::infinity(), 0, "infinity fills the column"},
    };
    for (const Case& c : cases) {
        UIContext  context;
        FFTDisplay display(&context);
        // A 16-wide box makes bar 3 start at column 6, where barTops looks.
        display.setPosition(Box(0, 0, 16, 10));
        display.initialize(16, 10, barColour);
        display.setValue(3, c.value);
        auto raw = rawLayer(16, 10, under);
        drawWhole(display, *raw);
        EXPECT_EQ(barTops(*raw, 16, 10)[3], c.top) << c.why;
    }
}

TEST(FFTDisplay, SetValuesCopiesEightAndSetValueIgnoresIndicesOutsideTheBars)
{
    UIContext  context;
    FFTDisplay display(&context);
    display.setPosition(Box(0, 0, 8, 10));
    display.initialize(8, 10, barColour);
    // Nine values are offered; only the first eight are checked against the bars.
    const float values[9] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    takeDirty(context);
    display.setValues(values);
    EXPECT_TRUE(takeDirty(context)) << "setValues must ask for a redraw";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(display.value(i), values[i]) << "bar " << i;
    display.setValue(8, 1.0f);
    display.setValue(-1, 1.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(display.value(i), values[i]) << "an index outside 0..7 must change no bar (bar " << i << ")";
    display.setValue(7, 0.25f);
    EXPECT_TRUE(takeDirty(context)) << "setValue must ask for a redraw";
    EXPECT_EQ(display.value(7), 0.25f);
}

TEST(FFTDisplay, BoundToAParameterTheFirstBarShowsItsValueInItsOwnUnit)
{
    UIContext            context;
    LinearFloatParameter threshold(0, "Threshold", "dB", -48.0f, 0.0f, -6.0f);
    // Level spans 0..2, so its value 0.5 fills 50 of 100 rows, top 50, while normalised 0.25 would
    // give 75.
    LinearFloatParameter level(1, "Level", "", 0.0f, 2.0f, 0.5f); // normalised 0.25, value 0.5
    struct Case
    {
        LinearFloatParameter* parameter;
        int                   top;
        const char*           why;
    };
    const Case cases[] = {
        {&threshold, 100, "a Threshold of -6 dB is below 0: bar 0 is empty"},
        {&level, 50, "the value 0.5, not the normalised 0.25, sets the bar"},
    };
    for (const Case& c : cases) {
        FFTDisplay display(&context, c.parameter);
        display.setPosition(Box(0, 0, 80, 100));
        display.initialize(80, 100, barColour);
        // This value is overwritten at draw time by the parameter's value, so the check below sees
        // the parameter, not 1.0.
        display.setValue(0, 1.0f);
        auto raw = rawLayer(80, 100, under);
        drawWhole(display, *raw);
        EXPECT_EQ(barTops(*raw, 80, 100)[0], c.top) << c.why << "; a value given to bar 0 is replaced at the redraw";
        EXPECT_EQ(display.value(0), static_cast<float>(c.parameter->value()));
        // Bar 1's starting value 0.3 gives top 100 − 30 = 70.
        EXPECT_EQ(barTops(*raw, 80, 100)[1], 70) << "the other bars keep their own values";

        takeDirty(context);
        // Normalised 1 makes Level 2.0, clamped to a full bar with top 0, and Threshold 0 dB,
        // which leaves bar 0 empty with top 100.
        c.parameter->setFromHost(1.0);
        EXPECT_TRUE(takeDirty(context)) << "a parameter change must redraw the display";
        drawWhole(display, *raw);
        EXPECT_EQ(barTops(*raw, 80, 100)[0], c.parameter == &level ? 0 : 100) << "the bar follows the new value";
    }
}

TEST(FFTDisplay, UnboundUpdateChangesNoValue)
{
    UIContext  context;
    FFTDisplay display(&context);
    display.update();
    EXPECT_EQ(display.value(0), 0.1f) << "without a parameter bar 0 keeps its own value";
}

TEST(FFTDisplay, DrawsNothingBeforeInitialize)
{
    UIContext  context;
    FFTDisplay display(&context);
    display.setPosition(Box(0, 0, 20, 20));
    auto raw = rawLayer(20, 20, under);
    drawWhole(display, *raw);
    // inkBox gives this inverted box, min at the size and max at 0, when no pixel differs from
    // `under`.
    EXPECT_EQ(inkBox(*raw, under), Box(20, 20, 0, 0)) << "the area is 0 x 0 until initialize";
}

TEST(FFTDisplay, WritesOnlyInsideItsBoxAndItsDirtyRectangles)
{
    UIContext  context;
    FFTDisplay display(&context);
    display.setPosition(Box(4, 3, 20, 13));  // 16 × 10 inside a 24 × 16 layer
    // The requested area, 40 × 30, exceeds the 16 × 10 box, which must bound what is written.
    display.initialize(40, 30, barColour);   // larger than the box: clipped to it
    auto whole = rawLayer(24, 16, under);
    drawWhole(display, *whole);
    EXPECT_EQ(inkBox(*whole, under), Box(4, 3, 20, 13)) << "an area larger than the box is clipped to the box";

    auto pieces = rawLayer(24, 16, under);
    // Dirty rectangles are in the display's own coordinates: local (0, 0, 16, 4) is layer (4, 3,
    // 20, 7).
    drawInto(display, *pieces, {Box(0, 0, 16, 4)});
    EXPECT_EQ(inkBox(*pieces, under), Box(4, 3, 20, 7)) << "a partial redraw writes inside its dirty rectangle only";
    // These two rectangles cover local rows 4..9, split at column 5, completing the box.
    drawInto(display, *pieces, {Box(0, 4, 5, 10), Box(5, 4, 16, 10)});
    EXPECT_TRUE(sameImage(pieces->toRef(), whole->toRef())) << "the pieces must join into one full draw";
}

// ---- SingleDisplay ---------------------------------------------------------------------

namespace {

/// A display of 20 × 70 whose picture is transparent except where a test paints it.
class SingleDisplayTest : public ::testing::Test
{
protected:
    static constexpr int W = 20, H = 70; // the scale's highest level, 0.434, reaches row 40

    // The marker ranges 0..1 and starts at 0.5; the box covers the whole picture.
    SingleDisplayTest() : picture(W, H), marker(5, "Marker", "", 0.0f, 1.0f, 0.5f)
    {
        display.setPosition(Box(0, 0, W, H));
    }

    /// A value whose level puts the bar's top on `top` (found by bisection on the
    /// display's own scale, which rises with the value).
    float valueForTop(int top)
    {
        // Bisection on the top computed as the bar does, H − int(H × level): a top above the
        // target means the value is too low, so lo rises. It runs for at most 100 steps.
        float lo = 0.00001f, hi = 1.0f;
        for (int i = 0; i < 100; ++i) {
            const float mid = 0.5f * (lo + hi);
            display.setValue(mid, 0.0f);
            const int t = H - static_cast<int>(static_cast<float>(H) * display.level());
            if (t == top)
                return mid;
            (t > top ? lo : hi) = mid;
        }
        // Reached when no value gives the top, as for rows above the scale's highest level.
        ADD_FAILURE() << "no value puts the bar's top on row " << top;
        return 0;
    }

    /// The pixels the display shows over `below`.
    std::unique_ptr<OwnedImage> render(RGBA below = under)
    {
        auto raw = rawLayer(W, H, below);
        drawWhole(display, *raw);
        return raw;
    }

    UIContext            context;
    OwnedImage           picture;
    LinearFloatParameter marker;
    // The display is declared after picture and marker, so both are constructed before it receives
    // their addresses.
    SingleDisplay        display{&context, &picture, &marker, nullptr};
};

RGBA darker(RGBA c, int by)
{
    // Lowers red, green and blue by `by`, not below 0, and keeps alpha: darker(barColour, 10) is
    // (30, 214, 49, 255).
    auto d = [by](int v) { return static_cast<std::uint8_t>(std::max(v - by, 0)); };
    return RGBA(d(c.r), d(c.g), d(c.b), c.a);
}

} // namespace

TEST_F(SingleDisplayTest, InitializeDerivesTheReductionColourHundredDarker)
{
    struct Case
    {
        RGBA colour, reduction;
    };
    // (150, 90, 210) less 100 each gives (50, 0, 110), with green clamped from −10 to 0.
    const Case cases[] = {
        {{40, 224, 59, 255}, {0, 124, 0, 255}},
        {{150, 90, 210, 128}, {50, 0, 110, 128}},
        {{100, 255, 0, 0}, {0, 155, 0, 0}},
    };
    for (const Case& c : cases) {
        display.initialize(W, H, c.colour);
        EXPECT_EQ(display.reductionColour(), c.reduction)
            << "each of red, green and blue less 100, not below 0; alpha unchanged";
    }
}

TEST_F(SingleDisplayTest, LevelIsTheValueThroughTheSharedLogScale)
{
    // A separately built scale over 0.00001..1 on both sides must give exactly the display's
    // level, including for 3.0 beyond the range.
    LogToLinearScale scale;
    scale.initialize({0.00001f, 1.0f}, {0.00001f, 1.0f});
    display.initialize(W, H, barColour);
    for (float v : {0.00001f, 0.001f, 0.25f, 0.5f, 1.0f, 3.0f}) {
        display.setValue(v, 0.75f);
        EXPECT_EQ(display.level(), scale.convert(v)) << "value " << v;
        EXPECT_EQ(display.reduction(), 0.75f) << "the reduction is kept as given";
    }
}

TEST_F(SingleDisplayTest, BarIsShadedByColumnWithTheDarkerSectionBelowItsTop)
{
    // At normalised 1 the marker line and its edge ticks cover rows 0 and 1, which the pixel loop
    // skips by starting at row 2.
    marker.setFromHost(1.0); // marker on rows 0 and 1, above the bar
    display.initialize(W, H, barColour);
    const RGBA reductionColour(0, 124, 0, 255);
    display.setValue(valueForTop(40), 0.5f);
    auto raw = render();

    for (int y = 2; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // above the top: the transparent background; rows 40..59: the darker
            // section (40 × 0.5 + 40 = 60); below: the bar; one step darker per
            // column away from column 10
            const RGBA expected = y < 40 ? under : darker(y < 60 ? reductionColour : barColour, std::abs(x - 10));
            ASSERT_EQ(raw->pixel(x, y), expected) << "pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(raw->pixel(10, 65), barColour) << "the middle column shows the bar colour unchanged";
    // Column 0 is 10 columns from the middle: 40 − 10, 224 − 10, 59 − 10.
    EXPECT_EQ(raw->pixel(0, 65), RGBA(30, 214, 49, 255)) << "column 0 is 10 lower per channel";
    // Row 50 is in the darker section: (0, 124, 0) less 10 gives (0, 114, 0).
    EXPECT_EQ(raw->pixel(0, 50), RGBA(0, 114, 0, 255)) << "and clamped at 0";
}

TEST_F(SingleDisplayTest, ReductionZeroDrawsNoDarkerSection)
{
    marker.setFromHost(1.0);
    display.initialize(W, H, barColour);
    // With reduction 0 the middle column shows the bar colour on every row from the top, 40, to
    // the bottom.
    display.setValue(valueForTop(40), 0.0f);
    auto raw = render();
    for (int y = 40; y < H; ++y)
        ASSERT_EQ(raw->pixel(10, y), barColour) << "row " << y << " must show the bar colour";
}

TEST_F(SingleDisplayTest, MarkerRowFollowsTheParametersNormalisedValue)
{
    struct Case
    {
        double      normalised;
        int         m;
        const char* why;
    };
    // The marker row is H − H × normalised: 1 gives 0, 0.5 gives 35, 0 gives 70, one past the last
    // row.
    const Case cases[] = {
        {1.0, 0, "a normalised value of 1 puts the line on row 0"},
        {0.5, 35, "half-way"},
        {0.0, H, "0 puts it on row H: only the edge ticks of row H - 1 show"},
    };
    display.initialize(W, H, barColour);
    // An empty bar leaves only marker pixels able to show markerColour.
    display.setValue(0.00001f, 0.0f); // lowest level: the bar is empty
    for (const Case& c : cases) {
        marker.setFromHost(c.normalised);
        display.setDirtyWhole();
        auto raw = render();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Ticks are on the first and last columns, one row above and below the line; the
                // line itself spans the full width.
                const bool tick = (x == 0 || x == W - 1) && y >= c.m - 1 && y <= c.m + 1;
                const bool line = y == c.m;
                ASSERT_EQ(raw->pixel(x, y) == SingleDisplay::markerColour, tick || line)
                    << c.why << ": pixel (" << x << ", " << y << ")";
            }
    }
}

TEST_F(SingleDisplayTest, PictureIsCompositedOverBarAndMarker)
{
    marker.setFromHost(0.5); // marker on row 35
    // Painted probes: opaque and half-alpha pixels on the bar at row 65, a half-alpha one on the
    // marker row 35, and one above the bar at row 10.
    picture.pixel(10, 65) = RGBA(1, 2, 3, 255);
    picture.pixel(11, 65) = RGBA(250, 0, 250, 128);
    picture.pixel(5, 35) = RGBA(250, 0, 250, 128);
    picture.pixel(5, 10) = RGBA(250, 0, 250, 128);
    display.initialize(W, H, barColour);
    display.setValue(valueForTop(40), 0.0f);
    auto raw = render();
    EXPECT_EQ(raw->pixel(10, 65), RGBA(1, 2, 3, 255)) << "alpha 255 shows the picture's pixel";
    // Column 12 is two columns from the middle, so the bar there is two steps darker.
    EXPECT_EQ(raw->pixel(12, 65), darker(barColour, 2)) << "alpha 0 shows the bar unchanged";
    EXPECT_EQ(raw->pixel(11, 65), blendPixel(RGBA(250, 0, 250, 128), darker(barColour, 1), 128))
        << "half alpha blends the picture over the shaded bar";
    EXPECT_EQ(raw->pixel(5, 35), blendPixel(RGBA(250, 0, 250, 128), SingleDisplay::markerColour, 128))
        << "on the marker line the picture blends over the marker colour";
    // Above the bar the display's pixel is the picture over transparent black, which then reaches
    // the layer with weight 128.
    const RGBA overClear = blendPixel(RGBA(250, 0, 250, 128), RGBA(0, 0, 0, 0), 128);
    EXPECT_EQ(raw->pixel(5, 10), blendPixel(overClear, under, 128))
        << "above the bar the picture over the clear background covers as far as its own alpha";
}

TEST_F(SingleDisplayTest, AreaAboveTheBarShowsWhatLiesBeneath)
{
    marker.setFromHost(0.0);
    // With normalised 0 the marker shows only edge ticks on row 69, away from the probed pixels
    // (3, 20) and (10, 65).
    display.initialize(W, H, RGBA(150, 90, 210, 128));
    display.setValue(valueForTop(40), 0.0f);
    for (RGBA below : {RGBA(7, 8, 9, 255), RGBA(200, 100, 50, 255)}) {
        display.setDirtyWhole();
        auto raw = render(below);
        EXPECT_EQ(raw->pixel(3, 20), below) << "the clear background lets the layer beneath through";
        EXPECT_EQ(raw->pixel(10, 65), blendPixel(RGBA(150, 90, 210, 128), below, 128))
            << "a bar colour with alpha 128 covers half of the layer beneath";
    }
}

TEST_F(SingleDisplayTest, DrawsNothingBeforeInitialize)
{
    display.setValue(1.0f, 0.5f);
    auto raw = render();
    EXPECT_EQ(inkBox(*raw, under), Box(W, H, 0, 0)) << "the area is 0 x 0 until initialize";
}

TEST_F(SingleDisplayTest, ReductionTextIsABlankUntilTheReductionIsNotZero)
{
    struct Case
    {
        float       reduction;
        const char* text;
    };
    // A negative reduction prints as its magnitude, −6.4 giving "-6db", and 12 shows the text cut
    // to four characters.
    const Case cases[] = {{0.0f, " "}, {3.0f, "-3db"}, {-6.4f, "-6db"}, {12.0f, "-12d"}};
    for (const Case& c : cases) {
        UIContext     context2;
        // A fresh, uninitialised display with its own context for each case, so no earlier value
        // carries over.
        SingleDisplay fresh(&context2, &picture, &marker, nullptr);
        fresh.setValue(0.5f, c.reduction);
        EXPECT_EQ(fresh.greductionString(), c.text) << "reduction " << c.reduction << ", at most four characters";
    }
}
