// The small library widgets: the clickable logo, the picture toggle, the
// plain panel and the buffered box.
#include "widgettest.h"

#include "blend/pictureblend.h"
#include "client/params.h"
#include "framework/core/browser.h"
#include "framework/core/memory.h"
#include "framework/graphics/headless.h"
#include "support/recordedlaunches.h"
#include "graphics/testelements.h"
#include "vlngui/box.h"
#include "vlngui/displaypanel.h"
#include "vlngui/imagelogo.h"
#include "vlngui/paramlinker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace widgettest;

namespace {

/// Replaces the browser launcher with the recording one for the test's lifetime.
class RecordedBrowser : public ::testing::Test
{
private:
    // Held for the lifetime of each test, so its construction and destruction bracket the whole
    // test body.
    RecordingLauncher recorder_;
};

/// Two parameters and two pictures of one flat colour each.
class Toggle : public ::testing::Test
{
protected:
    Toggle()
    {
        // One flat colour per picture, so a single drawn pixel tells which picture the toggle
        // shows.
        fillImage(linkedPicture.toRef(), linkedColour);
        fillImage(unlinkedPicture.toRef(), unlinkedColour);
    }

    static constexpr RGBA linkedColour{250, 200, 0, 255};
    static constexpr RGBA unlinkedColour{0, 60, 250, 255};

    UIContext            context;
    LinearFloatParameter attack{1, "Attack", "ms", 0.1f, 100.0f, 20.0f};
    LinearFloatParameter release{2, "Release", "ms", 10.0f, 3000.0f, 1000.0f};
    // 5 × 4, the same size as the toggle's box in every test.
    OwnedImage           linkedPicture{5, 4}, unlinkedPicture{5, 4};
};

RGBA shownColour(ParamLinker& linker)
{
    // The layer starts in a third colour, so a pixel the toggle failed to draw can't pass for
    // either picture.
    auto raw = rawLayer(5, 4, RGBA(9, 9, 9, 255));
    drawWhole(linker, *raw);
    return raw->pixel(2, 2);
}

} // namespace

// ---- UIImageLogo ---------------------------------------------------------------

TEST_F(RecordedBrowser, LogoHandsItsAddressToTheBrowserOncePerClick)
{
    // The query characters check that the address reaches the browser unchanged and as a single
    // argument.
    static const char address[] = "https://example.org/morvane?a=1&b=2";
    TestRoot   root(40, 30);
    OwnedImage picture(20, 10);
    // The logo covers columns 10 to 29 and rows 10 to 19 of the 40 × 30 root.
    auto* logo = root.add(mallocNew<UIImageLogo>(root.context(), &picture, address), Box(10, 10, 30, 20));
    HeadlessWindow* window = openUIHeadless(root);

    struct Press
    {
        int  x, y, button;
        bool doubleClick;
    };
    // Two presses hit opposite inner corners of the logo; the buttons differ and one press is a
    // double click, and each must still open the browser once.
    const Press presses[] = {{11, 11, mouseButtonLeft, false}, {29, 19, mouseButtonRight, false},
                             {20, 15, mouseButtonMiddle, false}, {20, 15, mouseButtonLeft, true}};
    int expected = 0;
    for (const Press& p : presses) {
        window->mouseClick(p.x, p.y, p.button, p.doubleClick);
        window->mouseRelease(p.x, p.y, p.button);
        ++expected;
        // An assertion, so the next line never reads back() from a list shorter than expected.
        ASSERT_EQ(static_cast<int>(launches.size()), expected)
            << "each press on the logo must open the browser exactly once (press at " << p.x << ", " << p.y << ")";
        // The recorded launch is compared as a whole list of strings, so the address must appear
        // as one unchanged element.
        EXPECT_EQ(launches.back(), (std::vector<std::string>{"xdg-open", "xdg-open", address}))
            << "the browser must receive the address given at construction, unchanged, as one argument";
    }
    // (5, 5) lies left of and above the logo's box.
    window->mouseClick(5, 5, mouseButtonLeft);
    window->mouseRelease(5, 5, mouseButtonLeft);
    EXPECT_EQ(static_cast<int>(launches.size()), expected) << "a press beside the logo must not open the browser";
    // Called directly with element coordinates; the click must be reported as handled.
    EXPECT_TRUE(logo->onMouseClick(0, 0, mouseButtonLeft, false, MouseState{})) << "the logo handles every press";
    root.closeUI();
}

