// The editor through the built Morvane.so, as a host shows it: the size it
// reports, its window as a child of the host's window showing exactly what the
// editor draws, a user's drag reaching the host as a gesture, host automation
// and audio showing in the window, and closing and reopening.
#include "editor/editorfixture.h"
#include "reference.h"
#include "support/hostwindow.h"
#include "support/vsthost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace {

using B = EditorBoxes;
using namespace std::chrono_literals;

/// Whether two pictures agree inside `box` (or outside it, with `outside`).
bool sameIn(const OwnedImage& a, const OwnedImage& b, const Box& box, bool outside = false)
{
    // Stops at the first mismatch; with outside false only pixels inside box are compared, and
    // with outside true only pixels outside it, over a's size, so b must be at least that large.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (box.contains(x, y) != outside && !(a.pixel(x, y) == b.pixel(x, y)))
                return false;
    return true;
}

class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // plugin.e is null when the plug-in did not load, and host.ready() is false without an X
        // display, in which case problem() gives the reason.
        ASSERT_NE(plugin.e, nullptr);
        ASSERT_TRUE(host.ready()) << host.problem();
        // Clears the recorded host callbacks, so each test sees only the calls it caused.
        HostRecorder::clear();
    }

    void TearDown() override
    {
        // Skipped when no instance is loaded.
        if (plugin.e)
            plugin.dispatch(effEditClose);
    }

    /// effEditOpen with the host's window; waits until the editor's window is there.
    void openEditor()
    {
        // effEditOpen returns 1 when it opens; the editor's window is then awaited as the host's
        // single mapped child.
        ASSERT_EQ(plugin.dispatch(effEditOpen, 0, 0, host.handle()), 1) << "the editor did not open";
        ASSERT_TRUE(host.waitForChildren(1)) << "no editor window appeared in the host's window";
    }

    /// Waits until the window shows exactly `expected`.
    ::testing::AssertionResult showsExactly(const OwnedImage& expected)
    {
        OwnedImage shown;
        // Polls until the window matches inside B::window; on timeout, sameImage on the last
        // capture gives the failure result.
        if (host.captureUntil(shown, [&](const OwnedImage& s) { return sameIn(s, expected, B::window); }))
            return ::testing::AssertionSuccess();
        return sameImage(shown.toRef(), expected.toRef());
    }

    PluginInstance plugin;
    // The host window is exactly the editor's size, so the editor's child window is expected to
    // fill it.
    HostWindow     host{B::window.width(), B::window.height()};
};

TEST_F(EditorWindow, OpensAsAChildOfTheHostWindowShowingTheEditorAndReopens)
{
    ERect* rect = nullptr;
    // effEditGetRect stores a pointer to the plug-in's ERect in rect.
    ASSERT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1) << "the plug-in must report its editor's size";
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 1241) << "editor width";
    EXPECT_EQ(rect->bottom - rect->top, 671) << "editor height";

    OwnedImage expected;
    referencePicture(expected);
    // The editor is opened twice to show that closing leaves the plug-in able to open again with
    // the same picture.
    for (int opening = 1; opening <= 2; ++opening) {
        openEditor();
        EXPECT_EQ(host.childBox(0), B::window) << "the editor's window fills the host's, opening " << opening;
        EXPECT_TRUE(showsExactly(expected)) << "the window must show the editor's picture, opening " << opening;
        EXPECT_EQ(plugin.dispatch(effEditClose), 1);
        // The child count must fall back to 0, or the next openEditor could pass its wait on the
        // old window.
        EXPECT_TRUE(host.waitForChildren(0)) << "closing must remove the editor's window, opening " << opening;
    }
}

