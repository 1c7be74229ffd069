// The transfer-curve display in the editor's box (338 x 345, pad 17): its scale,
// the points of the curve and the knee for the listed settings, the grid, the
// meter and its area, and drawing over split dirty rectangles.
#include "inputoutputdisplay.h"
#include "widgetfixture.h"

#include "framework/graphics/blend.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Degenerate inputs for dbToFloatRelative and updateMeter: NaN decibels must stay NaN, -infinity
// dB must map to 0, and an infinite level must draw no meter area.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/// The client, an editor root of the editor's size and the display in its box,
/// laid out as the editor's layout does.
class DisplayOnEditor : public ::testing::Test
{
protected:
    // recalcPoints runs after setPosition because the curve's points come from the box; a display
    // that has no box yet gives a NaN meter point, as
    // AMeterUpdateBeforeTheLayoutIsDrawnOnceTheLayoutIsDone shows.
    DisplayOnEditor()
    {
        root = mallocNew<TestRoot>(editorWidth, editorHeight, backgroundColour);
        display = mallocNew<UIInputOutputDisplay>(root->context(), owner.client);
        root->addChild(display);
        display->setPosition(displayBox);
        display->recalcPoints();
    }
    // Only the root is freed here; the displays added to it with addChild, including any a test
    // makes, are not freed one by one.
    ~DisplayOnEditor() override { destroyFree(root); }

    // Takes the parameter's own units, such as -20 dB or a ratio of 2, through setFromGUI; the
    // curve points follow at once, as the test of p3 after a ratio change checks.
    void set(int index, double value) { owner.floatParam(index)->setFromGUI(value); }

    void setCurve(double threshold, double ratio, double knee)
    {
        set(paramThreshold, threshold);
        set(paramRatio, ratio);
        set(paramKnee, knee);
    }

    /// Draws the display into a picture of the whole window through a view cropped
    /// to its box, the way the editor draws it; the rest of the window keeps the
    /// background colour.
    void render(OwnedImage& window, std::span<const Box> rects, UIElement* element = nullptr)
    {
        // Defaults to the fixture's display, so a test can also draw a second display such as
        // early.
        element = element ? element : display;
        // The whole window is refilled with the background on each call, so a reused image carries
        // nothing over, and any non-background pixel outside the box was drawn by the element.
        window.size(editorWidth, editorHeight);
        fillImage(window.toRef(), backgroundColour);
        // The view is cropped to the element's position, so rects are in the element's own
        // coordinates, with (0, 0) at the box's top-left.
        element->onDrawRaw(window.toRef().cropImageRef(element->position()), rects);
    }
    void renderWhole(OwnedImage& window, UIElement* element = nullptr)
    {
        // The whole box in the display's local coordinates, 338 × 345 for the editor's display.
        const Box whole(0, 0, displayBox.width(), displayBox.height());
        render(window, std::span<const Box>(&whole, 1), element);
    }

    // Takes display-local coordinates; (0, 0) reads the window pixel at displayBox's top-left.
    static RGBA at(const OwnedImage& window, int x, int y) { return window.pixel(displayBox.minX + x, displayBox.minY + y); }

    /// Pixels of the box that show the translucent blue of the meter area: no
    /// other colour the display draws is much bluer than it is red.
    static int meterPixels(const OwnedImage& window)
    {
        int n = 0;
        for (int y = 0; y < displayBox.height(); ++y)
            for (int x = 0; x < displayBox.width(); ++x) {
                const RGBA p = at(window, x, y);
                // Counts a pixel whose blue exceeds its red by more than 40; the grid grey (40,
                // 40, 40) never counts.
                n += p.b > p.r + 40;
            }
        return n;
    }

    // Supplies the client whose parameters the display reads and which set and floatParam change.
    ClientWithHost        owner;
    TestRoot*             root;
    UIInputOutputDisplay* display;
};

::testing::AssertionResult near(Vector actual, Vector expected, float tolerance)
{
    // Each coordinate is checked on its own, so (199.405, 141.395) is near (199.4, 141.4) at
    // 0.006.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") instead of (" << expected.x
                                         << ", " << expected.y << ")";
}

// The pixel expected where a translucent colour covers a pixel fully: the copied background
// blended with the colour's own alpha, 141 for the meter blue.
RGBA blendedOver(RGBA background, RGBA colour)
{
    blendOver(background, colour, colour.a);
    return background;
}

} // namespace

