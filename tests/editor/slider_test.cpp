// The Mix slider in the editor's slot (40 x 415): the bar top and the handle
// centre for the value, the bar's pixels with its cut corners, the handle
// picture, drags with their sensitivity, fine steps, Alt and sticky ends, the
// default on a double click or an Alt press, what reaches the host, and
// drawing over split dirty rectangles.
#include "slider.h"
#include "widgetfixture.h"

#include "embeddedpicture.h"
#include "framework/graphics/headless.h"
#include "resources/embedded.h"

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

/// The client, an editor root of the editor's size and the slider laid out in
/// the slot, with the window open headless so that presses and drags go
/// through the framework as the real window sends them.
class SliderOnEditor : public ::testing::Test
{
protected:
    // The order of steps matters. The slider is made with the root's context and added as a child
    // before reflow places it in the slot. The handle is fetched after that reflow, and the
    // headless window opens last, over the finished tree.
    SliderOnEditor()
    {
        root = mallocNew<TestRoot>(editorWidth, editorHeight, backgroundColour);
        slider = mallocNew<UISlider>(root->context(), wetDry());
        root->addChild(slider);
        slider->reflow(sliderBox);
        handle = slider->handle();
        window = openUIHeadless(*root);
    }
    // Only the root is freed here; the slider and the handle are reached through it.
    ~SliderOnEditor() override { destroyFree(root); }

    FloatParameter* wetDry() const { return owner.floatParam(paramWetDry); }
    double          normalized() const { return wetDry()->getNormalized(); }

    /// Sets the value as the host does and forgets what the host has heard so far.
    void start(double normalizedValue)
    {
        // Sets the value the way a host does, then clears both records, so each assertion counts
        // only what the following presses and drags cause.
        wetDry()->setFromHost(normalizedValue);
        forgetHost();
    }
    void forgetHost()
    {
        owner.host.log.clear();
        owner.host.automated.clear();
    }

    // Window pixels; `flags` are modifier bits of WindowMouseFlags.
    void press(int y, unsigned flags = 0, bool doubleClick = false, int x = 743)
    {
        // Presses always carry windowLeftButton in the flags. The default x of 743 is 723 + 20,
        // the slot's horizontal centre.
        window->mouseClick(x, y, mouseButtonLeft, doubleClick, flags | windowLeftButton);
    }
    // Keeps the left-button flag, so every move is part of a drag. Modifiers passed here apply to
    // this movement only.
    void moveTo(int y, unsigned flags = 0) { window->mouseMove(743, y, flags | windowLeftButton); }
    // Release takes no modifier flags.
    void release(int y) { window->mouseRelease(743, y, mouseButtonLeft); }

    /// Draws `element` into a picture of the whole window through a view cropped
    /// to its box; the rest keeps the background colour.
    static void render(UIElement* element, OwnedImage& picture, std::span<const Box> rects)
    {
        // The picture covers the whole window and starts as background. Any pixel the element
        // leaves untouched therefore compares equal to backgroundColour.
        picture.size(editorWidth, editorHeight);
        fillImage(picture.toRef(), backgroundColour);
        // The cropped view starts at the element's top-left, so the dirty rectangles are in
        // element-local coordinates, for example (0, 0)–(40, 415) for the whole slot.
        element->onDrawRaw(picture.toRef().cropImageRef(element->position()), rects);
    }
    static void renderWhole(UIElement* element, OwnedImage& picture)
    {
        // The whole slot in local coordinates, 40 × 415.
        const Box whole(0, 0, sliderBox.width(), sliderBox.height());
        render(element, picture, std::span<const Box>(&whole, 1));
    }
    // Converts slot-local coordinates to window pixels. For example, at(picture, 10, 300) reads
    // window pixel (733, 461).
    static RGBA at(const OwnedImage& picture, int x, int y) { return picture.pixel(sliderBox.minX + x, sliderBox.minY + y); }

    ClientWithHost  owner;
    TestRoot*       root;
    UISlider*       slider;
    UISliderHandle* handle;
    HeadlessWindow* window;
};

