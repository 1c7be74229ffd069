// The editor's layout: the rounding rule of every coordinate, and every widget's
// box at 1241 × 671, the same at every opening of the window.
#include "editorfixture.h"
#include "flatwidgets/flatknob.h"
#include "flatwidgets/imageswitch.h"
#include "inputoutputdisplay.h"
#include "knobtrail.h"
#include "slider.h"
#include "vlngui/bitmap.h"
#include "vlngui/paramlabel.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Each row pairs a fraction of the editor's width or height with the rounded product expected from
// relative(). For example, 0.3465 × 671 = 232.5015 gives 233, and 0.6684 × 1241 = 829.4844 gives
// 829.
TEST(EditorLayout, EveryCoordinateIsTheFloatProductRoundedHalfAwayFromZero)
{
    struct Row
    {
        float       fraction;
        float       dimension;
        int         expected;
        const char* why;
    };
    // Most products sit close to a half, so truncation fails rows such as 136.51 (137 expected,
    // 136 truncated). The −0.5 × 5 row separates rounding half away from zero (−3) from rounding
    // half up, which would give −2.
    const Row rows[] = {
        {0.3465f, 671.0f, 233, "232.5015: display top, the product nearest to a half"},
        {0.11f, 1241.0f, 137, "136.51: ring width"},
        {0.6684f, 1241.0f, 829, "829.4844: display left rounds down"},
        {0.1511f, 1241.0f, 188, "187.5151: Bypass offset"},
        {0.0157f, 671.0f, 11, "10.5347: indicator height"},
        {0.94f, 1241.0f, 1167, "1166.54: display right"},
        {0.5f, 5.0f, 3, "an exact half goes up"},
        {-0.5f, 5.0f, -3, "a negative half goes down, away from zero"},
        {0.0f, 1241.0f, 0, "nothing"},
    };
    // EXPECT_EQ keeps checking after a failed row. The message carries the fraction, the dimension
    // and the product, so one run shows every coordinate that moved.
    for (const Row& r : rows)
        EXPECT_EQ(MorvaneGUI::relative(r.fraction, r.dimension), r.expected)
            << r.fraction << " of " << r.dimension << ": " << r.why;
}

/// One widget's box, read from the editor after a layout.
struct BoxRow
{
    // Names the widget in failure messages only; matching uses the getter and the expected box.
    std::string                        widget;
    // Runs against the live editor each time the row is checked. It reads the box laid out at the
    // current opening, not one captured when the table was built.
    std::function<Box(MorvaneGUI&)>    actual;
    Box                                expected;
};

// Builds the rows in a fixed order. For the repeated widgets, index i selects the same entry of
// knobNames, ring(i), knob(i), readout(i) and the matching EditorBoxes array, so each name stays
// paired with its box.
std::vector<BoxRow> resultTable()
{
    using B = EditorBoxes;
    static const char* const knobNames[8] = {"Threshold", "Attack", "Release", "Ratio",
                                             "Knee", "Gain", "Drive", "Detector Highpass"};
    std::vector<BoxRow> rows;
    rows.push_back({"display", [](MorvaneGUI& g) { return g.display()->position(); }, B::display});
    for (int i = 0; i < 8; ++i)
        rows.push_back({std::string(knobNames[i]) + " ring", [i](MorvaneGUI& g) { return g.ring(i)->position(); },
                        B::rings[i]});
    // The knob caps are expected to cover the whole window box, the same box the editor root gets
    // in the last row.
    rows.push_back({"knob caps", [](MorvaneGUI& g) { return g.knobCaps()->position(); }, B::window});
    for (int i = 0; i < 8; ++i)
        rows.push_back({std::string(knobNames[i]) + " knob", [i](MorvaneGUI& g) { return g.knob(i)->position(); },
                        B::knobs[i]});
    for (int i = 0; i < 8; ++i)
        rows.push_back({std::string(knobNames[i]) + " read-out",
                        [i](MorvaneGUI& g) { return g.readout(i)->position(); }, B::readouts[i]});
    rows.push_back({"Wet/Dry read-out", [](MorvaneGUI& g) { return g.wetDryReadout()->position(); },
                    B::wetDryReadout});
    rows.push_back({"Mix slider", [](MorvaneGUI& g) { return g.mixSlider()->position(); }, B::slider});
    // The handle is expected in the slider's full box, not in a smaller box around its picture.
    rows.push_back({"Mix slider handle", [](MorvaneGUI& g) { return g.mixSlider()->handle()->position(); },
                    B::slider});
    rows.push_back({"FB indicator", [](MorvaneGUI& g) { return g.fbIndicator()->position(); }, B::fbIndicator});
    rows.push_back({"FF indicator", [](MorvaneGUI& g) { return g.ffIndicator()->position(); }, B::ffIndicator});
    rows.push_back({"Auto-Gain switch", [](MorvaneGUI& g) { return g.autoGainSwitch()->position(); },
                    B::autoGainSwitch});
    rows.push_back({"Bypass switch", [](MorvaneGUI& g) { return g.bypassSwitch()->position(); }, B::bypassSwitch});
    rows.push_back({"editor root", [](MorvaneGUI& g) { return g.position(); }, B::window});
    return rows;
}

// Two openings with a close between them check that a second layout gives identical boxes, not
// boxes shifted or scaled by the first.
TEST(EditorLayout, EveryWidgetGetsItsBoxAtEveryOpening)
{
    EditorFixture f;
    const std::vector<BoxRow> rows = resultTable();
    for (int opening = 1; opening <= 2; ++opening) {
        f.open();
        for (const BoxRow& r : rows)
            EXPECT_EQ(r.actual(*f.gui), r.expected) << r.widget << " at opening " << opening;
        f.close();
    }
}

TEST(EditorLayout, TheLayoutFollowsTheRootsCurrentBox)
{
    EditorFixture f;
    f.open();
    // relativeWidth and relativeHeight take fractions of the root's current box, here 1241 × 671.
    EXPECT_EQ(f.gui->relativeWidth(0.5f), 621) << "half of 1241 is 620.5, rounded up";
    EXPECT_EQ(f.gui->relativeHeight(0.5f), 336) << "half of 671 is 335.5, rounded up";

    // A layout in another box places everything by the same fractions of that box.
    f.gui->reflow(Box(0, 0, 2482, 1342));
    // Traced: 0.6684 × 2482 = 1658.97 → 1659, 0.3465 × 1342 = 465.003 → 465, and 0.94 × 2482 =
    // 2333.08 → 2333.
    EXPECT_EQ(f.gui->display()->position(), Box(1659, 465, 2333, 1155)) << "display at twice the size";
    // Widgets drawn from fixed-size pictures keep their width when the box doubles. Only their
    // places scale.
    EXPECT_EQ(f.gui->knob(0)->position().width(), 84) << "knobs keep the filmstrip's frame size";
    EXPECT_EQ(f.gui->autoGainSwitch()->position().width(), 132) << "switches keep their pictures' size";

    // The next opening lays the editor out at its own size again.
    f.open();
    // open() lays the editor out at 1241 × 671 again, so the reflow into the doubled box does not
    // persist.
    EXPECT_EQ(f.gui->display()->position(), EditorBoxes::display);
}

} // namespace
