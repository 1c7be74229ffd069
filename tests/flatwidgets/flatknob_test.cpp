// The filmstrip knob and the Gain knob: the frame of the value, the
// inscribed-circle hit test, drag sensitivity and fine mode, sticky ends, Alt,
// double clicks, and the disabled Gain knob's half-opacity frame and ignored
// drags.
#include "fixtures.h"

#include "flatwidgets/flatknob.h"
#include "gainknob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

using namespace widgets_test;

namespace {

// The knob's box in the rig is 84 × 84, the same as one frame, so each drawn frame fills the box
// pixel for pixel and every pixel can be read back as frame, column and row.
constexpr int frameSide  = 84;
// Frame numbers run from 0 to 259 and need nine bits, so the coding below keeps the ninth bit in
// green's lowest bit.
constexpr int frameCount = 260;

/// A filmstrip of 260 opaque 84 × 84 frames whose pixels say where they come
/// from: red and the low bit of green the frame, green's upper bits the column,
/// blue the row within the frame.
ImagePtr codedFilmstrip()
{
    // Frames are stacked top to bottom: frame f occupies rows f × 84 to f × 84 + 83, 21840 rows in
    // all.
    ImagePtr strip = makePicture(frameSide, frameSide * frameCount);
    // Each value fits its byte: x << 1 is at most 166 and f >> 8 at most 1, so green holds both
    // without overlap; y is at most 83 in blue, and alpha 255 keeps every frame opaque.
    for (int f = 0; f < frameCount; ++f)
        for (int y = 0; y < frameSide; ++y)
            for (int x = 0; x < frameSide; ++x)
                strip->pixel(x, f * frameSide + y) =
                    RGBA(static_cast<std::uint8_t>(f & 255), static_cast<std::uint8_t>((f >> 8) | (x << 1)),
                         static_cast<std::uint8_t>(y), 255);
    return strip;
}

// Reverses the frame coding; frame 259, for example, is stored as red 3 with green's low bit set,
// and 3 | (1 << 8) gives 259 back.
int frameOf(RGBA p) { return p.r | ((p.g & 1) << 8); }

/// A root of 200 × 200 with a knob on `index` at (50, 50)-(134, 134): window
/// (92, 92) is the knob's pixel (42, 42).
template <typename Knob = UIFilmstripKnob>
struct KnobRig
{
    // Members are built in declaration order before this body runs, so params, strip and root
    // already exist; the host log is emptied after the first render so each test sees only the
    // gestures it makes itself.
    explicit KnobRig(int index = paramThreshold)
    {
        param  = params.floatParam(index);
        // The box (50, 50)-(134, 134) is 84 pixels on each side, exactly one frame.
        knob   = root.add(mallocNew<Knob>(root.context(), param, strip.get(), frameCount), Box(50, 50, 134, 134));
        window = openUIHeadless(root);
        window->renderDirty();
        params.takeHostLog();
    }

    /// Presses at the knob's local (x, y).
    void press(int x, int y, bool isDoubleClick = false, unsigned flags = 0, int button = mouseButtonLeft)
    {
        // Local coordinates become window ones by adding the box's corner, 50; button,
        // double-click flag and key flags go through unchanged.
        window->mouseClick(50 + x, 50 + y, button, isDoubleClick, flags);
    }
    /// Moves the pointer to the knob's local (x, y).
    void moveTo(int x, int y, unsigned flags = windowLeftButton) { window->mouseMove(50 + x, 50 + y, flags); }
    // Releases the left button at window (0, 0), outside the knob's box.
    void release() { window->mouseRelease(0, 0, mouseButtonLeft); }