// Colour channels may differ by the tolerance to allow for gradient rounding; alpha must match
// exactly.
bool nearColour(RGBA a, RGBA b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           a.a == b.a;
}

// The two ends of the bar's vertical gradient, lighter at the top and darker at the bottom.
constexpr RGBA barTopColour{82, 95, 215, 255};
constexpr RGBA barBottomColour{49, 57, 129, 255};

} // namespace

// The rows fit barTop = 392 · (1 − value) and centre = 42 + 330 · (1 − value). At 0.5 these give
// 196 and 207. At 1 the bar's top is 8, not 0.
TEST_F(SliderOnEditor, BarTopAndHandleCentreFollowTheValue)
{
    struct Row
    {
        double      normalized;
        int         barTop, centre;
        const char* why;
    };
    const Row rows[] = {
        {1, 8, 42, "at 100 % the bar stops at the top margin while the picture starts at y 0"},
        {0.5, 196, 207, "at 50 %"},
        {0.33, 263, 263, "at 33 % both round to the nearest pixel (262.64 and 221.1 + 42)"},
        {0, 392, 372, "at 0 % the bar's top lies on its bottom edge"},
    };
    for (const Row& r : rows) {
        start(r.normalized);
        EXPECT_EQ(slider->barTop(), r.barTop) << r.why;
        EXPECT_EQ(handle->centerY(), r.centre) << r.why;
    }
    // 392 is also the bar top at 0, so at that value the bar's rectangle has no height.
    EXPECT_EQ(slider->drawYMax(), 392) << "the bar's bottom edge";
    EXPECT_EQ(handle->position(), sliderBox) << "the handle takes the slider's box";
}

// The bar fills columns 11 to 18 and rows from barTop to 391. Column 19 and row 392 lie just
// outside it.
TEST_F(SliderOnEditor, BarSpansItsColumnsFromTheTopToTheCutBottomCorners)
{
    start(0.5);
    OwnedImage picture;
    renderWhole(slider, picture);
    EXPECT_EQ(at(picture, 10, 300), backgroundColour) << "the bar starts at x 11";
    EXPECT_EQ(at(picture, 19, 300), backgroundColour) << "the bar ends at x 19";
    EXPECT_EQ(at(picture, 15, 195), backgroundColour) << "the bar starts at its top, y 196";
    EXPECT_EQ(at(picture, 15, 392), backgroundColour) << "the bar ends at its bottom, y 392";
    EXPECT_TRUE(nearColour(at(picture, 11, 196), barTopColour, 2)) << "the bar is lighter at its top";
    EXPECT_TRUE(nearColour(at(picture, 18, 196), barTopColour, 2)) << "the bar is lighter at its top";
    EXPECT_TRUE(nearColour(at(picture, 15, 391), barBottomColour, 2)) << "the bar is darker at the bottom";
    // The cut from (11, 390) to (13, 392) and from (19, 390) to (17, 392).
    EXPECT_EQ(at(picture, 11, 391), backgroundColour) << "the lower-left corner is cut";
    // The same cut, mirrored, clears the lower-right corner.
    EXPECT_EQ(at(picture, 18, 391), backgroundColour) << "the lower-right corner is cut";
    EXPECT_NE(at(picture, 12, 391), backgroundColour) << "the cut passes through the middle of pixel (12, 391)";
    // Pixel (13, 391) lies wholly inside the bar, while the cut passes through (12, 391). Their
    // anti-aliased colours must therefore differ.
    EXPECT_NE(at(picture, 12, 391), at(picture, 13, 391)) << "pixel (12, 391) is only half covered";
}