// 5% of the width 338 is 16.9, which comes out as 17.
TEST_F(DisplayOnEditor, PaddingIsFivePercentOfTheWidth) { EXPECT_EQ(display->padding(), 17); }

TEST_F(DisplayOnEditor, DecibelsMapOntoTheSixPointScale)
{
    struct Row
    {
        float       decibels, position, tolerance;
        const char* why;
    };
    const Row rows[] = {
        {-20, 0.26667f, 1e-5f, "between -24 and -12 dB, a third of the way"},
        {-9, 0.5f, 1e-6f, "half way between -12 and -6 dB"},
        {-24, 0.2f, 1e-6f, "a table point"},
        {-48, 0, 0, "the bottom of the table"},
        {0, 1, 0, "the top of the table"},
        {-3, 0.8f, 1e-6f, "a table point"},
        {-60, 0.001f, 0, "below the table: the linear amplitude"},
        {6, 1.9953f, 1e-4f, "above the table: the linear amplitude"},
        {-48.5f, 0.00376f, 1e-5f, "just below -48 dB it is not 0"},
        {-infinity, 0, 0, "silence"},
    };
    // Each row has its own tolerance; a tolerance of 0 needs the exact float.
    for (const Row& r : rows)
        EXPECT_NEAR(display->dbToFloatRelative(r.decibels), r.position, r.tolerance)
            << r.decibels << " dB should lie at " << r.position << ": " << r.why;
    EXPECT_TRUE(std::isnan(display->dbToFloatRelative(notANumber))) << "not-a-number decibels have no position";
}

// The threshold and knee-start points fit x = 17 + 304·position and y = 328 − 311·position: -6 dB
// at 0.6 gives (199.4, 141.4). The knee runs from threshold − knee to threshold + knee, and its
// control point equals the threshold point.
TEST_F(DisplayOnEditor, CurveAndKneePointsForTheListedSettings)
{
    enum Which { p1, threshold, p3, kneeStart, kneeControl, kneeEnd };
    struct Check
    {
        Which  which;
        Vector expected;
    };
    struct Row
    {
        const char*        why;
        double             threshold, ratio, knee;
        std::vector<Check> checks;
    };
    const Row rows[] = {
        {"the defaults; the knee runs from -9 to -3 dB", -6, 4, 3,
         {{p1, {17, 327}}, {threshold, {199.4f, 141.4f}}, {p3, {320, 110.3f}}, {kneeStart, {169, 172.5f}},
          {kneeControl, {199.4f, 141.4f}}, {kneeEnd, {260.2f, 126.72f}}}},
        {"threshold -20, ratio 2, knee 6: the knee runs from -26 to -14 dB", -20, 2, 6,
         {{p1, {17, 327}}, {threshold, {98.07f, 245.07f}}, {p3, {320, 131.03f}}, {kneeStart, {72.73f, 270.98f}},
          {kneeControl, {98.07f, 245.07f}}, {kneeEnd, {128.47f, 230.45f}}}},
        {"knee 0: the knee starts at the threshold and ends one pixel below it", -6, 1, 0,
         {{threshold, {199.4f, 141.4f}}, {p3, {320, 17}}, {kneeStart, {199.4f, 141.4f}}, {kneeEnd, {199.4f, 142.4f}}}},
        {"threshold -48, knee 6: the knee's start is clamped to -48 dB, one pixel below p1", -48, 4, 6,
         {{p1, {17, 327}}, {threshold, {17, 328}}, {kneeStart, {17, 328}}}},
        {"threshold 0, knee 3: the knee's end is clamped to 0 dB, one pixel right of p3", 0, 4, 3,
         {{threshold, {321, 17}}, {p3, {320, 17}}, {kneeEnd, {321, 18}}}},
    };
    // Indexed by Which, so its order must match the enum's.
    const char* names[] = {"p1", "threshold point", "p3", "knee start", "knee control point", "knee end"};
    for (const Row& r : rows) {
        // Each row sets all three parameters, so no row depends on the one before it on the shared
        // display.
        setCurve(r.threshold, r.ratio, r.knee);
        for (const Check& c : r.checks) {
            Vector actual;
            switch (c.which) {
            case p1: actual = display->p1(); break;
            case threshold: actual = display->thresholdPoint(); break;
            case p3: actual = display->p3(); break;
            // kneePoint takes 0, 1 and 2 for the knee's start, control point and end.
            case kneeStart: actual = display->kneePoint(0); break;
            case kneeControl: actual = display->kneePoint(1); break;
            case kneeEnd: actual = display->kneePoint(2); break;
            }
            EXPECT_TRUE(near(actual, c.expected, 0.006f)) << names[c.which] << " is wrong for " << r.why;
        }
    }
}

