// The cost of the signal chain: MorvaneClient::processAudio on one stereo
// sub-block of 512 frames, under the floating-point mode every host call sets.
//
//     build/bench_process
//
// per_frame is the time per stereo frame; realtime_x how many seconds of
// 48 kHz stereo audio one second of processing covers.
#include "client/params.h"
#include "framework/core/fpmode.h"
#include "main/client.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int    kFrames = 512;
constexpr double kRate   = 48000.0;

/// A parameter and its value in its own unit (a switch: 0 or 1).
struct Setting
{
    int    param;
    double value;
};

/// Runs processAudio on a loud, level-changing stereo signal with `settings` applied.
void processSubBlocks(benchmark::State& state, std::initializer_list<Setting> settings)
{
    FPControl      fpMode;
    MorvaneClient* client = makeClient<MorvaneClient>();
    for (const Setting& s : settings)
        client->setParameterFromHost(s.param, paramToNormalized(s.param, s.value));
    client->resetFromHost(kRate, kFrames, 2, 2);

    // 64 sub-blocks of material: a tone and its octave, swinging between -30 and -3 dBFS.
    constexpr int                   kBlocks = 64;
    std::vector<std::vector<float>> in(2, std::vector<float>(kFrames * kBlocks));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kFrames * kBlocks; ++i) {
            const double level = (i / 6000) % 2 ? 0.7 : 0.03;
            in[c][i] = static_cast<float>(level * (std::sin(0.041 * i + c) + 0.3 * std::sin(0.082 * i)));
        }
    std::vector<float> out0(kFrames), out1(kFrames);
    float*             outs[2] = {out0.data(), out1.data()};

    int block = 0;
    for (auto _ : state) {
        const float* ins[2] = {in[0].data() + block * kFrames, in[1].data() + block * kFrames};
        client->processAudio(ins, outs, kFrames, TimeInfo{});
        benchmark::DoNotOptimize(out1.data());
        benchmark::ClobberMemory();
        block = (block + 1) % kBlocks;
    }

    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["per_frame"]  = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
    destroyFree(client);
}

/// The defaults: feedback detection, automatic makeup, no drive, no detector high-pass.
void BM_ProcessDefaults(benchmark::State& state) { processSubBlocks(state, {}); }
BENCHMARK(BM_ProcessDefaults);

/// Feed-forward detection compressing hard: the 80 Hz detector high-pass,
/// -30 dB threshold, 8:1, manual makeup.
void BM_ProcessFeedForwardCompressing(benchmark::State& state)
{
    processSubBlocks(state, {{paramDetectorInput, 1.0}, {paramDetectorHighpass, 80.0}, {paramThreshold, -30.0},
                             {paramRatio, 8.0}, {paramManualMakeup, 1.0}});
}
BENCHMARK(BM_ProcessFeedForwardCompressing);

/// Feedback detection compressing hard: the 80 Hz detector high-pass, -30 dB
/// threshold, 8:1, automatic makeup.
void BM_ProcessFeedbackCompressing(benchmark::State& state)
{
    processSubBlocks(state, {{paramDetectorHighpass, 80.0}, {paramThreshold, -30.0}, {paramRatio, 8.0}});
}
BENCHMARK(BM_ProcessFeedbackCompressing);

/// Feedback detection with automatic makeup under a hard-working compressor:
/// -30 dB threshold, 10:1.
void BM_ProcessFeedbackAutoMakeup(benchmark::State& state)
{
    processSubBlocks(state, {{paramDetectorInput, 0.0}, {paramManualMakeup, 0.0}, {paramThreshold, -30.0},
                             {paramRatio, 10.0}});
}
BENCHMARK(BM_ProcessFeedbackAutoMakeup);

/// Everything in the path: feed-forward through the 150 Hz detector high-pass,
/// drive 5, manual makeup, 50 % wet.
void BM_ProcessFullChain(benchmark::State& state)
{
    processSubBlocks(state, {{paramDetectorInput, 1.0}, {paramDetectorHighpass, 150.0}, {paramDrive, 5.0},
                             {paramManualMakeup, 1.0}, {paramGain, 6.0}, {paramWetDry, 50.0}});
}
BENCHMARK(BM_ProcessFullChain);

/// Bypass: copies, and the level detectors hear silence.
void BM_ProcessBypass(benchmark::State& state) { processSubBlocks(state, {{paramOnOff, 0.0}}); }
BENCHMARK(BM_ProcessBypass);

} // namespace
