// The picture switch: the picture blend, toggling with any button, Alt setting
// the default, a double click as two gestures, and the FB and FF indicators
// that share one parameter and always show opposite states.
#include "fixtures.h"

#include "blend/pictureblend.h"
#include "flatwidgets/imageswitch.h"
#include "framework/graphics/headless.h"

#include <gtest/gtest.h>

using namespace widgets_test;

namespace {

/// A root with one switch on "on/off" (index 11, default true) at (10, 10)-(42, 30),
/// showing a plain blue picture while on and a plain red one while off.
struct OneSwitch
{
    // The pictures are created at their declarations before this body fills them; at 32 × 20 they
    // match the switch's box exactly. The host log is cleared after the first render so tests see
    // only their own gestures.
    OneSwitch(int index = paramOnOff)
    {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 32; ++x) {
                onPicture->pixel(x, y)  = RGBA(0, 0, 255, 255);
                offPicture->pixel(x, y) = RGBA(255, 0, 0, 255);
            }
        param = params.boolParam(index);
        // The box (10, 10)-(42, 30) is the pictures' size, so window (20, 20) shows picture pixel
        // (10, 10).
        button = root.add(mallocNew<UIImageSwitch>(root.context(), param, onPicture.get(), offPicture.get()),
                          Box(10, 10, 42, 30));
        window = openUIHeadless(root);
        window->renderDirty();
        params.takeHostLog();
    }

    // A full click at window (20, 20), inside the switch; the double-click flag goes only with the
    // press, and the release uses the same button and flags.
    void press(int button, bool isDoubleClick = false, unsigned flags = 0)
    {
        window->mouseClick(20, 20, button, isDoubleClick, flags);
        window->mouseRelease(20, 20, button, flags);
    }

    // Declared before root so that the parameters and pictures the switch points at are built
    // first and destroyed after root.
    PluginParams    params;
    ImagePtr        onPicture  = makePicture(32, 20);
    ImagePtr        offPicture = makePicture(32, 20);
    TestRoot        root{100, 50};
    BoolParameter*  param  = nullptr;
    UIImageSwitch*  button = nullptr;
    HeadlessWindow* window = nullptr;
};

using Events = std::vector<std::string>;

} // namespace

// One picture column per row: the picture pixel, the raw-layer pixel beneath it,
// and what the blend ((s × a + d × (255 − a)) × 32897) >> 23 leaves.
struct BlendRow
{
    RGBA        src, dst, expected;
    const char* why;
};

// Worked for the fourth row: 128 × 128 + 255 × 127 = 48769, and 48769 × 32897 >> 23 = 191, since
// 32897 / 2²³ is just over 1 / 255. In the last row the colour gives 255 × 32897 >> 23 = 1 and the
// alpha 1 × 32897 >> 23 = 0.
constexpr BlendRow blendRows[] = {
    {{200, 10, 90, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}, "alpha 0 leaves the layer exactly as it was"},
    {{200, 10, 90, 0}, {255, 255, 255, 255}, {255, 255, 255, 255}, "alpha 0 over white keeps 255"},
    {{200, 10, 90, 255}, {1, 2, 3, 4}, {200, 10, 90, 255}, "alpha 255 copies the picture, alpha included"},
    {{128, 128, 128, 128}, {255, 255, 255, 255}, {191, 191, 191, 191}, "128 over opaque white gives 191"},
    {{200, 100, 0, 128}, {0, 0, 0, 255}, {100, 50, 0, 191}, "alpha 128 over opaque black, truncated"},
    {{255, 255, 255, 1}, {0, 0, 0, 0}, {1, 1, 1, 0}, "alpha 1: 255 / 255 in colour, 1 / 255 in alpha"},
};

TEST(ImageSwitch, BlendsItsPictureWithThePictureBlend)
{
    PluginParams params;
    UIContext    context;
    constexpr int n = static_cast<int>(std::size(blendRows));
    // The off picture is plain (9, 9, 9) and never expected: on/off starts true, so any of its
    // pixels in the layer would fail a row.
    ImagePtr on = makePicture(n, 1), off = makePicture(n, 1), layer = makePicture(n, 1);
    for (int i = 0; i < n; ++i) {
        on->pixel(i, 0)    = blendRows[i].src;
        off->pixel(i, 0)   = RGBA(9, 9, 9, 255);
        layer->pixel(i, 0) = blendRows[i].dst;
    }
    UIImageSwitch button(&context, params.boolParam(paramOnOff), on.get(), off.get()); // on/off is true
    button.setPosition(Box(0, 0, n, 1));
    drawWhole(button, *layer);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(layer->pixel(i, 0), blendRows[i].expected)
            << blendRows[i].why << ": got " << str(layer->pixel(i, 0)) << ", expected " << str(blendRows[i].expected);
}