TEST_F(EditorWindow, ADragOnTheThresholdKnobIsOneGestureForTheHost)
{
    ASSERT_TRUE(host.canFakeInput()) << "the X server offers no XTest";
    openEditor();
    const float before = plugin.get(paramThreshold);

    const Box k = B::knobs[0];
    // Centre of the first knob; the drag goes 40 pixels up (smaller y) from there.
    const int cx = (k.minX + k.maxX) / 2, cy = (k.minY + k.maxY) / 2;
    host.drag(cx, cy, cx, cy - 40);

    const auto end = std::chrono::steady_clock::now() + 5s;
    // Host callbacks can still arrive after drag returns, so the test waits up to 5 s for end
    // edit.
    while (HostRecorder::callsWith(audioMasterEndEdit).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);

    std::vector<HostCall> gesture;
    // Only the begin edit, automate and end edit calls are kept; any other host call is ignored.
    for (const HostCall& c : HostRecorder::calls())
        if (c.opcode == audioMasterBeginEdit || c.opcode == audioMasterAutomate || c.opcode == audioMasterEndEdit)
            gesture.push_back(c);
    ASSERT_GE(gesture.size(), 3u) << "expected begin edit, automate and end edit";
    EXPECT_EQ(gesture.front().opcode, audioMasterBeginEdit) << "the gesture must start with begin edit";
    EXPECT_EQ(gesture.back().opcode, audioMasterEndEdit) << "the gesture must end with end edit";
    for (std::size_t i = 0; i < gesture.size(); ++i) {
        EXPECT_EQ(gesture[i].index, paramThreshold) << "message " << i << " is about another parameter";
        if (i > 0 && i + 1 < gesture.size()) {
            EXPECT_EQ(gesture[i].opcode, audioMasterAutomate) << "message " << i << " inside the gesture";
        }
    }
    const float after = plugin.get(paramThreshold);
    EXPECT_GT(after, before) << "dragging up must raise Threshold";
    // With end edit last and at least three messages, gesture[size - 2] is the last automate.
    EXPECT_EQ(gesture[gesture.size() - 2].opt, after) << "the last automation must be the value the host reads";
}

TEST_F(EditorWindow, HostAutomationAndAudioShowInTheOpenWindow)
{
    openEditor();
    OwnedImage atDefaults;
    referencePicture(atDefaults);
    ASSERT_TRUE(showsExactly(atDefaults));

    // The host automates Ratio: the curve (and Ratio's ring, knob and read-out) move.
    plugin.set(paramRatio, 1.0f);
    OwnedImage ratio20;
    // The reference gets the same normalised value that the host set, applied before the editor
    // opens.
    referencePicture(ratio20, std::pair{paramRatio, 1.0});
    // Makes sure the comparison below means something: the two references must differ inside the
    // display.
    ASSERT_FALSE(sameIn(atDefaults, ratio20, B::display)) << "Ratio 20 must draw another curve";
    EXPECT_TRUE(showsExactly(ratio20)) << "the window must show the curve of Ratio 20";

    // Audio processed meanwhile: the meter moves inside the display, nothing else changes.
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plugin.dispatch(effSetBlockSize, 0, 256);
    plugin.dispatch(effMainsChanged, 0, 1);
    plugin.dispatch(effStartProcess);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> left(256), right(256), outL(256), outR(256);
        float* in[2]  = {left.data(), right.data()};
        float* out[2] = {outL.data(), outR.data()};
        long   t      = 0;
        while (!stop.load()) {
            for (int i = 0; i < 256; ++i, ++t)
                left[i] = right[i] = 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(t) / 48000.0f);
            plugin.e->processReplacing(plugin.e, in, out, 256);
            std::this_thread::sleep_for(1ms);
        }
    });
    OwnedImage withMeter;
    // Succeeds once the display area differs from the still Ratio 20 picture, that is, once the
    // meter has moved.
    const bool meterShown = host.captureUntil(withMeter, [&](const OwnedImage& s) {
        return !sameIn(s, ratio20, B::display);
    });
    // The audio thread is stopped and joined before effStopProcess and mains off, so processing
    // never overlaps those calls.
    stop.store(true);
    audio.join();
    plugin.dispatch(effStopProcess);
    plugin.dispatch(effMainsChanged, 0, 0);
    EXPECT_TRUE(meterShown) << "audio at -6 dBFS must show on the meter";
    // Outside the display, the window must still match Ratio 20's reference.
    EXPECT_TRUE(sameIn(withMeter, ratio20, B::display, true)) << "the meter must change nothing outside the display";
}

TEST_F(EditorWindow, ClosingTheInstanceWithTheEditorOpenTakesItsWindowAway)
{
    openEditor();
    // Closing the instance while its editor is open must also remove the editor's window.
    plugin.close();
    EXPECT_TRUE(host.waitForChildren(0)) << "the editor's window outlived the instance";
}

} // namespace