// At 0 the bar's rectangle is empty. The only pixels drawn are the two corner triangles that the
// cut removes at other values.
TEST_F(SliderOnEditor, AtZeroOnlyTheTwoChamferTrianglesAreFilled)
{
    start(0);
    OwnedImage picture;
    renderWhole(slider, picture);
    // Counts every slot pixel that differs from the background, anywhere in the slot.
    int changed = 0;
    for (int y = 0; y < sliderBox.height(); ++y)
        for (int x = 0; x < sliderBox.width(); ++x)
            changed += !(at(picture, x, y) == backgroundColour);
    EXPECT_EQ(at(picture, 11, 391), barBottomColour) << "the left triangle fills pixel (11, 391)";
    EXPECT_EQ(at(picture, 18, 391), barBottomColour) << "the right triangle fills pixel (18, 391)";
    // Columns 14 to 16 lie between the triangles, on the row where an empty bar would start.
    for (int x : {14, 15, 16})
        EXPECT_EQ(at(picture, x, 391), backgroundColour) << "between the triangles nothing is drawn";
    // Each triangle is 2 by 2 pixels: one full pixel and two halves, so three
    // pixels are touched on each side.
    EXPECT_EQ(changed, 6) << "only the two chamfer triangles show";
}

TEST_F(SliderOnEditor, HandlePictureIsBlendedAtTheCentreAndCutToTheSlotWidth)
{
    // The picture is one column wider than the 40-pixel slot and 84 rows high. Half its height,
    // 42, is the offset from centerY to the picture's top.
    OwnedImage* handlePicture = loadEmbeddedPicture(resourceSliderHandle);
    ASSERT_EQ(handlePicture->width(), 41);
    ASSERT_EQ(handlePicture->height(), 84);

    for (double value : {1.0, 0.5, 0.0}) {
        start(value);
        const int  top = handle->centerY() - 42;
        OwnedImage picture;
        renderWhole(handle, picture);
        int opaque = 0;
        for (int y = 0; y < sliderBox.height(); ++y)
            for (int x = 0; x < sliderBox.width(); ++x) {
                const RGBA got = at(picture, x, y);
                // Picture column x maps straight onto slot column x, because the picture is drawn
                // from the slot's left edge.
                const int  j = y - top;
                if (j < 0 || j >= 84) {
                    ASSERT_EQ(got, backgroundColour) << "the handle drew outside its picture's rows at y " << y;
                    continue;
                }
                const RGBA s = handlePicture->pixel(x, j);
                // Only fully transparent and fully opaque picture pixels are checked. Partly
                // transparent ones blend with the background and are left unchecked.
                if (s.a == 0) {
                    ASSERT_EQ(got, backgroundColour) << "a transparent picture pixel hides the slot at " << x << ", " << y;
                }
                if (s.a == 255) {
                    ASSERT_EQ(got, s) << "an opaque picture pixel shows as it is at " << x << ", " << y;
                    ++opaque;
                }
            }
        // Guards against a handle that draws nothing, which would pass every per-pixel check
        // above.
        EXPECT_GT(opaque, 500) << "the handle picture shows at value " << value;
    }
    // The picture's 41st column lies outside the 40-pixel slot.
    OwnedImage picture;
    renderWhole(handle, picture);
    // sliderBox.maxX is 763, the first window column right of the slot (723 to 762). The picture's
    // 41st column would land there.
    for (int y = 0; y < editorHeight; ++y)
        EXPECT_EQ(picture.pixel(sliderBox.maxX, y), backgroundColour) << "the handle drew right of the slot";
    destroyFree(handlePicture);
}

