// The display and the slider are drawn by the editor's redraw (with its worker
// threads) while the audio thread sends meter levels and host threads change
// Threshold, Ratio, Knee and Wet/Dry. Run under ThreadSanitizer, this shows
// that the values they share are free of data races; afterwards the cached
// points and positions must be those of the final parameter values.
#include "inputoutputdisplay.h"
#include "slider.h"
#include "widgetfixture.h"

#include "framework/graphics/headless.h"

#include <atomic>
#include <cmath>
#include <latch>
#include <limits>
#include <thread>

namespace {

bool samePoint(Vector a, Vector b) { return a.x == b.x && a.y == b.y; }

} // namespace

TEST(WidgetsConcurrent, MeterAndParameterChangesWhileTheEditorDraws)
{
    ClientWithHost owner;
    TestRoot*      root = mallocNew<TestRoot>(editorWidth, editorHeight, backgroundColour);
    auto*          display = mallocNew<UIInputOutputDisplay>(root->context(), owner.client);
    root->addChild(display);
    display->setPosition(displayBox);
    display->recalcPoints();
    auto* slider = mallocNew<UISlider>(root->context(), owner.floatParam(paramWetDry));
    root->addChild(slider);
    slider->reflow(sliderBox);
    root->setDrawWorkerCount(2); // the display and the slider draw on different threads
    HeadlessWindow* window = openUIHeadless(*root);

    std::atomic<bool> stop{false};
    std::atomic<long> meterUpdates{0}, thresholdChanges{0}, otherChanges{0};
    std::latch        started(4);

    std::thread audio([&] {
        constexpr float levels[] = {0.0f, 0.1f, 1.0f, 2.0f, 0.5f, 1e-4f, std::numeric_limits<float>::quiet_NaN(), 0.3f};
        started.arrive_and_wait();
        for (int n = 0; !stop.load(); ++n) {
            display->updateMeter(levels[n % 8]);
            meterUpdates.fetch_add(1);
        }
    });
    std::thread hostThreshold([&] {
        started.arrive_and_wait();
        for (int n = 0; !stop.load(); ++n) {
            owner.floatParam(paramThreshold)->setFromHost((n % 13) / 12.0);
            thresholdChanges.fetch_add(1);
        }
    });
    std::thread hostOthers([&] {
        started.arrive_and_wait();
        for (int n = 0; !stop.load(); ++n) {
            owner.floatParam(paramRatio)->setFromHost((n % 7) / 6.0);
            owner.floatParam(paramKnee)->setFromHost((n % 5) / 4.0);
            owner.floatParam(paramWetDry)->setFromHost((n % 11) / 10.0);
            otherChanges.fetch_add(1);
        }
    });

    started.arrive_and_wait();
    int frames = 0;
    while (frames < 40 || meterUpdates.load() < 100 || thresholdChanges.load() < 20 || otherChanges.load() < 20) {
        window->renderDirty();
        ++frames;
    }
    stop.store(true);
    audio.join();
    hostThreshold.join();
    hostOthers.join();
    window->renderDirty();

    // Whatever the interleaving, the last recomputation saw the last values.
    auto* fresh = mallocNew<UIInputOutputDisplay>(root->context(), owner.client);
    fresh->setPosition(displayBox);
    fresh->recalcPoints();
    EXPECT_TRUE(samePoint(display->p1(), fresh->p1())) << "p1 is stale";
    EXPECT_TRUE(samePoint(display->thresholdPoint(), fresh->thresholdPoint())) << "the threshold point is stale";
    EXPECT_TRUE(samePoint(display->p3(), fresh->p3())) << "p3 is stale";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(samePoint(display->kneePoint(i), fresh->kneePoint(i))) << "knee point " << i << " is stale";
    destroyFree(fresh);

    auto* freshSlider = mallocNew<UISlider>(root->context(), owner.floatParam(paramWetDry));
    freshSlider->reflow(sliderBox);
    EXPECT_EQ(slider->barTop(), freshSlider->barTop()) << "the bar top is stale";
    EXPECT_EQ(slider->handle()->centerY(), freshSlider->handle()->centerY()) << "the handle centre is stale";
    destroyFree(freshSlider);

    destroyFree(root);
}
