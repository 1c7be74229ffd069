// Cost per call of the gain computer's decibel conversions, the fast path
// against the extended-precision steps alone, and per sample of the gain
// curve over a block: the block path on each instruction set against the
// per-sample loop through the extended steps. Compare within one run:
//
//     taskset -c 3 build/bench_decibels --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Runs under the floating-point mode of every host call. The "per_call"
// counter is the time per conversion or per sample.
#include "framework/core/fpmode.h"
#include "taliso/effect/compressor.h"
#include "taliso/effect/gaincurve.h"
#include "taliso/util/decibels.h"

#include "callruns.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int count = 1024;

/// Envelopes spread evenly in dB over [-80, 0] dB.
void fillEnvelopes(float* e, float lowDb = -80)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> db(lowDb, 0);
    for (int i = 0; i < count; ++i)
        e[i] = static_cast<float>(std::pow(10.0, db(random) / 20.0));
}

/// Exponents spread over the gain curve's range [-4.8, 0].
void fillExponents(float* x)
{
    std::mt19937 random(2);
    std::uniform_real_distribution<float> e(-4.8f, 0);
    for (int i = 0; i < count; ++i)
        x[i] = e(random);
}

/// count inputs: exponents of the gain curve, or envelopes.
template <bool Exponents>
void fillInputs(float* in)
{
    if (Exponents)
        fillExponents(in);
    else
        fillEnvelopes(in);
}

template <float (*Convert)(float), bool Exponents>
void conversion(benchmark::State& state)
{
    FPControl fpControl;
    float     in[count];
    fillInputs<Exponents>(in);
    timeIndependentCalls<Convert>(state, in);
}
BENCHMARK(conversion<levelDbExtended, false>)->Name("levelDb/extended");
BENCHMARK(conversion<levelDb, false>)->Name("levelDb/fast");
BENCHMARK(conversion<meanLevelDbExtended, false>)->Name("meanLevelDb/extended");
BENCHMARK(conversion<meanLevelDb, false>)->Name("meanLevelDb/fast");
BENCHMARK(conversion<powerOfTenDbExtended, true>)->Name("powerOfTenDb/extended");
BENCHMARK(conversion<powerOfTenDb, true>)->Name("powerOfTenDb/fast");

/// gainOfDb takes gains in dB: the exponents times 20.
float gainOfDbFromExponent(float x) { return gainOfDb(x * 20.0f); }
float gainOfDbExtended(float x) { return powerOfTenDbExtended(x * 20.0f / 20.0f); }
BENCHMARK(conversion<gainOfDbExtended, true>)->Name("gainOfDb/extended");
BENCHMARK(conversion<gainOfDbFromExponent, true>)->Name("gainOfDb/fast");

/// The conversions one after another, each call waiting for the one before
/// (its output, times 0, joins the next input), as on the feedback
/// recursion: "per_call" is the latency of a call rather than its share of
/// the throughput.
template <float (*Convert)(float), bool Exponents>
void chained(benchmark::State& state)
{
    FPControl fpControl;
    float     in[count];
    fillInputs<Exponents>(in);
    timeChainedCalls<Convert>(state, in);
}
BENCHMARK(chained<meanLevelDbExtended, false>)->Name("meanLevelDb/extended/chained");
BENCHMARK(chained<meanLevelDb, false>)->Name("meanLevelDb/fast/chained");
BENCHMARK(chained<gainOfDbExtended, true>)->Name("gainOfDb/extended/chained");
BENCHMARK(chained<gainOfDbFromExponent, true>)->Name("gainOfDb/fast/chained");

/// Block gains, threshold -40 dB, ratio 4, knee 6, linked: with envelopes
/// over [-80, 0] dB about half the samples lie below the unity bound; with
/// envelopes over [-30, 0] dB none do.
void blockGains(benchmark::State& state)
{
    FPControl fpControl;
    const int path = static_cast<int>(state.range(0));
    Compressor<float> c, partner;
    c.setParams(0, 0, -40, 4, 6);
    c.linkStereo(&partner);
    float envelopes[count], gains[count];
    fillEnvelopes(envelopes, static_cast<float>(state.range(1)));
    const float partnerEnvelope = 0.01f;
    if (path < 3)
        forceGainPath(static_cast<GainPath>(path));
    for (auto _ : state) {
        if (path < 3) {
            c.calcCompressorGains(envelopes, partnerEnvelope, gains, count);
        } else {
            // The per-sample steps through the extended conversions.
            for (int i = 0; i < count; ++i)
                gains[i] = static_cast<float>(exp10l(static_cast<long double>(
                    GainCurve<float>::shape(-40, 4, 6, false)
                        .gainDb(meanLevelDbExtended(envelopes[i] + partnerEnvelope)) / 20.0f)));
        }
        benchmark::DoNotOptimize(gains);
        benchmark::ClobberMemory();
    }
    forceGainPath(GainPath::automatic);
    perCallCounter(state, count);
    static const char* const names[] = {"avx2 (automatic)", "sse2", "scalar", "extended per sample"};
    state.SetLabel(names[path]);
}
BENCHMARK(blockGains)->ArgNames({"path", "lowDb"})->ArgsProduct({{3, 2, 1, 0}, {-30, -80}});

} // namespace