// Plain drags move 1.25 per slot height of 415 pixels. Shift or Ctrl moves a tenth of that, 0.125.
// The results clamp to [0, 1].
TEST_F(SliderOnEditor, DragsMoveTheValueByTheSensitivity)
{
    struct Row
    {
        const char* why;
        double      from;
        int         pixelsUp;
        unsigned    modifiers;
        double      to;
    };
    const Row rows[] = {
        {"0.4 of the slot moves by 0.5: 1.25 per slot height", 0, 166, 0, 0.5},
        {"0.8 of the slot moves by 1", 0, 332, 0, 1},
        {"down moves down", 0.75, -166, 0, 0.25},
        {"with Shift the whole slot moves by 0.125", 0.5, 415, windowShift, 0.625},
        {"with Ctrl the whole slot moves by 0.125", 0.5, 415, windowCtrl, 0.625},
        {"with Shift down the whole slot", 0.5, -415, windowShift, 0.375},
        {"the whole slot moves by 1.25 and stops at 1", 0, 415, 0, 1},
    };
    for (const Row& r : rows) {
        start(r.from);
        // Window y 570 is slot-local 409, near the bottom of the slot (161 to 576). Upward moves
        // therefore stay inside it.
        press(570);
        moveTo(570 - r.pixelsUp, r.modifiers);
        release(570 - r.pixelsUp);
        EXPECT_NEAR(normalized(), r.to, 1e-7) << r.why;
        // The host receives the final value once, as a float, however the value was reached.
        EXPECT_EQ(owner.host.automated, std::vector<float>{float(normalized())}) << r.why << ": one automation";
        // The three log entries are begin, automate and end.
        ASSERT_EQ(owner.host.log.size(), 3u) << r.why;
        EXPECT_EQ(owner.host.log.front(), "begin 9") << r.why << ": the drag is bracketed";
        EXPECT_EQ(owner.host.log.back(), "end 9") << r.why << ": the drag is bracketed";
    }
}

// A press anywhere in the slot starts a drag, including the slot's corners far from the handle
// picture. The value stays put until the pointer moves.
TEST_F(SliderOnEditor, APressAnywhereInTheSlotStartsADragWithoutMovingTheValue)
{
    struct Row
    {
        int         x, y;
        const char* why;
    };
    const Row rows[] = {
        {723, 161, "the top-left corner, far from the handle"},
        {762, 575, "the bottom-right corner"},
        {730, 570, "the strip that overlaps the Wet/Dry read-out"},
    };
    for (const Row& r : rows) {
        start(0.3);
        press(r.y, 0, false, r.x);
        // The context drags the handle, not the slider, although the press may miss the handle's
        // picture.
        EXPECT_EQ(root->context()->dragged(), handle) << r.why << " must start a drag of the handle";
        EXPECT_EQ(window->cursor(), MouseCursor::crosshair) << "a crosshair while dragging";
        EXPECT_DOUBLE_EQ(normalized(), 0.3) << r.why << " must not move the value";
        release(r.y);
        // Without a movement there is no automation, only the drag's begin and end.
        EXPECT_EQ(owner.host.log, (std::vector<std::string>{"begin 9", "end 9"})) << r.why;
    }
    // With no button flag this is a hover. The cursor changes from the drag's crosshair to an open
    // hand.
    window->mouseMove(743, 300);
    EXPECT_EQ(window->cursor(), MouseCursor::openHand) << "an open hand over the slot";
}

// Both gestures set the default, 1, inside a bracket of their own. The drag that the press also
// starts then opens and closes a second, empty bracket.
TEST_F(SliderOnEditor, DoubleClickAndAltPressSetTheDefaultInTheirOwnBracket)
{
    struct Row
    {
        bool        doubleClick;
        unsigned    modifiers;
        const char* why;
    };
    const Row rows[] = {{true, 0, "a double click"}, {false, windowAlt, "an Alt press"}};
    for (const Row& r : rows) {
        start(0.3);
        press(400, r.modifiers, r.doubleClick);
        EXPECT_DOUBLE_EQ(normalized(), 1) << r.why << " sets the default, 100 %";
        release(400);
        const std::vector<std::string> expected = {"begin 9", "automate 9 1", "end 9", "begin 9", "end 9"};
        EXPECT_EQ(owner.host.log, expected) << r.why << ": the default's bracket, then the drag's";
    }
}

// Worked: 10 pixels up from 0.2 gives 0.2 + 10 / 415 × 1.25 ≈ 0.2301. Any movement with Alt then
// jumps to 1.
TEST_F(SliderOnEditor, AltDuringADragSetsTheDefaultOnEveryMovement)
{
    start(0.2);
    press(400);
    moveTo(390);
    EXPECT_NEAR(normalized(), 0.2 + 10.0 / 415 * 1.25, 1e-6) << "a plain movement moves by the sensitivity";
    moveTo(389, windowAlt);
    EXPECT_DOUBLE_EQ(normalized(), 1) << "Alt sets the default";
    // 111 pixels down from 1 gives 1 − 111 / 415 × 1.25 ≈ 0.666.
    moveTo(500);
    EXPECT_LT(normalized(), 1) << "without Alt the drag moves again";
    moveTo(600, windowAlt);
    EXPECT_DOUBLE_EQ(normalized(), 1) << "Alt sets the default again, whatever the movement";
    release(600);
}