// A bar is two grid pixels at centre − 1 and centre, with background at centre − 2 and centre + 1;
// the horizontal centres step by 69, a fifth of the height 345.
TEST_F(DisplayOnEditor, GridBarsLieOnFifthsOfTheBoxInsideThePadding)
{
    OwnedImage window;
    renderWhole(window);
    // Opaque, so a bar's pixel equals it exactly whatever lies under it.
    const RGBA grid(40, 40, 40, 255);
    // Vertical bars 2 wide centred on x = 67, 134, 201, 268, from y = 17 to 327;
    // checked at y = 30 and at both ends, where nothing else is drawn.
    for (int centre : {67, 134, 201, 268}) {
        for (int y : {17, 30, 326}) {
            EXPECT_EQ(at(window, centre - 1, y), grid) << "vertical bar at x " << centre << " missing at y " << y;
            EXPECT_EQ(at(window, centre, y), grid) << "vertical bar at x " << centre << " missing at y " << y;
            EXPECT_EQ(at(window, centre - 2, y), backgroundColour) << "vertical bar at x " << centre << " too wide";
            EXPECT_EQ(at(window, centre + 1, y), backgroundColour) << "vertical bar at x " << centre << " too wide";
        }
        EXPECT_EQ(at(window, centre, 16), backgroundColour) << "vertical bar at x " << centre << " starts too high";
        EXPECT_EQ(at(window, centre - 1, 327), backgroundColour) << "vertical bar at x " << centre << " runs too low";
    }
    // Horizontal bars 2 high centred on y = 69, 138, 207, 276, from x = 17 to 320;
    // checked near the left end, where nothing else is drawn, and at the right end
    // for the topmost bar.
    for (int centre : {69, 138, 207, 276}) {
        EXPECT_EQ(at(window, 17, centre - 1), grid) << "horizontal bar at y " << centre << " missing";
        EXPECT_EQ(at(window, 17, centre), grid) << "horizontal bar at y " << centre << " missing";
        EXPECT_EQ(at(window, 16, centre), backgroundColour) << "horizontal bar at y " << centre << " starts too far left";
        EXPECT_EQ(at(window, 17, centre - 2), backgroundColour) << "horizontal bar at y " << centre << " too high";
        EXPECT_EQ(at(window, 17, centre + 1), backgroundColour) << "horizontal bar at y " << centre << " too high";
    }
    EXPECT_EQ(at(window, 319, 68), grid) << "the top horizontal bar must reach x 320";
    EXPECT_EQ(at(window, 320, 68), backgroundColour) << "the top horizontal bar must end at x 320";
}

// Levels are linear amplitudes: 0.1 is 20·log10(0.1) = -20 dB, at 0.26667; 2 is about +6 dB, above
// the table, so its position is the amplitude 2, and x would be 17 + 2·304 = 625, past the width
// 338.
TEST_F(DisplayOnEditor, MeterPointFollowsTheInputLevel)
{
    struct Row
    {
        float       level, position;
        Vector      point;
        const char* why;
    };
    const Row rows[] = {
        {0, 0, {17, 328}, "silence sits one pixel below p1"},
        {0.1f, 0.26667f, {98.07f, 246.93f}, "-20 dB, left of the threshold, on the line y = H - x"},
        {1, 1, {321, 111.04f}, "0 dB, past p3, one pixel below the second segment's line"},
    };
    for (const Row& r : rows) {
        // Each update replaces the previous point, so the rows need no reset between them.
        display->updateMeter(r.level);
        EXPECT_NEAR(display->meterPosition(), r.position, 1e-5f) << r.why;
        EXPECT_TRUE(near(display->meterPoint(), r.point, 0.006f)) << "meter point for " << r.why;
    }
    display->updateMeter(2);
    EXPECT_NEAR(display->meterPosition(), 2, 1e-5f) << "+6 dB lies at position 2";
    EXPECT_GT(display->meterPoint().x, displayBox.width()) << "+6 dB lies far right of the box";
}

