// Parameters shared between threads: host automation on one thread while the
// editor adds, removes and destroys listeners on another and the audio thread
// reads values. Run under ThreadSanitizer by the test script.
#include "client/params.h"
#include "framework/client/hostcommand.h"
#include "main/client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

/// Counts its calls in a plain field: a call after removeListener() returned would
/// race with the owner reading it (and with the listener's destruction).
class CountingListener final : public IParameterListener
{
public:
    void onParameterChanged(Parameter*) override { ++calls; }
    void onBeginParameterEdit(Parameter*) override { ++calls; }
    void onEndParameterEdit(Parameter*) override { ++calls; }
    long calls = 0;
};

TEST(ParametersConcurrent, HostAutomationWhileListenersComeAndGo)
{
    MorvaneClient* client = makeClient<MorvaneClient>();
    auto* threshold = dynamic_cast<FloatParameter*>(client->param(paramThreshold));
    auto* onOff     = dynamic_cast<BoolParameter*>(client->param(paramOnOff));

    CountingListener resident; // stays registered throughout
    threshold->addListener(&resident);

    std::atomic<bool> done{false};
    std::atomic<long> oddValues{0};

    std::thread host([&] {
        for (int i = 0; i < 20000; ++i) {
            threshold->setFromHost(i % 2 ? 0.25 : 0.75);
            onOff->setFromHost(i % 2);
        }
        done = true;
    });
    std::thread audio([&] {
        while (!done) {
            const double v = threshold->valueAtomic();
            if (v != -36.0 && v != -12.0 && v != -6.0)
                ++oddValues;
            (void)onOff->valueAtomic();
        }
    });

    long lateCalls = 0;
    while (!done) {
        std::vector<std::unique_ptr<CountingListener>> batch;
        for (int k = 0; k < 8; ++k) {
            batch.push_back(std::make_unique<CountingListener>());
            (k % 2 ? static_cast<Parameter*>(onOff) : threshold)->addListener(batch.back().get());
        }
        threshold->setFromGUI(-6.0); // the editor notifies too
        long callsAtRemoval[8];
        for (int k = 0; k < 8; ++k) {
            (k % 2 ? static_cast<Parameter*>(onOff) : threshold)->removeListener(batch[k].get());
            callsAtRemoval[k] = batch[k]->calls; // read after removal
        }
        threshold->setFromGUI(-6.0);
        onOff->setFromGUI(true);
        for (int k = 0; k < 8; ++k)
            lateCalls += batch[k]->calls - callsAtRemoval[k]; // then destroyed
    }
    host.join();
    audio.join();

    EXPECT_EQ(oddValues.load(), 0) << "the audio thread saw a value that was never stored";
    EXPECT_GE(resident.calls, 20000) << "the resident listener missed host notifications";
    EXPECT_EQ(lateCalls, 0) << "a listener was called after removeListener() had returned";
    threshold->removeListener(&resident);
    destroyFree(client);
}

/// Counts the gesture messages that reach the host.
class CountingHostCommand final : public IHostCommand
{
public:
    void beginParamEdit(int) override { ++messages; }
    void paramAutomate(int, float) override { ++messages; }
    void endParamEdit(int) override { ++messages; }
    std::atomic<long> messages{0};
};

TEST(ParametersConcurrent, EditorGesturesWhileTheAdapterSwapsTheHostCommand)
{
    MorvaneClient* client = makeClient<MorvaneClient>();
    auto* ratio = dynamic_cast<FloatParameter*>(client->param(paramRatio));
    CountingHostCommand host;

    // The editor thread drags while the adapter installs and removes its host
    // command, as it does when it is made and when the host closes it.
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int i = 0; !done; ++i) {
            ratio->beginParamEdit();
            ratio->setFromGUI(1.0 + i % 19);
            ratio->endParamEdit();
        }
    });
    for (int i = 0; i < 20000; ++i)
        client->setHostCommand(i % 2 ? nullptr : &host);
    done = true;
    editor.join();

    client->setHostCommand(&host);
    const long before = host.messages.load();
    ratio->beginParamEdit();
    ratio->setFromGUI(4.0);
    ratio->endParamEdit();
    EXPECT_EQ(host.messages.load() - before, 3) << "a gesture did not reach the installed host command";
    destroyFree(client);
}

} // namespace
