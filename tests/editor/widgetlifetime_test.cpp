// Every widget that listens to parameters, of the editor's own and of the
// widget library, leaves their listener lists when destroyed: a change
// afterwards reaches no freed widget (a call into one is a use-after-free that
// the AddressSanitizer build reports), marks nothing dirty, and still reaches
// the listeners registered before and after it. The same holds while the host
// automates from its own thread as widgets are made and destroyed.
#include "widgetfixture.h"

#include "flatwidgets/fixtures.h"
#include "flatwidgets/flatknob.h"
#include "flatwidgets/imageswitch.h"
#include "framework/graphics/font.h"
#include "gainknob.h"
#include "inputoutputdisplay.h"
#include "knobtrail.h"
#include "slider.h"
#include "vlngui/debugwindow.h"
#include "vlngui/fftdisplay.h"
#include "vlngui/morvcompdisplay.h"
#include "vlngui/paramlabel.h"
#include "vlngui/paramlinker.h"

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

using widgets_test::ImagePtr;
using widgets_test::loadPicture;
using widgets_test::PluginParams;

namespace {

/// The pictures and the font the widgets are made with.
struct Resources
{
    ImagePtr              switchOn  = loadPicture(resourceSwitchOn);
    ImagePtr              switchOff = loadPicture(resourceSwitchOff);
    ImagePtr              filmstrip = loadPicture(resourceKnobFilmstrip);
    OwnedImage            small{4, 4};
    std::unique_ptr<Font> font;

    Resources()
    {
        const auto bytes = embeddedResource(resourceReadoutFont);
        font = std::make_unique<Font>(bytes.data(), bytes.size());
    }
};

/// `widget` with the box `box`.
UIElement* placed(UIElement* widget, Box box)
{
    widget->setPosition(box);
    return widget;
}

UIElement* makeDisplay(UIContext* c, PluginParams& p)
{
    auto* display = mallocNew<UIInputOutputDisplay>(c, p.client);
    display->setPosition(displayBox);
    display->recalcPoints();
    return display;
}

UIElement* makeSlider(UIContext* c, PluginParams& p)
{
    auto* slider = mallocNew<UISlider>(c, p.floatParam(paramWetDry));
    slider->reflow(sliderBox);
    return slider;
}

/// One kind of widget as the editor (or a user of the library) makes it: the
/// parameters it listens to, and whether a change of one of them redraws it.
struct WidgetKind
{
    const char*      name;
    std::vector<int> bound;
    bool             redrawsOnChange;
    std::function<UIElement*(UIContext*, PluginParams&, Resources&)> make;
};

const WidgetKind widgetKinds[] = {
    {"picture switch", {paramOnOff}, true,
     [](UIContext* c, PluginParams& p, Resources& r) {
         return placed(mallocNew<UIImageSwitch>(c, p.boolParam(paramOnOff), r.switchOff.get(), r.switchOn.get()),
                       Box(0, 0, 132, 51));
     }},
    {"knob ring", {paramThreshold}, true,
     [](UIContext* c, PluginParams& p, Resources&) {
         return placed(mallocNew<UIKnobTrail>(c, p.floatParam(paramThreshold)), Box(0, 0, 137, 99));
     }},
    {"filmstrip knob", {paramAttack}, true,
     [](UIContext* c, PluginParams& p, Resources& r) {
         return placed(mallocNew<UIFilmstripKnob>(c, p.floatParam(paramAttack), r.filmstrip.get(), 260),
                       Box(0, 0, 84, 84));
     }},
    {"Gain knob", {paramGain}, true,
     [](UIContext* c, PluginParams& p, Resources& r) {
         return placed(mallocNew<UIGainKnob>(c, p.floatParam(paramGain), r.filmstrip.get(), 260), Box(0, 0, 84, 84));
     }},
    {"read-out", {paramRelease}, true,
     [](UIContext* c, PluginParams& p, Resources& r) {
         return placed(
             mallocNew<UIParamLabel>(c, p.floatParam(paramRelease), r.font.get(), RGBA(233, 233, 233, 255), 19),
             Box(0, 0, 94, 35));
     }},
    {"transfer-curve display", {paramThreshold, paramRatio, paramKnee}, true,
     [](UIContext* c, PluginParams& p, Resources&) { return makeDisplay(c, p); }},
    {"slider with its handle", {paramWetDry}, true,
     [](UIContext* c, PluginParams& p, Resources&) { return makeSlider(c, p); }},
    {"parent holding the display and the slider", {paramThreshold, paramRatio, paramKnee, paramWetDry}, true,
     [](UIContext* c, PluginParams& p, Resources&) {
         // Destroying an element destroys its children: their listeners go with them.
         auto* parent = mallocNew<UIElement>(c, flagRaw);
         parent->setPosition(Box(0, 0, editorWidth, editorHeight));
         parent->addChild(makeDisplay(c, p));
         parent->addChild(makeSlider(c, p));
         return parent;
     }},
    {"FFTDisplay", {paramThreshold}, true,
     [](UIContext* c, PluginParams& p, Resources&) {
         return placed(mallocNew<FFTDisplay>(c, p.floatParam(paramThreshold)), Box(0, 0, 40, 30));
     }},
    {"MorvCompDisplay", {paramThreshold, paramKnee, paramRatio}, true,
     [](UIContext* c, PluginParams& p, Resources&) {
         return placed(mallocNew<MorvCompDisplay>(c, p.floatParam(paramThreshold), p.floatParam(paramKnee),
                                                  p.floatParam(paramRatio)),
                       Box(0, 0, 40, 30));
     }},
    {"DebugWindow", {paramThreshold, paramDetectorInput}, true,
     [](UIContext* c, PluginParams& p, Resources& r) {
         auto* console = mallocNew<DebugWindow>(c, r.font.get(), 1.0f);
         console->addParameter(p.floatParam(paramThreshold), "Threshold");
         console->addParameter(p.boolParam(paramDetectorInput), "Detector Input");
         console->addParameter(p.floatParam(paramThreshold), "Threshold again"); // listed twice, left twice
         return placed(console, Box(0, 0, 40, 30));
     }},
    {"ParamLinker", {paramKnee, paramRatio}, false,
     [](UIContext* c, PluginParams& p, Resources& r) {
         return placed(
             mallocNew<ParamLinker>(c, p.floatParam(paramKnee), p.floatParam(paramRatio), &r.small, &r.small, true, false),
             Box(0, 0, 40, 30));
     }},
};

/// Whether anything was marked dirty since the last call; empties the list.
bool takeDirty(UIContext& context)
{
    Vec<Box> boxes;
    context.dirtyListRaw().takeAll(boxes);
    return !boxes.empty();
}

/// Every way a parameter changes: from the host, and from the editor inside a gesture.
void changeEveryWay(Parameter* p)
{
    p->setFromHost(0.25);
    p->beginParamEdit();
    if (auto* f = dynamic_cast<FloatParameter*>(p))
        f->setFromGUINormalized(0.75);
    else
        static_cast<BoolParameter*>(p)->toggleFromGUI();
    p->endParamEdit();
}
constexpr int changesEveryWay = 2;

} // namespace

