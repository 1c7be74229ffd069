// The library widgets fed from other threads while the editor draws them on
// its worker threads: a meter thread sets values, a host thread automates the
// parameters, the editor thread clicks and redraws. Run under ThreadSanitizer
// in the sanitizer build; here they also check that what is drawn is whole.
#include "widgettest.h"

#include "client/params.h"
#include "framework/core/memory.h"
#include "framework/graphics/headless.h"
#include "graphics/testelements.h"
#include "vlngui/box.h"
#include "vlngui/debugwindow.h"
#include "vlngui/fftdisplay.h"
#include "vlngui/floatlabel.h"
#include "vlngui/morvcompdisplay.h"
#include "vlngui/paramlinker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

using namespace widgettest;

// Two tests drive widgets from several threads at once. The first has a meter thread alternate one
// FloatLabel between two values while the main thread reads its text and now and then draws it.
// The second builds an editor of six widgets and a plain box on a TestRoot with three draw
// workers. A meter thread then feeds the displays, a host thread moves the three parameters, and
// the main thread clicks and renders 200 frames. Each worker loops until an atomic flag is set and
// is joined before the final checks, so those checks read state no other thread is still writing.
TEST(LibraryWidgetsConcurrent, FloatLabelTextIsAlwaysReadWhole)
{
    ASSERT_NE(testFont(), nullptr);
    UIContext  context;
    FloatLabel label(&context, testFont(), "dB", RGBA(233, 233, 233, 255));
    label.setPosition(Box(0, 0, 80, 20));
    label.setFloat(-6.0f);

    std::atomic<bool> done{false};
    // The meter alternates the two values 20000 times, then raises done; every text the reader
    // sees must be one of the two.
    std::thread       meter([&] {
        for (int i = 0; i < 20000; ++i)
            label.setFloat(i % 2 ? 123.25f : -6.0f); // "123.25 dB" and "-6.00 dB" differ in every place
        done = true;
    });
    const std::set<std::string> valid{"-6.00 dB", "123.25 dB"};
    auto                        raw = rawLayer(80, 20, RGBA(0, 0, 0, 255));
    int                         reads = 0;
    // Reading goes on until the meter has finished and at least 100 reads were made, so the check
    // still runs if the meter ends before this loop starts.
    while (!done || reads < 100) {
        const std::string text = label.text();
        ASSERT_TRUE(valid.count(text)) << "a text read while another thread sets it must be one whole text, got \""
                                       << text << "\"";
        // Every 16th read also draws the label, so drawing overlaps setFloat as well as text().
        if (++reads % 16 == 0)
            drawWhole(label, *raw);
    }
    meter.join();
}