TEST(ImageSwitch, ShowsTheOnPictureWhileTrueAndTheOffPictureWhileFalse)
{
    OneSwitch s;
    EXPECT_EQ(s.window->image().pixel(20, 20), RGBA(0, 0, 255, 255)) << "on/off is true: the on picture should show";
    // Normalised 0 makes the switch false; the render then has to show the off picture.
    s.param->setFromHost(0.0);
    s.window->renderDirty();
    EXPECT_EQ(s.window->image().pixel(20, 20), RGBA(255, 0, 0, 255)) << "on/off is false: the off picture should show";
}

TEST(ImageSwitch, EveryButtonTogglesAsOneGesture)
{
    struct Row
    {
        int         button;
        const char* name;
    };
    for (const Row row : {Row{mouseButtonLeft, "left"}, Row{mouseButtonRight, "right"}, Row{mouseButtonMiddle, "middle"}}) {
        // A fresh switch for each button; each click must be one whole gesture on index 11 (begin,
        // automate, end), whichever button made it.
        OneSwitch s;
        s.press(row.button);
        EXPECT_FALSE(s.param->value()) << "a " << row.name << " press did not toggle on/off off";
        EXPECT_EQ(s.params.takeHostLog(), (Events{"begin 11", "automate 11 0", "end 11"})) << row.name << " press";
        s.window->renderDirty();
        EXPECT_EQ(s.window->image().pixel(20, 20), RGBA(255, 0, 0, 255))
            << "after a " << row.name << " press the switch still shows the on picture";
        s.press(row.button);
        EXPECT_TRUE(s.param->value()) << "a second " << row.name << " press did not toggle back";
        EXPECT_EQ(s.params.takeHostLog(), (Events{"begin 11", "automate 11 1", "end 11"}));
    }
}

// Each click of a double click toggles on its own: the plain click turns on/off off, the
// double-click press turns it back on, and the log shows two complete gestures.
TEST(ImageSwitch, DoubleClickTogglesTwiceWithTwoGestures)
{
    OneSwitch s;
    s.press(mouseButtonLeft);
    s.press(mouseButtonLeft, true);
    EXPECT_TRUE(s.param->value()) << "a double click should leave the switch where it was";
    EXPECT_EQ(s.params.takeHostLog(),
              (Events{"begin 11", "automate 11 0", "end 11", "begin 11", "automate 11 1", "end 11"}));
}

TEST(ImageSwitch, AltPressSetsTheDefault)
{
    // Index 10, default false; it is set true first so that Alt has something to reset.
    OneSwitch s(paramManualMakeup); // default false
    s.param->setFromHost(1.0);
    s.window->renderDirty();
    s.press(mouseButtonLeft, false, windowAlt);
    EXPECT_FALSE(s.param->value()) << "Alt should set Auto-Gain to its default, false";
    EXPECT_EQ(s.params.takeHostLog(), (Events{"begin 10", "automate 10 0", "end 10"}));

    // Already at the default: still a whole gesture, and the listeners hear of it.
    s.window->renderDirty();
    // The render just before empties the dirty list, so the dirty check below sees only what this
    // second Alt press marked.
    s.press(mouseButtonLeft, false, windowAlt);
    EXPECT_FALSE(s.param->value()) << "Alt at the default should keep the default";
    EXPECT_EQ(s.params.takeHostLog(), (Events{"begin 10", "automate 10 0", "end 10"}));
    EXPECT_FALSE(s.root.context()->dirtyListRaw().empty()) << "the unchanged set should still mark the switch dirty";
}