TEST_F(DisplayOnEditor, MeterAreaFillsUnderTheCurveUpToTheLevel)
{
    display->updateMeter(0.1f); // -20 dB: the area's lower-right corner is (97.8, 327)
    OwnedImage window;
    renderWhole(window);
    // A fully covered pixel must have exactly this colour; column 97 holds x 97.8 and is only
    // partly covered, so its pixel lies between this and the background.
    const RGBA blue = blendedOver(backgroundColour, RGBA(103, 122, 255, 141));
    EXPECT_EQ(at(window, 50, 300), blue) << "inside the area, under the curve, left of the level";
    EXPECT_EQ(at(window, 60, 326), blue) << "the area reaches down to row 326";
    EXPECT_EQ(at(window, 96, 326), blue) << "the area reaches x 97.8";
    EXPECT_NE(at(window, 97, 326), blue) << "the pixel of x 97.8 is only partly covered";
    EXPECT_NE(at(window, 97, 326), backgroundColour) << "the pixel of x 97.8 is partly covered";
    EXPECT_EQ(at(window, 98, 326), backgroundColour) << "right of the level the area stops";
    EXPECT_EQ(at(window, 120, 300), backgroundColour) << "right of the level the area stops";
    EXPECT_EQ(at(window, 60, 327), backgroundColour) << "the area ends at row 327";
}

TEST_F(DisplayOnEditor, MeterAreaPastTheBoxIsCutAtTheBoxEdge)
{
    display->updateMeter(2); // +6 dB: the meter point lies far right of the box
    OwnedImage window;
    renderWhole(window);
    const RGBA blue = blendedOver(backgroundColour, RGBA(103, 122, 255, 141));
    EXPECT_EQ(at(window, 337, 200), blue) << "the area reaches the box's right edge";
    EXPECT_EQ(at(window, 337, 50), backgroundColour) << "above the second segment's line there is no area";
    // Every window pixel outside the box must keep the background that render filled, so the area
    // reaching far right left no trace beyond the box; ASSERT stops at the first stray pixel.
    for (int y = 0; y < editorHeight; ++y) {
        for (int x = 0; x < editorWidth; ++x) {
            if (!displayBox.contains(x, y)) {
                ASSERT_EQ(window.pixel(x, y), backgroundColour) << "the display drew outside its box at " << x << ", " << y;
            }
        }
    }
}

TEST_F(DisplayOnEditor, AtSilenceTheCurveCoversTheMeterSliver)
{
    // At silence the meter point (17, 328) lies one pixel below p1, so its sliver of area is
    // hidden by the curve; the count above 1000 at -20 dB shows the count does see a real area.
    display->updateMeter(0);
    OwnedImage window;
    renderWhole(window);
    EXPECT_EQ(meterPixels(window), 0) << "no blue of the meter shows at silence";
    display->updateMeter(0.1f);
    renderWhole(window);
    EXPECT_GT(meterPixels(window), 1000) << "the blue of the meter shows at -20 dB";
}

TEST_F(DisplayOnEditor, RatioChangeKeepsTheMeterPointUntilTheNextUpdate)
{
    // updateMeter stores the meter point; a ratio change moves p3, to y 79.2 for ratio 2, but the
    // stored point stays until the next update recomputes it on the new curve.
    display->updateMeter(1);
    const Vector before = display->meterPoint();
    set(paramRatio, 2);
    EXPECT_TRUE(near(display->p3(), Vector(320, 79.2f), 0.006f)) << "p3 follows the ratio at once";
    EXPECT_EQ(display->meterPoint(), before) << "the meter point waits for the next meter update";
    display->updateMeter(1);
    EXPECT_NE(display->meterPoint(), before) << "the next meter update follows the new ratio";
}

TEST_F(DisplayOnEditor, BeforeTheFirstMeterUpdateTheAreaIsDrawnFromTheCurrentPosition)
{
    // meterPoint is NaN until the first updateMeter, yet the display still draws, showing position
    // 0.
    ASSERT_TRUE(std::isnan(display->meterPoint().x)) << "no meter point has been computed yet";
    OwnedImage first, updated;
    renderWhole(first);
    display->updateMeter(0);
    renderWhole(updated);
    EXPECT_TRUE(sameImage(first.toRef(), updated.toRef())) << "before any update the meter shows position 0";
}

