// Per-sample cost of one channel's signal path: the drive stage followed by
// the channel compressor (feed-forward and feedback, detector high-pass at
// 0 Hz and at 80 Hz), and of the envelope detector alone. Runs under the
// floating-point mode of every host call (denormals flushed). The
// "per_sample" counter is the time per sample.
#include "framework/core/fpmode.h"
#include "main/compressor.h"
#include "tube.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>

namespace {

constexpr int blockSize = 512;

/// A 220 Hz tone with some noise, peaking around -6 dBFS.
void fillSignal(float* block)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (int i = 0; i < blockSize; ++i)
        block[i] = 0.45f * static_cast<float>(std::sin(2 * std::numbers::pi * 220 * i / 48000.0)) + noise(random);
}

void perSampleCounter(benchmark::State& state)
{
    state.counters["per_sample"] =
        benchmark::Counter(blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void channelPath(benchmark::State& state)
{
    FPControl fpControl;
    const bool  feedForward = state.range(0) != 0;
    const float cutoff      = static_cast<float>(state.range(1));

    MorvaneCompressor<float> compressor, partner;
    Tube                     drive;
    for (MorvaneCompressor<float>* c : {&compressor, &partner}) {
        c->setSampleRate(48000);
        c->setParams(10, 100, -20, 4, 6);
        c->setDetectorHighpass(cutoff);
        c->setDetectorMode(feedForward);
    }
    compressor.linkStereo(&partner);
    drive.setSampleRate(48000);
    drive.setGainFactor(3);

    float in[blockSize], out[blockSize];
    fillSignal(in);
    for (auto _ : state) {
        for (int i = 0; i < blockSize; ++i)
            out[i] = compressor.getNextSample(drive.getNextSample(in[i]));
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    perSampleCounter(state);
    state.SetLabel(std::string(feedForward ? "feed-forward" : "feedback") + ", detector high-pass " +
                   std::to_string(static_cast<int>(cutoff)) + " Hz");
}
BENCHMARK(channelPath)->ArgNames({"feedForward", "cutoffHz"})->ArgsProduct({{1, 0}, {0, 80}});

void envelopeDetector(benchmark::State& state)
{
    FPControl fpControl;
    PeakDetector<float> detector;
    detector.setSampleRate(48000);
    detector.setEnvelope(10, 100);
    float in[blockSize];
    fillSignal(in);
    for (auto _ : state) {
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize(detector.detect(in[i]));
    }
    perSampleCounter(state);
}
BENCHMARK(envelopeDetector);

} // namespace