TEST(ImageSwitch, EnteringAndLeavingMarkItDirtyWithoutChangingThePicture)
{
    // Hovering only marks the switch dirty; the picture and the host log stay as they were.
    OneSwitch s;
    ASSERT_TRUE(s.root.context()->dirtyListRaw().empty());
    s.window->mouseMove(20, 20);
    EXPECT_FALSE(s.root.context()->dirtyListRaw().empty()) << "entering the switch did not mark it dirty";
    s.window->renderDirty();
    EXPECT_EQ(s.window->image().pixel(20, 20), RGBA(0, 0, 255, 255));
    // (80, 40) lies outside the box (10, 10)-(42, 30), so this move leaves the switch.
    s.window->mouseMove(80, 40);
    EXPECT_FALSE(s.root.context()->dirtyListRaw().empty()) << "leaving the switch did not mark it dirty";
    s.window->renderDirty();
    EXPECT_EQ(s.window->image().pixel(20, 20), RGBA(0, 0, 255, 255));
    EXPECT_TRUE(s.params.takeHostLog().empty()) << "hovering sent something to the host";
}

// The FB indicator (on: FB unlit, off: FB lit) and the FF indicator (on: FF lit,
// off: FF unlit) on "Detector Input", with the editor's pictures and the FF box
// one column narrower than its pictures, as the editor places them.
TEST(ImageSwitch, FeedbackAndFeedForwardIndicatorsAlwaysShowOppositeStates)
{
    PluginParams params;
    ImagePtr fbLit = loadPicture(resourceFBLit), fbUnlit = loadPicture(resourceFBUnlit);
    ImagePtr ffLit = loadPicture(resourceFFLit), ffUnlit = loadPicture(resourceFFUnlit);
    ASSERT_TRUE(fbLit && fbUnlit && ffLit && ffUnlit);
    const RGBA background(20, 30, 40, 255);
    TestRoot root(80, 30, background);
    BoolParameter* input = params.boolParam(paramDetectorInput);
    // FB is 14 × 11 and FF 12 × 11; the comparison below walks the box, not the picture, so only
    // the columns inside each box are compared.
    const Box fbBox(10, 10, 24, 21), ffBox(40, 10, 52, 21);
    // Both switches bind "Detector Input" with their pictures swapped: true shows FB unlit and FF
    // lit, false shows FB lit and FF unlit.
    root.add(mallocNew<UIImageSwitch>(root.context(), input, fbUnlit.get(), fbLit.get()), fbBox);
    root.add(mallocNew<UIImageSwitch>(root.context(), input, ffLit.get(), ffUnlit.get()), ffBox);
    HeadlessWindow* window = openUIHeadless(root);

    // Whether the window shows `picture` blended over the root's colour in `box`.
    auto shows = [&](const OwnedImage& picture, Box box) {
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x) {
                RGBA expected = blendPixel(picture.pixel(x, y), background, picture.pixel(x, y).a);
                // The window's pixels are compared as opaque, so the blended alpha is replaced by
                // 255.
                expected.a = 255;
                if (!(window->image().pixel(box.minX + x, box.minY + y) == expected))
                    return false;
            }
        return true;
    };
    // If both pictures matched the same pixels, every later check would pass whatever the state.
    ASSERT_FALSE(shows(*fbUnlit, fbBox) && shows(*fbLit, fbBox)) << "the lit and unlit pictures cannot be told apart";

    struct Step
    {
        Box         pressAt;
        bool        feedForward;
        const char* what;
    };
    // Starting from false: a press on either switch toggles the shared parameter, so the second
    // press on FB turns feed forward back on rather than keeping it off.
    const Step steps[] = {
        {Box(), false, "at the default (feedback)"},
        {ffBox, true, "after a press on FF"},
        {fbBox, false, "after a press on FB"},
        {fbBox, true, "after a second press on FB"},
    };
    for (const Step& step : steps) {
        // The first step's empty box means no press; it checks the default.
        if (!step.pressAt.empty()) {
            // Three pixels in from the box's corner, inside both boxes' widths.
            window->mouseClick(step.pressAt.minX + 3, step.pressAt.minY + 3, mouseButtonLeft);
            window->mouseRelease(step.pressAt.minX + 3, step.pressAt.minY + 3, mouseButtonLeft);
        }
        window->renderDirty();
        EXPECT_EQ(input->value(), step.feedForward) << step.what;
        EXPECT_TRUE(shows(step.feedForward ? *fbUnlit : *fbLit, fbBox))
            << step.what << ": FB should be " << (step.feedForward ? "grey" : "lit");
        EXPECT_TRUE(shows(step.feedForward ? *ffLit : *ffUnlit, ffBox))
            << step.what << ": FF should be " << (step.feedForward ? "lit" : "grey");
    }
}