    // params and strip are declared before root, so they are constructed before the knob that
    // points at them and destroyed after root.
    PluginParams    params;
    ImagePtr        strip = codedFilmstrip();
    TestRoot        root{200, 200};
    FloatParameter* param  = nullptr;
    Knob*           knob   = nullptr;
    HeadlessWindow* window = nullptr;
};

using Events = std::vector<std::string>;

/// Takes any press offered to it.
class Catcher : public UIElement
{
public:
    explicit Catcher(UIContext* c) : UIElement(c, 0) {}
    // Counts each press and takes it, so a test can see whether a press the knob declined went on
    // to this element.
    bool onMouseClick(int, int, int, bool, MouseState) override
    {
        ++presses;
        return true;
    }
    int presses = 0;
};

} // namespace

// Expected frames follow round(normalised × 259) with halves rounded away from zero, as the rows'
// notes work out.
TEST(FilmstripKnob, ShowsTheFrameOfTheNormalisedValue)
{
    struct Row
    {
        double      normalized;
        int         frame;
        const char* why;
    };
    const Row rows[] = {
        {0.0, 0, "the minimum shows the first frame"},
        {0.5, 130, "259 × 0.5 = 129.5 rounds away from zero"},
        {1.0, 259, "the maximum shows the last frame"},
        {0.25, 65, "259 × 0.25 = 64.75"},
    };
    PluginParams params;
    UIContext    context;
    ImagePtr     strip = codedFilmstrip();
    FloatParameter* param = params.floatParam(paramThreshold);
    UIFilmstripKnob knob(&context, param, strip.get(), frameCount);
    // The drawing below writes into a layer of the box's size at local coordinates, so where the
    // knob is placed does not show in the pixels.
    knob.setPosition(Box(76, 186, 160, 270));
    for (const Row& r : rows) {
        param->setFromHost(r.normalized);
        ImagePtr layer = makePicture(frameSide, frameSide);
        drawWhole(knob, *layer);
        EXPECT_EQ(knob.currentFrame(), r.frame) << r.why;
        int wrong = 0;
        for (int y = 0; y < frameSide; ++y)
            for (int x = 0; x < frameSide; ++x) {
                const RGBA p = layer->pixel(x, y);
                // A pixel counts as wrong if it came from another frame, another column or another
                // row, so a wrong frame, an offset or any scaling all show.
                wrong += frameOf(p) != r.frame || (p.g >> 1) != x || p.b != y;
            }
        EXPECT_EQ(wrong, 0) << r.why << ": pixels do not come from rows " << r.frame * frameSide << " to "
                            << r.frame * frameSide + frameSide - 1 << " of the filmstrip at their own place";
    }
}

// The circle's centre is (41.5, 41.5) and its radius 42, half the box. For (83, 41) the distance
// is sqrt(41.5² + 0.5²) ≈ 41.503, inside; for (83, 20) it is sqrt(41.5² + 21.5²) ≈ 46.74, outside.
// Every button must follow the same rule.
TEST(FilmstripKnob, TakesPressesInsideTheInscribedCircleOnly)
{
    struct Row
    {
        int         x, y;
        bool        taken;
        const char* why;
    };
    const Row rows[] = {
        {83, 41, true, "distance 41.50 from the centre (41.5, 41.5), radius 42"},
        {83, 20, false, "distance 46.7"},
        {0, 0, false, "a corner of the box"},
        {41, 0, true, "the top edge's middle"},
        {41, 41, true, "the centre"},
    };
    for (int button : {mouseButtonLeft, mouseButtonRight, mouseButtonMiddle})
        for (const Row& r : rows) {
            // A fresh rig for each row and button, so no drag or value carries over.
            KnobRig<> rig;
            // The catcher covers the same box as the knob; it must count a press only when the
            // knob declines it.
            Catcher* beneath = rig.root.add(mallocNew<Catcher>(rig.root.context()), Box(50, 50, 134, 134));
            rig.press(r.x, r.y, false, 0, button);
            EXPECT_EQ(rig.root.context()->dragged() == rig.knob, r.taken)
                << "press at (" << r.x << ", " << r.y << ") with button " << button << ": " << r.why;
            EXPECT_EQ(beneath->presses, r.taken ? 0 : 1) << "a press the knob does not take must go on to the next element";
            rig.release();
        }
}