// The crossing height is the pointer's slot-local y on the movement that hit 0 (500 − 161 = 339).
// It is not the point where the value would have reached 0 within that movement.
TEST_F(SliderOnEditor, EndsAreStickyUntilThePointerReturnsToWhereTheEndWasReached)
{
    start(0.1);
    press(400);             // slot-local y 239
    moveTo(500);            // -0.2: 0 is reached at slot-local y 339
    EXPECT_DOUBLE_EQ(normalized(), 0);
    EXPECT_EQ(handle->zeroCrossY(), 339.0f) << "the height where 0 was reached";
    moveTo(550);
    moveTo(520);            // still below y 339: ignored
    EXPECT_DOUBLE_EQ(normalized(), 0) << "moving back up below the crossing height changes nothing";
    const std::size_t heard = owner.host.automated.size();
    // The movement from 520 to 490 counts in full, 30 pixels, not only the 10 pixels past the
    // crossing height: 30 / 415 × 1.25 ≈ 0.0904.
    moveTo(490);            // at y 329, above 339: the whole movement of 30 pixels applies
    EXPECT_NEAR(normalized(), 30.0 / 415 * 1.25, 1e-7) << "from the crossing height the value rises again";
    EXPECT_EQ(owner.host.automated.size(), heard + 1) << "one automation for the movement that applied";
    // Infinity marks "no crossing recorded".
    EXPECT_EQ(handle->zeroCrossY(), std::numeric_limits<float>::infinity()) << "leaving 0 clears the crossing";
    release(490);

    // The same at 1: the crossing height carries over into the next drag.
    start(0.9);
    press(400);
    moveTo(300);            // +0.30: 1 is reached at slot-local y 139
    // The release comes 50 pixels above the last move. The crossing at slot-local 139 stays
    // recorded.
    release(250);
    EXPECT_DOUBLE_EQ(normalized(), 1);
    forgetHost();
    // Window y 200 is slot-local 39, above the crossing height left by the previous drag.
    press(200);             // a new drag starting above that height
    moveTo(220);
    moveTo(290);            // still above y 139 (slot-local 129): ignored
    EXPECT_DOUBLE_EQ(normalized(), 1) << "the crossing height of the last drag still holds";
    moveTo(320);            // slot-local 159: 30 pixels down applies
    // The movement from 290 to 320 crosses the height and counts in full: 1 − 30 / 415 × 1.25 ≈
    // 0.9096.
    EXPECT_NEAR(normalized(), 1 - 30.0 / 415 * 1.25, 1e-7) << "below the crossing height the value falls again";
    release(320);
    EXPECT_EQ(owner.host.log.size(), 3u) << "begin, one automation, end";
}

// The new press at slot-local 399 lies below the recorded crossing at 339. Upward moves stay
// ignored until the pointer passes that height.
TEST_F(SliderOnEditor, AfterAReleaseBelowZeroANewDragWaitsForTheCrossingHeight)
{
    start(0.1);
    press(400);
    moveTo(500);            // 0 reached at slot-local 339
    moveTo(550);
    release(550);
    forgetHost();
    press(560);             // slot-local 399
    moveTo(540);            // 379: ignored
    moveTo(520);            // 359: ignored
    EXPECT_DOUBLE_EQ(normalized(), 0);
    moveTo(330);            // 169: the whole 190-pixel movement applies
    // Worked: from 359 to 169 is 190 pixels, and 190 / 415 × 1.25 ≈ 0.572.
    EXPECT_NEAR(normalized(), 190.0 / 415 * 1.25, 1e-7);
    release(330);
    ASSERT_EQ(owner.host.log.size(), 3u) << "begin, one automation, end";
    EXPECT_EQ(owner.host.automated.size(), 1u) << "the movement from the crossing height is automated";
}