TEST(WidgetLifetime, DestroyedWidgetsAreNoLongerNotified)
{
    Resources resources;
    ASSERT_TRUE(resources.switchOn && resources.filmstrip && resources.font->valid());
    for (const WidgetKind& kind : widgetKinds) {
        PluginParams     params;
        UIContext        context;
        CountingListener earlier, later; // registered before and after the widget
        for (int i = 0; i < numMorvaneParams; ++i)
            params.client->param(i)->addListener(&earlier);
        UIElement* widget = kind.make(&context, params, resources);
        for (int i = 0; i < numMorvaneParams; ++i)
            params.client->param(i)->addListener(&later);

        // It listens: otherwise the silence below would prove nothing.
        for (int i : kind.bound) {
            takeDirty(context);
            params.client->param(i)->setFromHost(0.4);
            EXPECT_EQ(takeDirty(context), kind.redrawsOnChange)
                << "the " << kind.name << (kind.redrawsOnChange ? " must redraw" : " must not redraw")
                << " on a change of " << params.client->param(i)->name();
        }

        destroyFree(widget);
        takeDirty(context);
        earlier.changes = later.changes = 0;
        for (int i = 0; i < numMorvaneParams; ++i)
            changeEveryWay(params.client->param(i));
        EXPECT_FALSE(takeDirty(context)) << "a destroyed " << kind.name << " still heard its parameters";
        const int expected = changesEveryWay * numMorvaneParams;
        EXPECT_EQ(earlier.changes, expected)
            << "after destroying the " << kind.name << ", the listener before it must still hear every change";
        EXPECT_EQ(later.changes, expected)
            << "after destroying the " << kind.name << ", the listener after it must still hear every change";
        for (int i = 0; i < numMorvaneParams; ++i) {
            params.client->param(i)->removeListener(&earlier);
            params.client->param(i)->removeListener(&later);
        }
    }
}

TEST(WidgetLifetimeConcurrent, WidgetsMadeAndDestroyedWhileTheHostChangesTheirParameters)
{
    Resources         resources;
    PluginParams      params;
    UIContext         context;
    FloatParameter*   ratio = params.floatParam(paramRatio);
    std::atomic<bool> stop{false};
    std::atomic<long> changes{0};
    std::latch        started(2);
    std::thread       host([&] {
        started.arrive_and_wait();
        for (int n = 0; !stop.load(); ++n) {
            params.client->param(n % numMorvaneParams)->setFromHost((n % 17) / 16.0);
            changes.fetch_add(1);
        }
        ratio->setFromHost(1.0); // 20, the last value
    });

    struct LabelDeleter
    {
        void operator()(UIParamLabel* l) const noexcept { destroyFree(l); }
    };
    std::vector<std::unique_ptr<UIParamLabel, LabelDeleter>> labels; // made meanwhile, kept
    started.arrive_and_wait();
    for (int round = 0; round < 50 || changes.load() < 1000; ++round) {
        for (const WidgetKind& kind : widgetKinds)
            destroyFree(kind.make(&context, params, resources));
        labels.emplace_back(mallocNew<UIParamLabel>(&context, ratio, resources.font.get(), RGBA(233, 233, 233, 255), 19));
    }
    stop.store(true);
    host.join();
    for (const auto& label : labels)
        EXPECT_EQ(label->text().view(), "20 ") << "a read-out made during host changes kept an older text";
}