// Each box height of 84 pixels moves the value by 0.25, and Shift, Ctrl or both cut that to 0.025.
// Moving up raises the value: -168 adds 0.5 and reaches exactly 1.0 from 0.5, and 1680 fine pixels
// are 20 box heights × 0.025 = 0.5.
TEST(FilmstripKnob, DragChangesTheValueBySensitivityPerBoxHeight)
{
    struct Row
    {
        int         dy;
        unsigned    keys;
        double      expected;
        const char* why;
    };
    const Row rows[] = {
        {-84, 0, 0.75, "84 pixels up raise by 0.25"},
        {84, 0, 0.25, "84 pixels down lower by 0.25"},
        {-84, windowShift, 0.525, "Shift: a tenth, 0.025"},
        {-84, windowCtrl, 0.525, "Ctrl: a tenth, 0.025"},
        {-84, windowCtrl | windowShift, 0.525, "both: still a tenth"},
        {-168, 0, 1.0, "336 pixels cover the whole range; 168 the upper half"},
        {-1680, windowShift, 1.0, "3360 pixels cover the whole range in the fine mode"},
        {-21, 0, 0.5625, "21 pixels: 0.0625"},
    };
    for (const Row& r : rows) {
        KnobRig<> rig;
        rig.param->setFromHost(0.5);
        rig.press(42, 42);
        // One movement from the press to the target, so the whole distance is applied as a single
        // step.
        rig.moveTo(42, 42 + r.dy, windowLeftButton | r.keys);
        EXPECT_NEAR(rig.param->getNormalized(), r.expected, 1e-6) << r.why;
        rig.release();
    }
}

// Two-pixel movements add about 0.00595 each, or 0.000595 with Shift; 84 or 840 of them must sum
// to 0.5 within 1e-4, so small steps may not be lost to rounding.
TEST(FilmstripKnob, ADragInSmallStepsCoversTheRangeIn336Pixels)
{
    for (const auto& [keys, pixels] : {std::pair<unsigned, int>{0u, 336}, std::pair<unsigned, int>{windowShift, 3360}}) {
        KnobRig<> rig;
        rig.param->setFromHost(0.0);
        rig.press(42, 42);
        for (int moved = 2; moved <= pixels / 2; moved += 2)
            rig.moveTo(42, 42 - moved, windowLeftButton | keys);
        EXPECT_NEAR(rig.param->getNormalized(), 0.5, 1e-4) << "half of " << pixels << " pixels should reach 0.5";
        rig.release();
    }
}

