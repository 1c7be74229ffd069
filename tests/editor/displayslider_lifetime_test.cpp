// Destroyed widgets leave their parameters' listener lists: changing the
// parameters afterwards reaches only the listeners that are still alive (a
// call into a freed widget is caught by the AddressSanitizer build), also
// while the host automates from its own thread during the destruction.
#include "inputoutputdisplay.h"
#include "slider.h"
#include "widgetfixture.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

// The four parameters the display and slider listen to; the tests register, change and unregister
// all of them, and the concurrent test cycles through them by index modulo 4.
constexpr int watched[] = {paramThreshold, paramRatio, paramKnee, paramWetDry};

/// Builds widgets under `root` (or on their own); returns what must be destroyed.
using Build = std::function<UIElement*(ClientWithHost&, TestRoot&)>;

// Makes a display that is positioned, has its points computed and is bound to the client's
// parameters, but is not added under root, which only supplies the context.
UIElement* buildDisplay(ClientWithHost& owner, TestRoot& root)
{
    auto* display = mallocNew<UIInputOutputDisplay>(root.context(), owner.client);
    display->setPosition(displayBox);
    display->recalcPoints();
    return display;
}

// The slider is bound to Wet/Dry and laid out, so its handle exists before destruction.
UIElement* buildSlider(ClientWithHost& owner, TestRoot& root)
{
    auto* slider = mallocNew<UISlider>(root.context(), owner.floatParam(paramWetDry));
    slider->reflow(sliderBox);
    return slider;
}

// Ignores the given root and builds its own TestRoot holding both widgets, so destroying the
// returned tree must unregister both children.
UIElement* buildEditorTree(ClientWithHost& owner, TestRoot&)
{
    auto* tree = mallocNew<TestRoot>(editorWidth, editorHeight);
    TestRoot& t = *tree;
    t.addChild(buildDisplay(owner, t));
    t.addChild(buildSlider(owner, t));
    return tree;
}

struct Case
{
    const char* what;
    Build       build;
};

const Case cases[] = {
    {"the display", buildDisplay},
    {"the slider with its handle", buildSlider},
    {"an editor tree holding both", buildEditorTree},
};

} // namespace

TEST(WidgetLifetime, DestroyedWidgetsAreNoLongerNotified)
{
    for (const Case& c : cases) {
        ClientWithHost   owner;
        TestRoot*        root = mallocNew<TestRoot>(editorWidth, editorHeight);
        CountingListener earlier, later; // registered before and after the widgets
        for (int i : watched)
            owner.floatParam(i)->addListener(&earlier);
        UIElement* widgets = c.build(owner, *root);
        for (int i : watched)
            owner.floatParam(i)->addListener(&later);

        // The widgets are destroyed before any change, so only the two counting listeners may
        // still be called.
        destroyFree(widgets);
        for (int i : watched) {
            FloatParameter* p = owner.floatParam(i);
            p->setFromHost(0.25);
            p->beginParamEdit();
            p->setFromGUINormalized(0.75);
            p->endParamEdit();
        }
        // Each parameter changes twice, once from the host and once from the GUI edit, so every
        // listener should count 4 × 2 = 8.
        const int expected = 2 * static_cast<int>(std::size(watched));
        EXPECT_EQ(earlier.changes, expected) << "after destroying " << c.what << ", the earlier listener must still hear every change";
        EXPECT_EQ(later.changes, expected) << "after destroying " << c.what << ", the later listener must still hear every change";
        // earlier and later are destroyed before owner, so they must leave the parameters' lists
        // first.
        for (int i : watched) {
            owner.floatParam(i)->removeListener(&earlier);
            owner.floatParam(i)->removeListener(&later);
        }
        destroyFree(root);
    }
}

TEST(WidgetLifetimeConcurrent, HostAutomationWhileWidgetsAreMadeAndDestroyed)
{
    ClientWithHost    owner;
    TestRoot*         root = mallocNew<TestRoot>(editorWidth, editorHeight);
    std::atomic<bool> stop{false};
    std::atomic<long> changes{0};
    // The host thread keeps changing parameters while the main thread builds and destroys each
    // case 60 times, so notifications overlap with registration and removal.
    std::thread       host([&] {
        for (int n = 0; !stop.load(); ++n) {
            owner.floatParam(watched[n % 4])->setFromHost((n % 17) / 16.0);
            changes.fetch_add(1);
        }
    });
    for (int round = 0; round < 60; ++round)
        for (const Case& c : cases)
            destroyFree(c.build(owner, *root));
    stop.store(true);
    host.join();
    EXPECT_GT(changes.load(), 0) << "the host thread must have automated meanwhile";
    destroyFree(root);
}