// Both the push past 1 and the Alt default of 1 leave the value unchanged. The listener must stay
// silent, and the host log must hold no automate entry.
TEST_F(SliderOnEditor, AMovementThatChangesNothingTellsNobody)
{
    start(1);
    CountingListener counter;
    wetDry()->addListener(&counter);
    press(400);
    moveTo(380);            // already at 1, further up
    moveTo(370, windowAlt); // the default, which it already is
    release(370);
    wetDry()->removeListener(&counter);
    EXPECT_EQ(counter.changes, 0) << "no listener hears of a movement that left the value as it was";
    EXPECT_EQ(owner.host.log, (std::vector<std::string>{"begin 9", "end 9"}))
        << "the host hears the drag's bracket only";
}

// The splits cut through the handle row at 0.5, down the middle of the bar (x 15), and along row
// 391, the row of the cut corners. Each element is also checked at 0 and at 1.
TEST_F(SliderOnEditor, TwoDirtyRectanglesGiveThePixelsOfOneFullDraw)
{
    struct Split
    {
        const char* why;
        Box         a, b;
    };
    const Split splits[] = {
        {"across the bar and the handle", Box(0, 0, 40, 230), Box(0, 230, 40, 415)},
        {"down the middle of the bar", Box(0, 0, 15, 415), Box(15, 0, 40, 415)},
        {"across the cut corners", Box(0, 0, 40, 391), Box(0, 391, 40, 415)},
    };
    for (double value : {0.5, 0.0, 1.0}) {
        start(value);
        for (const Split& s : splits) {
            const Box rects[] = {s.a, s.b};
            for (UIElement* e : {static_cast<UIElement*>(slider), static_cast<UIElement*>(handle)}) {
                OwnedImage whole, split;
                // Marks the whole element dirty, so the render redraws its buffers instead of
                // reusing them.
                e->setDirtyWhole(); // the handle draws its buffers again
                renderWhole(e, whole);
                e->setDirtyWhole();
                render(e, split, rects);
                EXPECT_TRUE(sameImage(whole.toRef(), split.toRef()))
                    << (e == slider ? "the bar" : "the handle") << " at " << value << ", split " << s.why;
                // No dirty mark this time, so the same pixels must come from what the previous
                // render kept.
                render(e, split, rects); // from the kept buffers
                EXPECT_TRUE(sameImage(whole.toRef(), split.toRef()))
                    << (e == slider ? "the bar" : "the handle") << " at " << value << ", split " << s.why
                    << ", composed from the kept buffers";
            }
        }
    }
}

TEST_F(SliderOnEditor, TheWindowShowsTheHandleOverTheBar)
{
    start(0.5);
    // Renders every dirty area of the headless window, which then holds the composed slot.
    window->renderDirty();
    const OwnedImage& shown = window->image();
    OwnedImage both;
    both.size(editorWidth, editorHeight);
    fillImage(both.toRef(), backgroundColour);
    const Box whole(0, 0, sliderBox.width(), sliderBox.height());
    // Slider first, then the handle into the same view, so the handle lands over the bar as the
    // window is expected to compose them.
    slider->onDrawRaw(both.toRef().cropImageRef(sliderBox), std::span<const Box>(&whole, 1));
    handle->onDrawRaw(both.toRef().cropImageRef(sliderBox), std::span<const Box>(&whole, 1));
    for (int y = 0; y < sliderBox.height(); ++y)
        for (int x = 0; x < sliderBox.width(); ++x) {
            RGBA expected = both.pixel(sliderBox.minX + x, sliderBox.minY + y);
            expected.a = 255; // the window shows the raw layer opaque
            ASSERT_EQ(shown.pixel(sliderBox.minX + x, sliderBox.minY + y), expected)
                << "the window must show the bar with the handle drawn over it, at " << x << ", " << y;
        }
}