TEST_F(DisplayOnEditor, AMeterUpdateBeforeTheLayoutIsDrawnOnceTheLayoutIsDone)
{
    // A second display with no position and no recalcPoints, to show that a level given before the
    // layout is kept and drawn once the curve exists.
    UIInputOutputDisplay* early = mallocNew<UIInputOutputDisplay>(root->context(), owner.client);
    root->addChild(early);
    early->updateMeter(0.1f); // no box, no curve yet
    EXPECT_TRUE(std::isnan(early->meterPoint().y)) << "an update without a layout gives no usable point";
    early->setPosition(displayBox);
    early->recalcPoints();

    OwnedImage laidOut, updated;
    // Drawn with no update after the layout, so any area comes from the level stored before it.
    renderWhole(laidOut, early);
    early->updateMeter(0.1f);
    renderWhole(updated, early);
    EXPECT_GT(meterPixels(laidOut), 1000) << "the -20 dB meter shows as soon as the curve is known";
    EXPECT_TRUE(sameImage(laidOut.toRef(), updated.toRef())) << "it shows as the next update would draw it";
}

TEST_F(DisplayOnEditor, NonFiniteLevelsDrawNoMeterAreaAndTheCurveStays)
{
    struct Row
    {
        float       level;
        const char* why;
    };
    const Row rows[] = {
        {notANumber, "a not-a-number level"},
        {infinity, "an infinite level"},
        {-1, "a negative level, whose logarithm is not a number"},
        {FLT_MAX, "a level so large that its point is infinitely far right"},
    };
    OwnedImage window;
    for (const Row& r : rows) {
        // Each row starts from a drawn -20 dB meter, so the bad level must clear an existing area,
        // not merely fail to make one; afterwards a finite level must bring the area back.
        display->updateMeter(0.1f);
        display->updateMeter(r.level);
        renderWhole(window);
        EXPECT_EQ(meterPixels(window), 0) << r.why << " must draw no meter area";
        // (199, 141) sits by the default curve's threshold point (199.4, 141.4), so a red channel
        // above 200 there means the curve line was still drawn.
        EXPECT_GT(at(window, 199, 141).r, 200) << r.why << " must still draw the curve";
        display->updateMeter(0.1f);
        renderWhole(window);
        EXPECT_GT(meterPixels(window), 1000) << "after " << r.why << " the next finite level draws the meter again";
    }
}

// Two rectangles that tile the box must give the same pixels as one draw of the whole box,
// including partly covered pixels where the curve, knee and meter area cross the seam.
TEST_F(DisplayOnEditor, TwoDirtyRectanglesGiveThePixelsOfOneFullDraw)
{
    struct State
    {
        const char* why;
        double      threshold, ratio, knee;
        float       level;
    };
    const State states[] = {
        {"defaults at -20 dB", -6, 4, 3, 0.1f},
        {"threshold -20, ratio 2, knee 6 at 0 dB", -20, 2, 6, 1},
        {"defaults at +6 dB, the area cut at the box", -6, 4, 3, 2},
    };
    struct Split
    {
        const char* why;
        Box         a, b;
    };
    const Split splits[] = {
        {"across the knee", Box(0, 0, 338, 150), Box(0, 150, 338, 345)},
        {"down through the threshold point", Box(0, 0, 200, 345), Box(200, 0, 338, 345)},
        {"across the meter area off the pixel grid of the grid bars", Box(0, 0, 338, 301), Box(0, 301, 338, 345)},
    };
    for (const State& s : states) {
        // The curve and the level are set before both draws, so whole and split show the same
        // state.
        setCurve(s.threshold, s.ratio, s.knee);
        display->updateMeter(s.level);
        OwnedImage whole, split;
        renderWhole(whole);
        for (const Split& p : splits) {
            const Box rects[] = {p.a, p.b};
            // render resizes and refills split, so the image from the previous split leaves
            // nothing behind.
            render(split, rects);
            EXPECT_TRUE(sameImage(whole.toRef(), split.toRef())) << s.why << ", split " << p.why;
        }
    }
}