// From 0.1 downwards (or 0.9 upwards) in steps of 4 pixels, each 0.0119: the
// ninth step goes through the end, 36 pixels from the press.
TEST(FilmstripKnob, EndsAreStickyUntilThePointerReturnsToTheCrossingHeight)
{
    struct Row
    {
        double      start;
        int         pressY, direction; // direction +1 drags down
        double      end;
        const char* name;
    };
    const Row rows[] = {{0.1, 10, +1, 0.0, "bottom end"}, {0.9, 74, -1, 1.0, "top end"}};
    // 4 pixels of an 84-pixel box at 0.25 per box height, about 0.0119 per movement, worked out in
    // float as the expectations below use it.
    const double step = 4.0f / 84.0f * 0.25f;
    for (const Row& r : rows) {
        KnobRig<> rig;
        rig.param->setFromHost(r.start);
        rig.press(42, r.pressY);
        const int crossingY = r.pressY + r.direction * 36;
        int y = r.pressY;
        // Twenty-one movements of 4 pixels: the ninth, at 36 pixels, goes through the end and the
        // remaining twelve push further beyond it.
        for (int i = 0; i < 21; ++i) { // 84 pixels beyond the press
            y += 4 * r.direction;
            rig.moveTo(42, y);
            // After the eighth movement, 32 pixels, the value is about 0.1 − 8 × 0.0119 ≈ 0.0048
            // from the end and must not yet have reached it.
            if (i == 7) {
                EXPECT_NE(rig.param->getNormalized(), r.end) << r.name << ": reached the end too early";
            }
        }
        EXPECT_EQ(rig.param->getNormalized(), r.end) << r.name << ": the drag should stop at the end";
        // Comes back in 4-pixel movements and stops one movement short of the crossing height;
        // every movement on the far side of it must leave the value at the end.
        while (y != crossingY + 4 * r.direction) { // back towards the crossing height, stopping short of it
            y -= 4 * r.direction;
            rig.moveTo(42, y);
            EXPECT_EQ(rig.param->getNormalized(), r.end) << r.name << ": a movement beyond the crossing height at y "
                                                         << y << " moved the value";
        }
        // Reaching the crossing height applies the full 4-pixel step from the end: 0 + 0.0119 at
        // the bottom and 1 − 0.0119 at the top, which fabs(end − step) gives in both cases.
        rig.moveTo(42, crossingY);
        EXPECT_NEAR(rig.param->getNormalized(), std::fabs(r.end - step), 1e-9)
            << r.name << ": the movement reaching the crossing height should apply its whole step from the end";
        rig.release();

        // A new drag starts with the crossing forgotten; moving further out records none.
        rig.param->setFromHost(r.end);
        rig.press(42, 42);
        // Forty pixels outwards from a value already at the end only push against it.
        rig.moveTo(42, 42 + 40 * r.direction);
        EXPECT_EQ(rig.param->getNormalized(), r.end);
        // Four pixels back from there leave the end by one whole step at once, because this drag
        // never crossed the end.
        rig.moveTo(42, 42 + 36 * r.direction);
        EXPECT_NEAR(rig.param->getNormalized(), std::fabs(r.end - step), 1e-9)
            << r.name << ": a drag that starts at the end should move at once when turning back";
        rig.release();
    }
}

// Threshold's default -6 dB is normalised 0.875. Alt movements set the default in either
// direction; the next plain movement, from y 80 to 59, is 21 pixels up and adds 21 / 84 × 0.25 =
// 0.0625, so the drag goes on from the last pointer position, not from the press.
TEST(FilmstripKnob, AltDuringADragSetsTheDefaultOnEveryMovement)
{
    KnobRig<> rig; // Threshold: default -6 dB, normalised 0.875
    rig.param->setFromHost(0.2);
    rig.press(42, 42);
    rig.moveTo(42, 30, windowLeftButton | windowAlt);
    EXPECT_DOUBLE_EQ(rig.param->value(), -6.0) << "an Alt movement should set the default";
    rig.moveTo(42, 80, windowLeftButton | windowAlt);
    EXPECT_DOUBLE_EQ(rig.param->value(), -6.0) << "an Alt movement downwards should still set the default";
    rig.moveTo(42, 59, windowLeftButton);
    EXPECT_NEAR(rig.param->getNormalized(), 0.875 + 0.0625, 1e-6) << "without Alt the drag goes on from the default";
    rig.release();
}