TEST_F(RecordedBrowser, LogoDrawsLikeThePictureElement)
{
    UIContext  context;
    OwnedImage picture(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            picture.pixel(x, y) = RGBA(uint8_t(40 * x), uint8_t(60 * y), 90, uint8_t(50 * x + 3 * y));
    UIImageLogo logo(&context, &picture, "https://example.org");
    UIBitmap    bitmap(&context, &picture);
    logo.setPosition(Box(1, 1, 7, 5));
    bitmap.setPosition(Box(1, 1, 7, 5));
    auto viaLogo = rawLayer(8, 6, RGBA(70, 80, 90, 255));
    auto viaBitmap = rawLayer(8, 6, RGBA(70, 80, 90, 255));
    // The two rectangles together cover the logo's whole 6 × 4 area, so a picture drawn piecewise
    // must match the bitmap drawn in one go.
    drawInto(logo, *viaLogo, {Box(0, 0, 6, 2), Box(0, 2, 6, 4)});
    drawWhole(bitmap, *viaBitmap);
    EXPECT_TRUE(sameImage(viaLogo->toRef(), viaBitmap->toRef()));
    EXPECT_TRUE(launches.empty()) << "drawing must not open the browser";
}

// ---- ParamLinker -----------------------------------------------------------------

TEST_F(Toggle, EveryPressInvertsTheStateAndThePictureFollowsIt)
{
    // The fifth argument true makes the toggle start linked.
    ParamLinker linker(&context, &attack, &release, &linkedPicture, &unlinkedPicture, true, false);
    linker.setPosition(Box(0, 0, 5, 4));
    EXPECT_EQ(shownColour(linker), linkedColour) << "a linked toggle shows the first picture";

    struct Press
    {
        int         x, y, button;
        bool        doubleClick;
        MouseState  state;
    };
    // Presses differ in position, button, double click and modifier; none of these may change the
    // outcome.
    MouseState alt;
    alt.altPressed = true;
    const Press presses[] = {
        {0, 0, mouseButtonLeft, false, {}}, {4, 3, mouseButtonRight, false, {}}, {2, 1, mouseButtonMiddle, true, alt}};
    bool linked = true;
    for (const Press& p : presses) {
        // Cleared before each press, so the redraw check below sees only that press.
        takeDirty(context);
        EXPECT_TRUE(linker.onMouseClick(p.x, p.y, p.button, p.doubleClick, p.state)) << "every press is handled";
        linked = !linked;
        EXPECT_EQ(linker.isLinked(), linked) << "the press at (" << p.x << ", " << p.y << ") must invert the state";
        EXPECT_TRUE(takeDirty(context)) << "a press must redraw the toggle";
        EXPECT_EQ(shownColour(linker), linked ? linkedColour : unlinkedColour)
            << "the picture must follow the state after the press at (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(Toggle, TwoPressesRestoreTheStateAndParameterChangesDoNotRedraw)
{
    // Starts unlinked, so the second picture must be the one drawn first.
    ParamLinker linker(&context, &attack, &release, &linkedPicture, &unlinkedPicture, false, true);
    linker.setPosition(Box(0, 0, 5, 4));
    EXPECT_EQ(shownColour(linker), unlinkedColour) << "an unlinked toggle shows the second picture";
    linker.onMouseClick(1, 1, mouseButtonLeft, false, MouseState{});
    linker.onMouseClick(1, 1, mouseButtonLeft, false, MouseState{});
    EXPECT_FALSE(linker.isLinked()) << "two presses must restore the state";

    takeDirty(context);
    // Both parameters change, yet the toggle is expected not to redraw.
    attack.setFromHost(0.9);
    release.setFromHost(0.1);
    EXPECT_FALSE(takeDirty(context)) << "a change of either parameter must not redraw the toggle";
}

TEST_F(Toggle, PictureIsBlendedIntoTheDirtyRectanglesOnly)
{
    OwnedImage picture(5, 4);
    // Half alpha, and the same picture for both states, so only the blend and the dirty area
    // decide each pixel.
    fillImage(picture.toRef(), RGBA(200, 0, 100, 128));
    ParamLinker linker(&context, &attack, &release, &picture, &picture, true, false);
    linker.setPosition(Box(0, 0, 5, 4));
    const RGBA under(10, 20, 30, 255);
    auto       raw = rawLayer(5, 4, under);
    // Only columns 0 and 1 are dirty; column 2 must keep the colour beneath.
    drawInto(linker, *raw, {Box(0, 0, 2, 4)});
    EXPECT_EQ(raw->pixel(1, 3), blendPixel(RGBA(200, 0, 100, 128), under, 128)) << "the dirty part takes the blend";
    EXPECT_EQ(raw->pixel(2, 0), under) << "outside the dirty rectangle nothing changes";
}

// ---- DisplayPanel ------------------------------------------------------------------

TEST(DisplayPanel, PaintsTheDirtyPartWithEveryChannelZeroAndLeavesTheRest)
{
    UIContext    context;
    DisplayPanel panel(&context);
    panel.setPosition(Box(2, 1, 10, 7));
    const RGBA under(90, 91, 92, 255);
    auto       raw = rawLayer(12, 8, under);

    // The third rectangle has zero width and covers nothing, so the check below leaves it out.
    drawInto(panel, *raw, {Box(0, 0, 3, 6), Box(5, 2, 8, 4), Box(6, 5, 6, 6)});

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            // The panel sits at (2, 1), so layer pixels are moved by that offset before being
            // tested against the rectangles.
            const int  lx = x - 2, ly = y - 1;
            const bool dirty = Box(0, 0, 3, 6).contains(lx, ly) || Box(5, 2, 8, 4).contains(lx, ly);
            ASSERT_EQ(raw->pixel(x, y), dirty ? RGBA(0, 0, 0, 0) : under)
                << "raw pixel (" << x << ", " << y << ")" << (dirty ? " lies in a dirty rectangle" : " is not dirty");
        }
}

TEST(DisplayPanel, SetTextChangesNothingOnScreen)
{
    UIContext    context;
    DisplayPanel panel(&context);
    panel.setPosition(Box(0, 0, 6, 4));
    takeDirty(context);
    panel.setText("Gain");
    EXPECT_FALSE(takeDirty(context)) << "setText must not ask for a redraw";
    auto raw = rawLayer(6, 4, RGBA(5, 5, 5, 255));
    drawWhole(panel, *raw);
    // The empty box means every pixel equals transparent black: the text is not drawn.
    EXPECT_EQ(inkBox(*raw, RGBA(0, 0, 0, 0)), Box(6, 4, 0, 0)) << "the panel shows no text, only its colour";
}

// ---- UIBox --------------------------------------------------------------------------

TEST(UIBox, FillsEveryPixelOfItsColourBufferWhateverItsSize)
{
    // From a single pixel up to 40 × 25, and one box away from the origin.
    const Box sizes[] = {Box(0, 0, 1, 1), Box(3, 2, 10, 5), Box(0, 0, 40, 25)};
    const RGBA colour(12, 34, 56, 78);
    for (const Box& b : sizes) {
        UIContext context;
        UIBox     box(&context, colour);
        box.setPosition(b);
        OwnedImage   colourBuffer(b.width(), b.height());
        // Both buffers start with values other than the expected ones, so every pixel must be
        // written.
        fillImage(colourBuffer.toRef(), RGBA(0, 0, 0, 255));
        std::vector<std::uint8_t> opacity(static_cast<std::size_t>(b.width() * b.height()), 0);
        // The opacity buffer is tightly packed, with a stride equal to its width.
        box.onDrawBufferedRaw(colourBuffer.toRef(), ImageRefL8{b.width(), b.height(), b.width(), opacity.data()});
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                ASSERT_EQ(colourBuffer.pixel(x, y), colour) << "colour buffer pixel (" << x << ", " << y << ")";
                ASSERT_EQ(opacity[static_cast<std::size_t>(y * b.width() + x)], colour.a)
                    << "opacity of pixel (" << x << ", " << y << ") must be the colour's alpha";
            }
    }
}

TEST(UIBox, ShowsItsColourWithTheColoursAlphaAsOpacity)
{
    struct Case
    {
        RGBA        colour;
        const char* why;
    };
    const Case cases[] = {
        {{40, 40, 40, 255}, "an opaque colour hides what lies beneath"},
        {{200, 10, 90, 128}, "half alpha lets half of the layer beneath through"},
        {{200, 10, 90, 0}, "alpha 0 leaves the layer beneath as it was"},
    };
    const RGBA under(100, 150, 200, 255);
    for (const Case& c : cases) {
        UIContext context;
        UIBox     box(&context, c.colour);
        box.setPosition(Box(1, 1, 5, 4));
        auto raw = rawLayer(6, 5, under);
        // The two rectangles cover the box's whole 4 × 3 area.
        drawInto(box, *raw, {Box(0, 0, 4, 1), Box(0, 1, 4, 3)});
        // Layer pixel (3, 2) is the box's element pixel (2, 1); its expected colour is the box
        // colour blended over the colour beneath with the colour's own alpha.
        EXPECT_EQ(raw->pixel(3, 2), blendPixel(c.colour, under, c.colour.a)) << c.why;
        EXPECT_EQ(raw->pixel(0, 0), under) << "outside the box nothing changes";
    }
}
