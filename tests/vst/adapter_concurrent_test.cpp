// The host's control thread reconfigures and automates an instance while its
// audio thread processes. Run under ThreadSanitizer by the test script.
#include "framework/vst/vstentry.h"
#include "main/client.h"
#include "support/vsthost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(AdapterConcurrent, ControlThreadReconfiguresWhileAudioRuns)
{
    // The instance wraps the real client and reports to the recording host; the audio lambda
    // captures `e` by reference, so it must stay open until after the join.
    AEffect* e = myVSTEntryPoint<MorvaneClient>(&HostRecorder::callback);
    // The audio thread checks this between blocks; being atomic, the flag itself raises no data
    // race under ThreadSanitizer.
    std::atomic<bool> done{false};

    std::thread audio([&] {
        std::vector<float> in(700, 0.25f), out0(700), out1(700);
        float* ins[2]  = {in.data(), in.data()};
        float* outs[2] = {out0.data(), out1.data()};
        while (!done)
            e->processReplacing(e, ins, outs, 700);
    });

    // Each pass changes the rate, a block size of 64 to 1063, 1 or 2 inputs and the on/off state,
    // so resets keep being queued while blocks run.
    for (int i = 0; i < 3000; ++i) {
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, i % 2 ? 48000.0f : 44100.0f);
        e->dispatcher(e, effSetBlockSize, 0, 64 + i % 1000, nullptr, 0.0f);
        // The last pass (i = 2999) asks for 1 + 1 = 2 inputs, which the bypass check below relies
        // on.
        VstSpeakerArrangementHead in{0, 1 + i % 2}, out{0, 2};
        e->dispatcher(e, effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&in), &out, 0.0f);
        e->dispatcher(e, effMainsChanged, 0, i % 2, nullptr, 0.0f);
        e->setParameter(e, i % 12, static_cast<float>(i % 7) / 6.0f);
        (void)e->getParameter(e, (i + 5) % 12);
        if (i % 100 == 0)
            e->dispatcher(e, effSetProgram, 0, 0, nullptr, 0.0f);
    }
    done = true;
    audio.join();

    // Bypassed, the last arrangement (2 in, 2 out) copies both channels.
    e->setParameter(e, paramOnOff, 0.0f);
    float  in[2][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {-1, -2, -3, -4, -5, -6, -7, -8}}, out[2][8] = {};
    float* ins[2]  = {in[0], in[1]};
    float* outs[2] = {out[0], out[1]};
    // This 8-frame block is the first process call after the join, so any reset still queued from
    // the last arrangement is applied before the output is read.
    e->processReplacing(e, ins, outs, 8);
    EXPECT_EQ(out[1][7], -8.0f) << "the last arrangement did not reach the audio thread";
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

} // namespace