TEST(FilmstripKnob, DoubleClickAndAltPressSetTheDefaultInAGestureOfTheirOwn)
{
    {
        KnobRig<> rig;
        rig.param->setFromHost(0.25);
        rig.press(42, 42);
        rig.release();
        rig.press(42, 42, true);
        rig.release();
        EXPECT_DOUBLE_EQ(rig.param->value(), -6.0) << "a double click should reset Threshold to -6 dB";
        // The first plain click is an empty begin/end pair; the double-click press sends the reset
        // as a complete begin, automate, end gesture of its own, then opens the press's gesture,
        // which the release closes.
        EXPECT_EQ(rig.params.takeHostLog(),
                  (Events{"begin 0", "end 0", "begin 0", "automate 0 0.875", "end 0", "begin 0", "end 0"}));
    }
    {
        KnobRig<> rig;
        rig.param->setFromHost(0.25);
        // An Alt press gives the same order: the reset as one finished gesture, then the press's
        // own gesture closed by the release.
        rig.press(42, 42, false, windowAlt);
        EXPECT_DOUBLE_EQ(rig.param->value(), -6.0) << "an Alt press should reset Threshold to -6 dB";
        rig.release();
        EXPECT_EQ(rig.params.takeHostLog(), (Events{"begin 0", "automate 0 0.875", "end 0", "begin 0", "end 0"}));
    }
}

TEST(GainKnob, DisabledIgnoresDragsButNotDoubleClicks)
{
    // Gain runs from 0 to 24 dB, so normalised 0.5 is 12 dB; its host index is 5.
    KnobRig<UIGainKnob> rig(paramGain); // 0 to 24 dB, default 0
    rig.param->setFromHost(0.5);
    rig.knob->setDisabled(true);
    rig.window->renderDirty();
    rig.press(42, 42);
    EXPECT_EQ(rig.root.context()->dragged(), rig.knob) << "the disabled knob should still take the press";
    // Rendering after the press clears what the press marked, so the dirty check below sees only
    // what the two moves did.
    rig.window->renderDirty();
    rig.moveTo(42, 0);
    rig.moveTo(42, 80);
    EXPECT_DOUBLE_EQ(rig.param->value(), 12.0) << "dragging the disabled Gain knob changed Gain";
    EXPECT_TRUE(rig.root.context()->dirtyListRaw().empty()) << "dragging the disabled Gain knob marked it dirty";
    rig.release();
    rig.press(42, 42, true);
    rig.release();
    EXPECT_DOUBLE_EQ(rig.param->value(), 0.0) << "a double click on the disabled Gain knob should still reset Gain";
    // The first begin/end pair is the disabled drag: nothing was automated between them. The
    // double click then resets to 0 dB exactly as on an enabled knob.
    EXPECT_EQ(rig.params.takeHostLog(),
              (Events{"begin 5", "end 5", "begin 5", "automate 5 0", "end 5", "begin 5", "end 5"}));

    rig.knob->setDisabled(false);
    rig.press(42, 42);
    // Enabled again: 21 pixels up from 0 dB adds 21 / 84 × 0.25 = 0.0625.
    rig.moveTo(42, 21);
    EXPECT_NEAR(rig.param->getNormalized(), 0.0625, 1e-6) << "the enabled Gain knob should follow drags";
    rig.release();
}