TEST(LibraryWidgetsConcurrent, WidgetsFedFromOtherThreadsWhileTheEditorDraws)
{
    ASSERT_NE(testFont(), nullptr);
    // The parameters and the picture outlive the editor, which owns the widgets.
    LinearFloatParameter threshold(0, "Threshold", "dB", -48.0f, 0.0f, -6.0f);
    LinearFloatParameter knee(1, "Knee", "dB", 0.0f, 12.0f, 6.0f);
    LinearFloatParameter ratio(2, "Ratio", "", 1.0f, 20.0f, 4.0f);
    OwnedImage           picture(100, 100);
    fillImage(picture.toRef(), RGBA(200, 10, 10, 60));
    TestRoot root(400, 200);
    // Three draw workers make the editor draw on threads of its own while the meter and host
    // threads write.
    root.setDrawWorkerCount(3);

    UIContext* c = root.context();
    auto* bars = root.add(mallocNew<FFTDisplay>(c, &threshold), Box(0, 0, 80, 100));
    auto* single = root.add(mallocNew<SingleDisplay>(c, &picture, &knee, testFont()), Box(80, 0, 100, 100));
    auto* curve = root.add(mallocNew<MorvCompDisplay>(c, &threshold, &knee, &ratio), Box(100, 0, 201, 101));
    auto* label = root.add(mallocNew<FloatLabel>(c, testFont(), "dB", RGBA(233, 233, 233, 255)), Box(201, 0, 300, 30));
    // The linker's box spans x 201..300 and y 30..100, so the click at (250, 60) below lands on
    // it.
    auto* linker = root.add(mallocNew<ParamLinker>(c, &knee, &ratio, &picture, &picture, true, false), Box(201, 30, 300, 100));
    // The console spans x 300..400, so (398, 2) is its local (98, 2), strictly inside the 15-pixel
    // fold button at its top-right corner.
    auto* console = root.add(mallocNew<DebugWindow>(c, testFont(), 0.7f), Box(300, 0, 400, 200));
    root.add(mallocNew<UIBox>(c, RGBA(10, 20, 30, 200)), Box(0, 100, 300, 200));
    console->addParameter(&threshold, "Threshold");
    console->addParameter(&ratio, "Ratio");
    bars->initialize(80, 100, RGBA(40, 224, 59, 255));
    single->initialize(20, 100, RGBA(40, 224, 59, 255));

    HeadlessWindow*   window = openUIHeadless(root);
    std::atomic<bool> stop{false};
    std::thread       meter([&] {
        for (int i = 0; !stop; ++i) {
            // v runs 0.00 to 0.99 in steps of 0.01; bar indices 1 + i % 7 cover bars 1 to 7 only,
            // leaving bar 0 to the bound threshold parameter.
            const float v = static_cast<float>(i % 100) / 100.0f;
            bars->setValue(1 + i % 7, v);
            const float values[8] = {v, v, v, v, v, v, v, v};
            if (i % 5 == 0)
                bars->setValues(values);
            // Every 50th pass re-initialises the bars, with the alpha taken from i modulo 256, so
            // a colour changes while the draw workers may be reading it.
            if (i % 50 == 0)
                bars->initialize(80, 100, RGBA(40, 224, 59, static_cast<std::uint8_t>(i)));
            single->setValue(v, v * 0.5f);
            if (i % 50 == 0)
                single->initialize(20, 100, RGBA(static_cast<std::uint8_t>(i), 224, 59, 255));
            curve->setInput(v);
            label->setFloat(-v * 100.0f);
        }
    });
    std::thread host([&] {
        for (int i = 0; !stop; ++i) {
            // Normalised host values: threshold steps 0.0 to 0.9, knee steps of 1/7, ratio steps
            // of 0.2.
            threshold.setFromHost((i % 10) / 10.0);
            knee.setFromHost((i % 7) / 7.0);
            ratio.setFromHost((i % 5) / 5.0);
        }
    });
    for (int frame = 0; frame < 200; ++frame) {
        // Frames 0, 10, ..., 190 give 20 press-and-release pairs on the linker and on the fold
        // button, an even count for each.
        if (frame % 10 == 0) {
            window->mouseClick(250, 60, mouseButtonLeft);
            window->mouseRelease(250, 60, mouseButtonLeft);
            window->mouseClick(398, 2, mouseButtonLeft);
            window->mouseRelease(398, 2, mouseButtonLeft);
        }
        window->renderDirty();
    }
    stop = true;
    meter.join();
    host.join();

    // Settled: one more redraw shows the last values.
    bars->setValue(7, 1.0f);
    window->renderDirty();
    // Bar 7 takes columns 70..79 of the 80-wide display at the origin, so (75, 0) is its top row,
    // which a value of 1.0 reaches.
    EXPECT_EQ(window->image().pixel(75, 0), RGBA(40, 224, 59, 255)) << "bar 7 at 1.0 fills its column to the top";
    EXPECT_TRUE(linker->isLinked()) << "an even number of presses leaves the toggle as it started";
    EXPECT_FALSE(console->isMinimized()) << "an even number of presses leaves the console open";
    root.closeUI();
}
