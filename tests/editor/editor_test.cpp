// The editor as a whole, rendered headlessly: the widgets in creation order and
// bound to their parameters, the Gain controls following "Auto-Gain", the
// switches and indicators showing the parameters' meaning, gestures reaching the
// host, and the meter surviving a closed window. The default picture is written
// to <build>/editor/editor.png for a person to look at.
#include "editorfixture.h"
#include "blend/pictureblend.h"
#include "embeddedpicture.h"
#include "flatwidgets/flatknob.h"
#include "flatwidgets/imageswitch.h"
#include "framework/graphics/pngfile.h"
#include "gainknob.h"
#include "inputoutputdisplay.h"
#include "knobtrail.h"
#include "resources/embedded.h"
#include "slider.h"
#include "vlngui/bitmap.h"
#include "vlngui/paramlabel.h"

#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using B = EditorBoxes;

// ---- pictures -----------------------------------------------------------------------

struct PictureDeleter
{
    // The pictures come from the framework's allocator, so the unique_ptr releases them with
    // destroyFree instead of delete.
    void operator()(OwnedImage* p) const { destroyFree(p); }
};
using Picture = std::unique_ptr<OwnedImage, PictureDeleter>;

Picture decode(std::string_view name) { return Picture(loadEmbeddedPicture(name)); }

/// What lies beneath every widget that sits on plain panel: the background with
/// the knob caps overlay blended over it.
struct Panel
{
    // Both pictures are sampled at window coordinates, so they are read as covering the whole
    // window.
    Picture background = decode(resourceBackground);
    Picture caps       = decode(resourceKnobCaps);

    RGBA beneath(int x, int y) const
    {
        // The caps pixel is blended over the background with its own alpha as the weight, giving
        // one overlay layer above the background.
        const RGBA c = caps->pixel(x, y);
        return blendPixel(c, background->pixel(x, y), c.a);
    }
};