// The rows expect a disabled knob to halve the frame's alpha, truncating: 255 → 127, 128 → 64, 3 →
// 1, 1 → 0. With ((s × a + d × (255 − a)) × 32897) >> 23 at weight a, alpha 128 enabled gives
// colour 128 and alpha (128 × 128 + 255 × 127) / 255 ≈ 191; disabled, at weight 64, it gives
// colour 64 and alpha (128 × 64 + 255 × 191) / 255 ≈ 223.
TEST(GainKnob, DisabledDrawsItsFrameAtHalfWeight)
{
    // White of the given alpha over opaque black: the colour channels, then the
    // alpha channel, which blends the picture's alpha over 255 with the same weight.
    struct Row
    {
        std::uint8_t alpha;
        std::uint8_t disabled, disabledAlpha, enabled, enabledAlpha;
        const char*  why;
    };
    const Row rows[] = {
        {255, 127, 255, 255, 255, "alpha 255 weighs 127 while disabled"},
        {128, 64, 223, 128, 191, "alpha 128 weighs 64"},
        {3, 1, 254, 3, 252, "alpha 3 weighs 1"},
        {1, 0, 255, 1, 254, "alpha 1 weighs 0 and leaves the layer"},
        {0, 0, 255, 0, 255, "alpha 0 leaves the layer"},
    };
    constexpr int n = static_cast<int>(std::size(rows));
    PluginParams params;
    UIContext    context;
    // Both frames are identical, so whichever frame the value picks, column i shows row i's alpha
    // over the layer.
    ImagePtr     strip = makePicture(n, 2 * 2); // two frames of n × 2
    for (int y = 0; y < 4; ++y)
        for (int i = 0; i < n; ++i)
            strip->pixel(i, y) = RGBA(255, 255, 255, rows[i].alpha);
    UIGainKnob knob(&context, params.floatParam(paramGain), strip.get(), 2);
    // The box of n × 2 matches one frame; only row 1 of the layer is checked.
    knob.setPosition(Box(0, 0, n, 2));
    for (bool disabled : {true, false}) {
        knob.setDisabled(disabled);
        ImagePtr layer = makePicture(n, 2);
        for (int i = 0; i < n; ++i)
            layer->pixel(i, 0) = layer->pixel(i, 1) = RGBA(0, 0, 0, 255);
        drawWhole(knob, *layer);
        for (int i = 0; i < n; ++i) {
            const std::uint8_t c = disabled ? rows[i].disabled : rows[i].enabled;
            const std::uint8_t a = disabled ? rows[i].disabledAlpha : rows[i].enabledAlpha;
            EXPECT_EQ(layer->pixel(i, 1), RGBA(c, c, c, a))
                << (disabled ? "disabled, " : "enabled, ") << rows[i].why << ": got " << str(layer->pixel(i, 1));
        }
    }
}

TEST(GainKnob, EnabledDrawsLikeAPlainKnob)
{
    PluginParams params;
    UIContext    context;
    ImagePtr     strip = loadPicture(resourceKnobFilmstrip);
    ASSERT_TRUE(strip);
    // The embedded strip must hold 260 frames of 84 rows, or frameCount would select the wrong
    // rows.
    ASSERT_EQ(strip->height(), frameSide * frameCount);
    FloatParameter* gain = params.floatParam(paramGain);
    UIFilmstripKnob plain(&context, gain, strip.get(), frameCount);
    UIGainKnob      gainKnob(&context, gain, strip.get(), frameCount);
    plain.setPosition(Box(240, 461, 324, 545));
    gainKnob.setPosition(Box(240, 461, 324, 545));
    // Each value is drawn by both knobs over identical patterned layers, so any difference in
    // frame choice or blending shows; the second check makes sure the drawing changed the layer at
    // all.
    for (double n : {0.0, 0.37, 0.5, 1.0}) {
        gain->setFromHost(n);
        ImagePtr a = patternedLayer(frameSide, frameSide), b = patternedLayer(frameSide, frameSide);
        drawWhole(plain, *a);
        drawWhole(gainKnob, *b);
        EXPECT_EQ(differingPixels(*a, *b), 0) << "at " << n << " the enabled Gain knob differs from a plain knob";
        EXPECT_GT(differingPixels(*a, *patternedLayer(frameSide, frameSide)), 0) << "the pointer was not drawn";
    }
}

TEST(FilmstripKnob, AnEmptyRectangleDrawsNothing)
{
    PluginParams params;
    UIContext    context;
    ImagePtr     strip = codedFilmstrip();
    UIFilmstripKnob knob(&context, params.floatParam(paramKnee), strip.get(), frameCount);
    knob.setPosition(Box(0, 0, 84, 84));
    ImagePtr layer = patternedLayer(84, 84), before = copyOf(*layer);
    // A zero-width box, a zero-height box and one whose right edge lies left of its left edge:
    // none may touch the layer.
    draw(knob, *layer, {Box(10, 10, 10, 50), Box(10, 10, 50, 10), Box(30, 30, 20, 40)});
    EXPECT_EQ(differingPixels(*layer, *before), 0);
}
