// The widgets while the host changes their parameters on one thread and the
// editor redraws them on another (and on its drawing workers): free of data
// races (this suite also runs under ThreadSanitizer), read-outs never showing a
// half-written text, and the last text always that of the last value.
#include "fixtures.h"

#include "flatwidgets/flatknob.h"
#include "flatwidgets/imageswitch.h"
#include "framework/graphics/font.h"
#include "gainknob.h"
#include "knobtrail.h"
#include "vlngui/paramlabel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

using namespace widgets_test;

namespace {

std::unique_ptr<Font> readoutFont()
{
    const auto bytes = embeddedResource(resourceReadoutFont);
    return std::make_unique<Font>(bytes.data(), bytes.size());
}

} // namespace

TEST(WidgetsConcurrent, HostChangesWhileTheEditorDraws)
{
    PluginParams params;
    ImagePtr     switchOn = loadPicture(resourceSwitchOn), switchOff = loadPicture(resourceSwitchOff);
    ImagePtr     filmstrip = loadPicture(resourceKnobFilmstrip);
    auto         font = readoutFont();
    FloatParameter* threshold = params.floatParam(paramThreshold);
    FloatParameter* release   = params.floatParam(paramRelease);
    FloatParameter* gain      = params.floatParam(paramGain);
    BoolParameter*  onOff     = params.boolParam(paramOnOff);

    TestRoot root(400, 200);
    root.setDrawWorkerCount(2);
    UIContext* c = root.context();
    auto* ring      = root.add(mallocNew<UIKnobTrail>(c, gain), Box(0, 0, 137, 99));
    root.add(mallocNew<UIKnobTrail>(c, threshold), Box(140, 0, 277, 99));
    root.add(mallocNew<UIFilmstripKnob>(c, threshold, filmstrip.get(), 260), Box(166, 7, 250, 91));
    auto* gainKnob  = root.add(mallocNew<UIGainKnob>(c, gain, filmstrip.get(), 260), Box(26, 7, 110, 91));
    auto* thrLabel  = root.add(mallocNew<UIParamLabel>(c, threshold, font.get(), RGBA(233, 233, 233, 255), 19),
                               Box(0, 110, 94, 145));
    auto* relLabel  = root.add(mallocNew<UIParamLabel>(c, release, font.get(), RGBA(233, 233, 233, 255), 19),
                               Box(100, 110, 194, 145));
    root.add(mallocNew<UIImageSwitch>(c, onOff, switchOff.get(), switchOn.get()), Box(200, 110, 332, 161));
    HeadlessWindow* window = openUIHeadless(root);

    constexpr int changes = 400;
    std::atomic<bool> hostDone{false};
    std::thread host([&] {
        for (int i = 0; i < changes; ++i) {
            const bool odd = (i & 1) != 0;
            threshold->setFromHost(odd ? 0.0 : 1.0);   // "-48 dB" / "0 dB"
            release->setFromHost(odd ? 1.0 : 0.0);     // "5000 ms" / "20 ms"
            gain->setFromHost(odd ? 0.25 : 0.75);
            onOff->setFromHost(odd ? 0.0 : 1.0);
            ring->setDisabled(odd);                    // as the editor does on an Auto-Gain change
            gainKnob->setDisabled(odd);
        }
        hostDone = true;
    });

    int torn = 0, draws = 0;
    std::string seen;
    while (!hostDone || draws == 0) {
        window->renderDirty();
        ++draws;
        const std::string t = std::string(thrLabel->text().view());
        const std::string r = std::string(relLabel->text().view());
        if (t != "-48 dB" && t != "0 dB" && t != "-6 dB")
            ++torn, seen = t;
        if (r != "5000 ms" && r != "20 ms" && r != "1000 ms")
            ++torn, seen = r;
    }
    host.join();
    EXPECT_EQ(torn, 0) << "a read-out showed a text of no value, e.g. \"" << seen << "\"";

    // The last change is the one shown.
    window->renderDirty();
    EXPECT_EQ(thrLabel->text().view(), "-48 dB");
    EXPECT_EQ(relLabel->text().view(), "5000 ms");
    EXPECT_TRUE(ring->isDisabled());
    EXPECT_TRUE(gainKnob->isDisabled());
}