/// Whether the window shows `picture` (rows from `top`) blended over the panel in
/// `box`, each pixel with weight(alpha); the message names the first difference.
template <typename Weight>
::testing::AssertionResult showsPicture(const OwnedImage& shown, const Panel& panel, const Box& box,
                                        const OwnedImage& picture, int top, Weight weight)
{
    // The box is walked in window coordinates; picture coordinates are offset by the box origin,
    // and `top` picks a band of rows, which is how a filmstrip frame is chosen.
    for (int y = box.minY; y < box.maxY; ++y)
        for (int x = box.minX; x < box.maxX; ++x) {
            const RGBA s = picture.pixel(x - box.minX, top + y - box.minY);
            // weight(s.a) lets a caller dim the picture; a weight that halves alpha shows a
            // half-opacity picture.
            RGBA expected = blendPixel(s, panel.beneath(x, y), weight(s.a));
            expected.a = 255; // the window shows every pixel opaque
            // Stops at the first mismatch, so the message names one pixel rather than a count.
            if (!(shown.pixel(x, y) == expected))
                return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") the window shows "
                                                     << shown.pixel(x, y) << " instead of " << expected;
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult showsPicture(const OwnedImage& shown, const Panel& panel, const Box& box,
                                        const OwnedImage& picture)
{
    // Unit weight and top 0 mean the picture is drawn as it is, from its first row.
    return showsPicture(shown, panel, box, picture, 0, [](unsigned a) { return a; });
}

/// Pixels of `box` that are exactly `colour` (alpha ignored).
int countColour(const OwnedImage& image, const Box& box, RGBA colour)
{
    int n = 0;
    for (int y = box.minY; y < box.maxY; ++y)
        for (int x = box.minX; x < box.maxX; ++x) {
            const RGBA p = image.pixel(x, y);
            n += p.r == colour.r && p.g == colour.g && p.b == colour.b;
        }
    return n;
}

/// Pixels of `box` that look like `colour` under the knob caps' soft shadow: each
/// channel between 70 % and 100 % of the colour's.
int countShadedColour(const OwnedImage& image, const Box& box, RGBA colour)
{
    // near(v, c) holds for 0.7c ≤ v ≤ c in integer arithmetic: for c = 101, v = 71 passes (710 ≥
    // 707) and v = 70 does not (700 < 707).
    auto near = [](int v, int c) { return v * 10 >= c * 7 && v <= c; };
    int n = 0;
    for (int y = box.minY; y < box.maxY; ++y)
        for (int x = box.minX; x < box.maxX; ++x) {
            const RGBA p = image.pixel(x, y);
            n += near(p.r, colour.r) && near(p.g, colour.g) && near(p.b, colour.b);
        }
    return n;
}

/// Draws the editor without the redraw machinery: every element in the pre-order
/// of the tree, one after another, into a fresh picture, each over its whole box.
/// `swapA` and `swapB` exchange their places in the order.
void drawInOrder(MorvaneGUI& gui, OwnedImage& raw, UIElement* swapA = nullptr, UIElement* swapB = nullptr)
{
    std::vector<UIElement*> order;
    // A recursive lambda passed to itself: each element is pushed before its children, giving
    // pre-order with the GUI first.
    auto collect = [&order](auto&& self, UIElement* e) -> void {
        order.push_back(e);
        for (int i = 0; i < e->childCount(); ++i)
            self(self, e->child(i));
    };
    collect(collect, &gui);
    // Exchanges swapA and swapB wherever they occur; with both null no element matches and the
    // order is kept.
    for (UIElement*& e : order)
        e = e == swapA ? swapB : e == swapB ? swapA : e;

    raw.size(B::window.width(), B::window.height());
    for (UIElement* e : order) {
        // Each element draws into its box clipped to the window and is told its whole crop is
        // dirty, so later elements overwrite earlier ones where boxes overlap.
        const Box box = e->position().intersection(B::window);
        ImageRef  crop = raw.toRef().cropImageRef(box);
        const Box whole(0, 0, box.width(), box.height());
        e->onDrawRaw(crop, {&whole, 1});
    }
    // Alpha is forced opaque, as for the window's picture, so the comparison weighs colour alone.
    for (int y = 0; y < raw.height(); ++y)
        for (int x = 0; x < raw.width(); ++x)
            raw.pixel(x, y).a = 255;
}

/// Whether the window shows what drawing every element in creation order gives.
::testing::AssertionResult showsCreationOrder(const EditorFixture& f)
{
    OwnedImage sequential;
    drawInOrder(*f.gui, sequential);
    // The headless window's rendered picture must match the sequential drawing pixel for pixel.
    return sameImage(f.image().toRef(), sequential.toRef());
}

// ---- structure ----------------------------------------------------------------------

TEST(MorvaneEditor, WidgetsAreTheRootsChildrenInCreationOrder)
{
    EditorFixture f;
    MorvaneGUI& g = *f.gui;
    // The expected order is the display, eight rings, the caps overlay, eight knobs, eight
    // read-outs and then six single widgets: 1 + 8 + 1 + 8 + 8 + 6 = 32.
    std::vector<UIElement*> expected = {g.display()};
    for (int i = 0; i < 8; ++i)
        expected.push_back(g.ring(i));
    expected.push_back(g.knobCaps());
    for (int i = 0; i < 8; ++i)
        expected.push_back(g.knob(i));
    for (int i = 0; i < 8; ++i)
        expected.push_back(g.readout(i));
    for (UIElement* e : std::initializer_list<UIElement*>{g.wetDryReadout(), g.autoGainSwitch(), g.bypassSwitch(),
                                                          g.mixSlider(), g.fbIndicator(), g.ffIndicator()})
        expected.push_back(e);

    ASSERT_EQ(g.childCount(), 32) << "the editor has 32 widgets";
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(g.child(i), expected[i]) << "widget " << i + 1 << " is out of its creation place";
        EXPECT_EQ(g.child(i)->parent(), &g);
    }
    // typeid of the dereferenced pointer gives the dynamic type, so only the knob at
    // MorvaneGUI::gainKnob may be a UIGainKnob.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(typeid(*g.knob(i)) == typeid(UIGainKnob), i == MorvaneGUI::gainKnob)
            << "only the sixth knob, Gain, is a Gain knob (knob " << i << ")";
    ASSERT_EQ(g.mixSlider()->childCount(), 1) << "the slider has its handle as only child";
    EXPECT_EQ(g.mixSlider()->child(0), g.mixSlider()->handle());
    // Neither the display nor the caps overlay has children, so the slider's handle is the only
    // widget below the root's children.
    EXPECT_EQ(g.display()->childCount() + g.knobCaps()->childCount(), 0);
}

// Each parameter reaches exactly its widgets: a change marks their boxes dirty and
// nothing else (in particular no other parameter reaches the Gain controls).
TEST(MorvaneEditor, EveryParameterMarksExactlyItsOwnWidgetsDirty)
{
    struct Row
    {
        int              index;
        const char*      name;
        std::vector<Box> boxes;
    };
    // Parameter indices and widget positions differ: parameter 6 is drawn by the eighth knob and
    // parameter 8 by the seventh, and Auto-Gain reaches the Gain ring and knob but not the Gain
    // read-out.
    const Row rows[] = {
        {0, "Threshold", {B::display, B::rings[0], B::knobs[0], B::readouts[0]}},
        {1, "Attack", {B::rings[1], B::knobs[1], B::readouts[1]}},
        {2, "Release", {B::rings[2], B::knobs[2], B::readouts[2]}},
        {3, "Ratio", {B::display, B::rings[3], B::knobs[3], B::readouts[3]}},
        {4, "Knee", {B::display, B::rings[4], B::knobs[4], B::readouts[4]}},
        {5, "Gain", {B::rings[5], B::knobs[5], B::readouts[5]}},
        {6, "Detector Highpass", {B::rings[7], B::knobs[7], B::readouts[7]}},
        {7, "Detector Input", {B::fbIndicator, B::ffIndicator}},
        {8, "Drive", {B::rings[6], B::knobs[6], B::readouts[6]}},
        {9, "Wet/Dry", {B::wetDryReadout, B::slider}},
        {10, "Auto-Gain", {B::autoGainSwitch, B::rings[5], B::knobs[5]}},
        {11, "on/off", {B::bypassSwitch}},
    };
    EditorFixture f;
    f.open();
    for (const Row& r : rows) {
        // Rendering first clears the previous row's dirty areas, so only this row's change is
        // measured.
        f.render();
        // Each parameter is moved away from its current value (above half goes to 0.25, otherwise
        // to 1.0), so every row makes a real change.
        f.setFromHost(r.index, f.client->param(r.index)->getNormalized() > 0.5 ? 0.25 : 1.0);
        // A per-pixel mask of the window, set for every pixel inside any area the next redraw
        // would paint.
        std::vector<char> dirty(static_cast<std::size_t>(B::window.width() * B::window.height()), 0);
        for (const Box& a : f.gui->redrawDirtyAreas())
            for (int y = a.minY; y < a.maxY; ++y)
                for (int x = a.minX; x < a.maxX; ++x)
                    dirty[y * B::window.width() + x] = 1;
        // Counts pixels that should be dirty but are not, and pixels that are dirty but should not
        // be; both must be zero, so the dirty areas must cover the widgets' boxes exactly.
        int missing = 0, extra = 0;
        for (int y = 0; y < B::window.height(); ++y)
            for (int x = 0; x < B::window.width(); ++x) {
                bool expected = false;
                for (const Box& b : r.boxes)
                    expected = expected || b.contains(x, y);
                missing += expected && !dirty[y * B::window.width() + x];
                extra += !expected && dirty[y * B::window.width() + x];
            }
        EXPECT_EQ(missing, 0) << r.name << ": pixels of its widgets were not redrawn";
        EXPECT_EQ(extra, 0) << r.name << ": pixels of other widgets were redrawn";
    }
}

// ---- "Auto-Gain" --------------------------------------------------------------------

TEST(MorvaneEditor, GainControlsAreEnabledExactlyWhileAutoGainIsTrue)
{
    for (const bool atStart : {false, true}) {
        // The callback sets Auto-Gain on the client before the checks, so the editor starts from
        // that value instead of receiving a change.
        EditorFixture f(
            [atStart](MorvaneClient& c) { c.setParameterFromHost(paramManualMakeup, atStart ? 1.0 : 0.0); });
        MorvaneGUI& g = *f.gui;
        auto gainKnob = static_cast<UIGainKnob*>(g.knob(MorvaneGUI::gainKnob));
        auto gainRing = g.ring(MorvaneGUI::gainKnob);
        EXPECT_EQ(gainRing->isDisabled(), !atStart) << "a new editor shows the ring as \"Auto-Gain\" says: " << atStart;
        EXPECT_EQ(gainKnob->isDisabled(), !atStart) << "a new editor shows the knob as \"Auto-Gain\" says: " << atStart;
        for (int i = 0; i < 8; ++i) {
            if (i != MorvaneGUI::gainKnob) {
                EXPECT_FALSE(g.ring(i)->isDisabled() || g.knob(i)->isDisabled()) << "knob " << i << " is never disabled";
            }
        }

        // Flips away, back, and away again, so both directions of the change are seen from both
        // starting states.
        for (const bool v : {!atStart, atStart, !atStart}) {
            f.setFromHost(paramManualMakeup, v ? 1.0 : 0.0);
            EXPECT_EQ(gainRing->isDisabled(), !v) << "host set \"Auto-Gain\" to " << v;
            EXPECT_EQ(gainKnob->isDisabled(), !v) << "host set \"Auto-Gain\" to " << v;
        }
    }
}

TEST(MorvaneEditor, APressOnTheAutoGainSwitchReachesTheHostAndTheGainControls)
{
    EditorFixture f;
    f.open();
    const Box s = B::autoGainSwitch;
    f.window->mouseClick((s.minX + s.maxX) / 2, (s.minY + s.maxY) / 2, mouseButtonLeft);
    f.window->mouseRelease((s.minX + s.maxX) / 2, (s.minY + s.maxY) / 2, mouseButtonLeft);
    EXPECT_TRUE(f.boolParam(paramManualMakeup)->value()) << "the press flips \"Auto-Gain\"";
    EXPECT_FALSE(f.gui->ring(MorvaneGUI::gainKnob)->isDisabled()) << "manual gain: the Gain ring is enabled";
    EXPECT_FALSE(f.gui->knob(MorvaneGUI::gainKnob)->isDisabled()) << "manual gain: the Gain knob is enabled";
    // The host sees one begin, one automation to 1 and one end for parameter 10, the Auto-Gain
    // index in the dirty-area table.
    EXPECT_EQ(f.host.log, (std::vector<std::string>{"begin 10", "automate 10 1", "end 10"}));
}

// ---- gestures -----------------------------------------------------------------------

TEST(MorvaneEditor, ADragOnAKnobUnderTheCapsOverlayChangesItsParameter)
{
    EditorFixture f;
    f.open();
    const Box k = B::knobs[0];
    const int cx = (k.minX + k.maxX) / 2, cy = (k.minY + k.maxY) / 2;
    const double before = f.floatParam(paramThreshold)->value();
    f.window->mouseClick(cx, cy, mouseButtonLeft);
    f.window->mouseMove(cx, cy - 20, windowLeftButton);
    f.window->mouseRelease(cx, cy - 20, mouseButtonLeft);
    EXPECT_GT(f.floatParam(paramThreshold)->value(), before) << "dragging up raises Threshold";
    // Expects at least begin, one automation and end; the drag may send more automations in
    // between.
    ASSERT_GE(f.host.log.size(), 3u);
    EXPECT_EQ(f.host.log.front(), "begin 0");
    // rfind(prefix, 0) == 0 checks that the entry starts with the prefix, leaving the automated
    // value itself open.
    EXPECT_EQ(f.host.log[1].rfind("automate 0 ", 0), 0u) << f.host.log[1];
    EXPECT_EQ(f.host.log.back(), "end 0");
}

TEST(MorvaneEditor, ThePressOnEitherIndicatorFlipsDetectorInputAndTheyShowOppositeStates)
{
    EditorFixture f;
    f.open();
    const Panel panel;
    const Picture fbLit = decode(resourceFBLit), fbUnlit = decode(resourceFBUnlit);
    const Picture ffLit = decode(resourceFFLit), ffUnlit = decode(resourceFFUnlit);
    // Detector Input starts false (feedback), and pressing FB, then FF, then FB again shows that
    // either indicator toggles it instead of selecting its own mode.
    bool feedForward = false;
    for (const Box& indicator : {B::fbIndicator, B::ffIndicator, B::fbIndicator}) {
        f.window->mouseClick(indicator.minX + 5, indicator.minY + 5, mouseButtonLeft);
        f.window->mouseRelease(indicator.minX + 5, indicator.minY + 5, mouseButtonLeft);
        f.render();
        feedForward = !feedForward;
        ASSERT_EQ(f.boolParam(paramDetectorInput)->value(), feedForward);
        // The indicators show opposite pictures: FF is lit exactly when feed-forward is on, FB
        // exactly when it is off.
        EXPECT_TRUE(showsPicture(f.image(), panel, B::ffIndicator, feedForward ? *ffLit : *ffUnlit))
            << "FF after a press, feed-forward " << feedForward;
        EXPECT_TRUE(showsPicture(f.image(), panel, B::fbIndicator, feedForward ? *fbUnlit : *fbLit))
            << "FB after a press, feed-forward " << feedForward;
    }
}

// ---- the picture ----------------------------------------------------------------------

TEST(MorvaneEditor, DefaultPictureShowsEverySettingAndIsWrittenToAFile)
{
    EditorFixture f;
    f.open();
    // The directory is created first so the write can succeed on a fresh build tree.
    std::filesystem::create_directories(editorPictureDirectory());
    const std::string file = editorPictureDirectory() + "/editor.png";
    EXPECT_TRUE(writePngFile(file.c_str(), f.image().toRef())) << "could not write " << file;

    // The parallel redraw gives the picture of drawing every widget in creation order.
    EXPECT_TRUE(showsCreationOrder(f));

    const Panel   panel;
    const Picture switchOn = decode(resourceSwitchOn), switchOff = decode(resourceSwitchOff);
    const Picture fbLit = decode(resourceFBLit), fbUnlit = decode(resourceFBUnlit);
    const Picture ffLit = decode(resourceFFLit), ffUnlit = decode(resourceFFUnlit);
    // The filmstrip stacks knob frames vertically, 84 rows each as the checks below use it, so
    // frame n starts at row 84·n.
    const Picture filmstrip = decode(resourceKnobFilmstrip);

    // "on/off" true: Bypass shows OFF lit (processing); "Auto-Gain" false: ON lit (automatic gain).
    EXPECT_TRUE(showsPicture(f.image(), panel, B::bypassSwitch, *switchOff)) << "Bypass must show processing";
    // The two switch pictures must differ inside this box, so the positive check above cannot pass
    // by coincidence.
    EXPECT_FALSE(showsPicture(f.image(), panel, B::bypassSwitch, *switchOn));
    EXPECT_TRUE(showsPicture(f.image(), panel, B::autoGainSwitch, *switchOn)) << "Auto Gain must show ON";

    // "Detector Input" false: feedback, FB lit and FF grey.
    EXPECT_TRUE(showsPicture(f.image(), panel, B::fbIndicator, *fbLit)) << "feedback: FB lit";
    EXPECT_TRUE(showsPicture(f.image(), panel, B::ffIndicator, *ffUnlit)) << "feedback: FF grey";
    EXPECT_GT(countColour(f.image(), B::fbIndicator, RGBA(255, 101, 104, 255)), 0) << "FB must show red";

    // "Auto-Gain" false: the Gain knob's pointer at half opacity, the others whole
    // (Gain 0 draws no ring, so frame 0 lies over the caps and the panel).
    auto half = [](unsigned a) { return static_cast<unsigned>(static_cast<double>(a) * 0.5); };
    auto whole = [](unsigned a) { return a; };
    const int gainFrame = f.gui->knob(MorvaneGUI::gainKnob)->currentFrame();
    EXPECT_EQ(gainFrame, 0) << "Gain 0 dB is the knob's first frame";
    // The half weight truncates, so alpha 255 weighs 127; frame 0 starts at the filmstrip's first
    // row.
    EXPECT_TRUE(showsPicture(f.image(), panel, B::knobs[5], *filmstrip, 84 * gainFrame, half))
        << "the Gain knob must be dimmed while \"Auto-Gain\" is false";
    const int driveFrame = f.gui->knob(6)->currentFrame();
    EXPECT_TRUE(showsPicture(f.image(), panel, B::knobs[6], *filmstrip, 84 * driveFrame, whole))
        << "the Drive knob is never dimmed";

    // The Mix slider comes after the Wet/Dry read-out, so where their boxes overlap
    // it is drawn over the read-out; with the handle at the bottom its shadow
    // reaches into that strip, just above the read-out's text.
    f.setFromHost(paramWetDry, 0.0);
    f.render();
    // The overlap strip is 763 - 723 = 40 pixels wide and 576 - 565 = 11 pixels tall.
    EXPECT_EQ(B::wetDryReadout.intersection(B::slider), Box(723, 565, 763, 576));
    EXPECT_TRUE(showsCreationOrder(f)) << "with the handle at the bottom";
}

TEST(MorvaneEditor, FeedForwardLightsFFAndManualGainLightsTheGainRing)
{
    EditorFixture f;
    f.open();
    const Panel   panel;
    const Picture fbUnlit = decode(resourceFBUnlit), ffLit = decode(resourceFFLit);
    const RGBA    lit(255, 101, 101, 255), dark(124, 30, 30, 255);

    f.setFromHost(paramGain, 0.5); // 12 dB: the ring shows half its track
    f.render();
    // More than 100 dark pixels and no light ones, so the ring's colour follows Auto-Gain and not
    // merely whether a ring is drawn.
    EXPECT_GT(countShadedColour(f.image(), B::rings[5], dark), 100) << "\"Auto-Gain\" false: the Gain ring is dark red";
    EXPECT_EQ(countShadedColour(f.image(), B::rings[5], lit), 0) << "\"Auto-Gain\" false: no light red in the Gain ring";

    f.setFromHost(paramDetectorInput, 1.0);
    // Both changes come before a single render, so one redraw has to show both.
    f.setFromHost(paramManualMakeup, 1.0);
    f.render();
    EXPECT_TRUE(showsPicture(f.image(), panel, B::ffIndicator, *ffLit)) << "feed-forward: FF lit";
    EXPECT_TRUE(showsPicture(f.image(), panel, B::fbIndicator, *fbUnlit)) << "feed-forward: FB grey";
    EXPECT_GT(countColour(f.image(), B::ffIndicator, RGBA(255, 101, 103, 255)), 0) << "FF must show red";
    EXPECT_GT(countShadedColour(f.image(), B::rings[5], lit), 100) << "\"Auto-Gain\" true: the Gain ring is light red";
    EXPECT_EQ(countShadedColour(f.image(), B::rings[5], dark), 0) << "\"Auto-Gain\" true: no dark red in the Gain ring";
    const Picture filmstrip = decode(resourceKnobFilmstrip);
    const int     frame = f.gui->knob(MorvaneGUI::gainKnob)->currentFrame();
    EXPECT_EQ(frame, 130) << "12 dB of 24 is the middle frame";
    // The parallel redraw must still match sequential drawing after these state changes.
    EXPECT_TRUE(showsCreationOrder(f));
}

// ---- meter ----------------------------------------------------------------------------

TEST(MorvaneEditor, MeterLevelsThatArriveWhileClosedShowAtTheNextOpening)
{
    EditorFixture closedMeanwhile;
    closedMeanwhile.open();
    OwnedImage silent;
    // Only the display's box is copied, so no other widget can affect the comparison.
    copyRegion(closedMeanwhile.image().toRef(), B::display, silent);
    closedMeanwhile.close();
    // Two levels arrive while the window is closed; the reopened display should show the later
    // one, 0.5.
    closedMeanwhile.gui->updateMeter(0.3f);
    closedMeanwhile.gui->updateMeter(0.5f);
    closedMeanwhile.open();
    OwnedImage reopened;
    copyRegion(closedMeanwhile.image().toRef(), B::display, reopened);

    // A second editor kept open gets the same final level and a render, as the reference picture
    // of 0.5.
    EditorFixture openAll;
    openAll.open();
    openAll.gui->updateMeter(0.5f);
    openAll.render();
    OwnedImage live;
    copyRegion(openAll.image().toRef(), B::display, live);

    // The first check rules out a reopened display that shows only silence, and the second checks
    // that it shows the latest level rather than an earlier one.
    EXPECT_FALSE(sameImage(silent.toRef(), reopened.toRef())) << "the meter must show after reopening";
    EXPECT_TRUE(sameImage(live.toRef(), reopened.toRef())) << "the reopened display must show the latest level";
}

} // namespace
