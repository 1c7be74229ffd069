// Every widget bound to parameters listens to them while it lives and leaves
// their listener lists when destroyed: a change after the destruction reaches
// no freed element (AddressSanitizer reports it in the sanitizer build) and
// marks nothing dirty.
#include "widgettest.h"

#include "client/params.h"
#include "framework/core/memory.h"
#include "vlngui/debugwindow.h"
#include "vlngui/fftdisplay.h"
#include "vlngui/morvcompdisplay.h"
#include "vlngui/paramlinker.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace widgettest;

namespace {

// Each test case builds a fresh set of these four, so listener lists never carry over from one
// case to the next; the three float parameters and the bool are the ones the widgets below bind
// to.
struct Parameters
{
    LinearFloatParameter threshold{0, "Threshold", "dB", -48.0f, 0.0f, -6.0f};
    LinearFloatParameter knee{1, "Knee", "dB", 0.0f, 12.0f, 6.0f};
    LinearFloatParameter ratio{2, "Ratio", "", 1.0f, 20.0f, 4.0f};
    BoolParameter        autoGain{3, "Auto-Gain", true};
};

/// Counts the changes it hears, to show that the lists still work for others.
struct CountingListener : IParameterListener
{
    // Only changes are counted; begin and end of an edit are ignored, since the check after
    // destruction compares this count with the number of bound parameters.
    void onParameterChanged(Parameter*) override { ++changes; }
    void onBeginParameterEdit(Parameter*) override {}
    void onEndParameterEdit(Parameter*) override {}
    int  changes = 0;
};

} // namespace

TEST(WidgetLifetime, BoundWidgetsLeaveTheirParametersListenersWhenDestroyed)
{
    // make builds the widget on the heap, bound lists each parameter it is expected to listen to
    // exactly once, and redrawsOnChange says whether a change of one of them must mark the context
    // dirty.
    struct Case
    {
        const char*                                                         name;
        std::function<UIElement*(UIContext*, Parameters&)>                  make;
        std::function<std::vector<Parameter*>(Parameters&)>                 bound;
        bool                                                                redrawsOnChange;
    };
    // Static, so the one 4 × 4 image outlives every ParamLinker built in the loop; it serves as
    // both of its pictures.
    static OwnedImage picture(4, 4);
    const Case        cases[] = {
        {"FFTDisplay", [](UIContext* c, Parameters& p) -> UIElement* { return mallocNew<FFTDisplay>(c, &p.threshold); },
         [](Parameters& p) { return std::vector<Parameter*>{&p.threshold}; }, true},
        {"MorvCompDisplay",
         [](UIContext* c, Parameters& p) -> UIElement* {
             return mallocNew<MorvCompDisplay>(c, &p.threshold, &p.knee, &p.ratio);
         },
         [](Parameters& p) { return std::vector<Parameter*>{&p.threshold, &p.knee, &p.ratio}; }, true},
        {"DebugWindow",
         [](UIContext* c, Parameters& p) -> UIElement* {
             auto* console = mallocNew<DebugWindow>(c, testFont(), 1.0f);
             console->addParameter(&p.threshold, "Threshold");
             console->addParameter(&p.autoGain, "Auto-Gain");
             // Threshold is registered a second time, so the console must also leave a list it
             // joined twice; bound still names it once, so after destruction exactly one
             // notification per distinct parameter is expected.
             console->addParameter(&p.threshold, "Threshold again");
             return console;
         },
         [](Parameters& p) { return std::vector<Parameter*>{&p.threshold, &p.autoGain}; }, true},
        {"ParamLinker",
         [](UIContext* c, Parameters& p) -> UIElement* {
             // The toggle is bound to knee and ratio but is listed with redrawsOnChange false: it
             // must leave their lists without ever having redrawn for them.
             return mallocNew<ParamLinker>(c, &p.knee, &p.ratio, &picture, &picture, true, false);
         },
         [](Parameters& p) { return std::vector<Parameter*>{&p.knee, &p.ratio}; }, false},
    };
    // Context, parameters and listener are declared inside the loop, so each case starts with
    // empty listener lists and nothing dirty from the case before.
    for (const Case& c : cases) {
        UIContext        context;
        Parameters       parameters;
        CountingListener others;
        // The counting listener joins before the widget, so after the widget leaves, the lists
        // must still hold it.
        for (Parameter* p : c.bound(parameters))
            p->addListener(&others);

        UIElement* widget = c.make(&context, parameters);
        widget->setPosition(Box(0, 0, 40, 30));
        for (Parameter* p : c.bound(parameters)) {
            // Clears what construction, setPosition or the previous parameter marked, so the check
            // below sees only this one change.
            takeDirty(context);
            // 0.25 and the later 0.75 are normalised values that differ from each other, so each
            // of the two rounds is a real change to report.
            p->setFromHost(0.25);
            EXPECT_EQ(takeDirty(context), c.redrawsOnChange)
                << c.name << (c.redrawsOnChange ? " must redraw on a change of " : " must not redraw on a change of ")
                << p->name();
        }

        // Frees the widget built with mallocNew; every change below must reach only the remaining
        // listeners.
        destroyFree(widget);
        takeDirty(context);
        // Resets the count so that only the changes made after the destruction are compared.
        others.changes = 0;
        for (Parameter* p : c.bound(parameters))
            p->setFromHost(0.75);
        EXPECT_FALSE(takeDirty(context)) << "a destroyed " << c.name << " must no longer hear its parameters";
        // One notification per bound parameter, e.g. 2 for the console although it registered
        // threshold twice.
        EXPECT_EQ(others.changes, static_cast<int>(c.bound(parameters).size()))
            << "the other listeners of " << c.name << "'s parameters must still be told";
        // Removed before the parameters go out of scope at the end of the iteration.
        for (Parameter* p : c.bound(parameters))
            p->removeListener(&others);
    }
}
