// What every widget owes the editor: drawn over two dirty rectangles it gives
// the pixels of one full draw. (That a destroyed widget has left its
// parameters' listener lists is tested for every kind in
// editor/widgetlifetime_test.cpp.)
#include "fixtures.h"

#include "flatwidgets/flatknob.h"
#include "flatwidgets/imageswitch.h"
#include "framework/graphics/font.h"
#include "gainknob.h"
#include "knobtrail.h"
#include "vlngui/paramlabel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>

using namespace widgets_test;

namespace {

/// The editor's shared resources: pictures and font.
struct Resources
{
    // Each fixture loads its own pictures. The test body checks that they loaded before any widget
    // is built.
    ImagePtr switchOn   = loadPicture(resourceSwitchOn);
    ImagePtr switchOff  = loadPicture(resourceSwitchOff);
    ImagePtr filmstrip  = loadPicture(resourceKnobFilmstrip);
    ImagePtr fbLit      = loadPicture(resourceFBLit);
    ImagePtr fbUnlit    = loadPicture(resourceFBUnlit);
    std::unique_ptr<Font> font;

    Resources()
    {
        const auto bytes = embeddedResource(resourceReadoutFont);
        font = std::make_unique<Font>(bytes.data(), bytes.size());
    }
};

// Widgets are made with mallocNew, so the unique_ptr releases them through destroyFree rather than
// delete.
struct ElementDeleter
{
    void operator()(UIElement* e) const noexcept { destroyFree(e); }
};
using ElementPtr = std::unique_ptr<UIElement, ElementDeleter>;

/// One widget as the editor makes it, with the size of its editor box.
struct WidgetCase
{
    // w and h are both the widget's box size and the size of the layers it is drawn into.
    const char* name;
    int         w, h;
    // make may set parameters from the host before it builds the widget, so the draw shows a state
    // other than the default.
    std::function<ElementPtr(UIContext*, PluginParams&, Resources&)> make;
};

const WidgetCase widgetCases[] = {
    {"Bypass switch", 132, 51,
     [](UIContext* c, PluginParams& p, Resources& r) {
         return ElementPtr(mallocNew<UIImageSwitch>(c, p.boolParam(paramOnOff), r.switchOff.get(), r.switchOn.get()));
     }},
    {"FB indicator", 14, 11,
     [](UIContext* c, PluginParams& p, Resources& r) {
         return ElementPtr(
             mallocNew<UIImageSwitch>(c, p.boolParam(paramDetectorInput), r.fbUnlit.get(), r.fbLit.get()));
     }},
    {"Threshold ring", 137, 99,
     [](UIContext* c, PluginParams& p, Resources&) {
         p.floatParam(paramThreshold)->setFromHost(0.61);
         return ElementPtr(mallocNew<UIKnobTrail>(c, p.floatParam(paramThreshold)));
     }},
    {"disabled Gain ring", 137, 99,
     [](UIContext* c, PluginParams& p, Resources&) {
         p.floatParam(paramGain)->setFromHost(0.93);
         auto* ring = mallocNew<UIKnobTrail>(c, p.floatParam(paramGain));
         // The disabled flag is set before the test draws anything, so every draw covers the
         // disabled look.
         ring->setDisabled(true);
         return ElementPtr(ring);
     }},
    {"Attack knob", 84, 84,
     [](UIContext* c, PluginParams& p, Resources& r) {
         p.floatParam(paramAttack)->setFromHost(0.3);
         return ElementPtr(mallocNew<UIFilmstripKnob>(c, p.floatParam(paramAttack), r.filmstrip.get(), 260));
     }},
    {"disabled Gain knob", 84, 84,
     [](UIContext* c, PluginParams& p, Resources& r) {
         p.floatParam(paramGain)->setFromHost(0.8);
         auto* knob = mallocNew<UIGainKnob>(c, p.floatParam(paramGain), r.filmstrip.get(), 260);
         knob->setDisabled(true);
         return ElementPtr(knob);
     }},
    {"Threshold read-out", 94, 35,
     [](UIContext* c, PluginParams& p, Resources& r) {
         return ElementPtr(
             mallocNew<UIParamLabel>(c, p.floatParam(paramThreshold), r.font.get(), RGBA(233, 233, 233, 255), 19));
     }},
    {"Wet/Dry read-out", 55, 35,
     [](UIContext* c, PluginParams& p, Resources& r) {
         return ElementPtr(
             mallocNew<UIParamLabel>(c, p.floatParam(paramWetDry), r.font.get(), RGBA(233, 233, 233, 255), 19));
     }},
};

// googletest calls this to print a case by its name in failure messages.
void PrintTo(const WidgetCase& c, std::ostream* os) { *os << c.name; }

class EachWidget : public testing::TestWithParam<WidgetCase>
{
protected:
    PluginParams params;
    Resources    resources;
    UIContext    context;
};

// Only letters and digits are kept, so "Wet/Dry read-out" becomes "WetDryreadout", because
// googletest test names may not hold blanks or slashes.
std::string caseName(const testing::TestParamInfo<WidgetCase>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

} // namespace

TEST_P(EachWidget, TwoDirtyRectanglesGiveThePixelsOfOneFullDraw)
{
    const WidgetCase& c = GetParam();
    ASSERT_TRUE(resources.switchOn && resources.filmstrip && resources.fbLit && resources.font->valid());
    ElementPtr widget = c.make(&context, params, resources);
    // The offset (31, 17) makes the box's coordinates differ from the element-local rectangles
    // passed to draw.
    widget->setPosition(Box(31, 17, 31 + c.w, 17 + c.h));

    ImagePtr full = patternedLayer(c.w, c.h);
    const ImagePtr before = copyOf(*full);
    drawWhole(*widget, *full);
    // The full draw must change something on the patterned layer; otherwise an empty draw would
    // pass the comparison.
    ASSERT_GT(differingPixels(*full, *before), 0) << c.name << " drew nothing, so the comparison proves nothing";

    // Rectangles as the redraw hands them: disjoint, element-local. The first two
    // splits cover the box; the last leaves parts of it out.
    const int w = c.w, h = c.h;
    // For the 94 × 35 read-out, the first split cuts at x = 31 and the second at y = 18. The third
    // covers (1, 2)–(47, 17) and (48, 11)–(93, 35), so column 47 and the outer rows and columns
    // stay out.
    const std::vector<std::vector<Box>> splits = {
        {Box(0, 0, w / 3, h), Box(w / 3, 0, w, h)},
        {Box(0, 0, w, h / 2 + 1), Box(0, h / 2 + 1, w, h)},
        {Box(1, 2, w / 2, h / 2), Box(w / 2 + 1, h / 3, w - 1, h)},
    };
    for (const std::vector<Box>& rects : splits) {
        // Each split starts from the untouched pattern, not from an earlier split's result.
        ImagePtr split = copyOf(*before);
        draw(*widget, *split, rects);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Only rects[0] and rects[1] are tested, which holds because every split above has
                // exactly two rectangles.
                const bool inside = rects[0].contains(x, y) || rects[1].contains(x, y);
                // Pixels inside a rectangle must equal the full draw, and pixels outside both must
                // still equal the pattern.
                wrong += !(split->pixel(x, y) == (inside ? full : before)->pixel(x, y));
            }
        EXPECT_EQ(wrong, 0) << c.name << " over (" << rects[0].minX << ", " << rects[0].minY << ")-(" << rects[0].maxX
                            << ", " << rects[0].maxY << ") and (" << rects[1].minX << ", " << rects[1].minY << ")-("
                            << rects[1].maxX << ", " << rects[1].maxY
                            << "): pixels differ from one full draw, or lie outside both rectangles and changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Widgets, EachWidget, testing::ValuesIn(widgetCases), caseName);
