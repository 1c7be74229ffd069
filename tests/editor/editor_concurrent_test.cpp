// The editor while all its threads run at once, as in a host: the control thread
// automates every parameter and switches the program, the audio thread processes
// and hands the meter level to the editor, the editor thread redraws and edits
// with the mouse. Run under ThreadSanitizer by the test script. At the end the
// instance is destroyed while the audio thread still holds the editor.
#include "client/preset.h"
#include "editorfixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Each thread runs at least this long and this many rounds (sanitizers slow
// the redraws down a lot), and all stop after the time limit at the latest.
constexpr auto minimumTime = 3s;
constexpr auto timeLimit   = 60s;
constexpr long minimumRounds = 20;

TEST(EditorConcurrent, AutomationAudioAndRedrawsRunTogetherAndTeardownWaitsForTheAudioThread)
{
    MorvaneClient* client = makeClient<MorvaneClient>();
    auto* gui = static_cast<MorvaneGUI*>(client->graphics());
    HeadlessWindow* window = openUIHeadless(*gui);

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, redraws{0}, automations{0};

    std::thread control([&] {
        for (long i = 0; !stop.load(); ++i) {
            for (int p = 0; p < numMorvaneParams; ++p)
                client->setParameterFromHost(p, static_cast<double>((i * 7 + p * 3) % 11) / 10.0);
            if (i % 16 == 0)
                client->presetBank().loadPresetFromHost(0);
            automations.fetch_add(1);
        }
    });

    // The audio thread, as the adapter drives it; after `stop` it takes the editor
    // and keeps it until `release`.
    std::atomic<bool> holding{false}, release{false};
    std::thread audio([&] {
        client->resetFromHost(48000.0, 1024, 2, 2);
        std::vector<float> left(1024), right(1024), outL(1024), outR(1024);
        const float* in[2]  = {left.data(), right.data()};
        float*       out[2] = {outL.data(), outR.data()};
        long t = 0;
        while (!stop.load()) {
            const float amplitude = static_cast<float>(t / 48000 % 4) * 0.25f;
            for (int i = 0; i < 1024; ++i, ++t)
                left[i] = right[i] = amplitude * std::sin(static_cast<float>(t) * 0.13f);
            client->processAudioFromHost(in, out, 1024, TimeInfo{});
            blocks.fetch_add(1);
        }
        IGraphics* held = client->graphicsAcquire();
        while (!held) {
            std::this_thread::yield();
            held = client->graphicsAcquire();
        }
        holding.store(true);
        while (!release.load())
            std::this_thread::sleep_for(1ms);
        static_cast<MorvaneGUI*>(held)->updateMeter(0.5f); // the editor is still whole
        client->graphicsRelease();
    });

    std::thread editor([&] {
        const Box k = EditorBoxes::knobs[2], s = EditorBoxes::bypassSwitch, m = EditorBoxes::slider;
        for (int i = 0; !stop.load(); ++i) {
            window->tick(1.0 / 60.0);
            window->renderDirty();
            redraws.fetch_add(1);
            switch (i % 4) {
                case 0: // a drag on the Release knob
                    window->mouseClick((k.minX + k.maxX) / 2, (k.minY + k.maxY) / 2, mouseButtonLeft);
                    window->mouseMove((k.minX + k.maxX) / 2, (k.minY + k.maxY) / 2 - 10 + i % 20, windowLeftButton);
                    window->mouseRelease((k.minX + k.maxX) / 2, k.minY, mouseButtonLeft);
                    break;
                case 1: // the Bypass switch
                    window->mouseClick(s.minX + 30, s.minY + 20, mouseButtonLeft);
                    window->mouseRelease(s.minX + 30, s.minY + 20, mouseButtonLeft);
                    break;
                case 2: // the Mix slider
                    window->mouseClick((m.minX + m.maxX) / 2, m.minY + 40, mouseButtonLeft);
                    window->mouseMove((m.minX + m.maxX) / 2, m.minY + 40 + i % 30, windowLeftButton);
                    window->mouseRelease((m.minX + m.maxX) / 2, m.minY + 40, mouseButtonLeft);
                    break;
                default: // the Auto-Gain switch, which enables and disables the Gain controls
                    window->mouseClick(EditorBoxes::autoGainSwitch.minX + 30, EditorBoxes::autoGainSwitch.minY + 20,
                                       mouseButtonLeft);
                    window->mouseRelease(EditorBoxes::autoGainSwitch.minX + 30,
                                         EditorBoxes::autoGainSwitch.minY + 20, mouseButtonLeft);
                    break;
            }
        }
    });

    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const bool enough  = elapsed >= minimumTime && blocks.load() >= minimumRounds
                         && redraws.load() >= minimumRounds && automations.load() >= minimumRounds;
        if (enough || elapsed >= timeLimit)
            break;
        std::this_thread::sleep_for(10ms);
    }
    stop.store(true);
    control.join();
    editor.join();
    EXPECT_GE(blocks.load(), minimumRounds) << "the audio thread hardly ran";
    EXPECT_GE(redraws.load(), minimumRounds) << "the editor thread hardly ran";
    EXPECT_GE(automations.load(), minimumRounds) << "the control thread hardly ran";

    // Teardown must wait while the audio thread holds the editor.
    while (!holding.load())
        std::this_thread::sleep_for(1ms);
    std::atomic<bool> destroyed{false};
    std::thread host([&] {
        destroyFree(client);
        destroyed.store(true);
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(destroyed.load()) << "the editor was destroyed while the audio thread held it";
    release.store(true);
    audio.join();
    host.join();
    EXPECT_TRUE(destroyed.load());
}

} // namespace
