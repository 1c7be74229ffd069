// Cost per call of the drive stage's arctangent against the C library's
// atanf and the extended arctangent it falls back to, on the arguments the
// drive stage meets (steepness times a sample, within about +-30). Compare
// within one run:
//
//     taskset -c 3 build/bench_arctangent --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// "per_call" is the time per call: of the throughput for a run of
// independent calls, of the latency for calls that wait for each other.
#include "framework/core/fpmode.h"
#include "taliso/util/arctangent.h"

#include "callruns.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int count = 1024;

void fillArguments(float* x)
{
    std::mt19937                          random(3);
    std::uniform_real_distribution<float> k(0.5f, 30.0f), sample(-1.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        x[i] = k(random) * sample(random);
}

float libraryAtanf(float x) { return atanf(x); }

template <float (*Atan)(float)>
void throughput(benchmark::State& state)
{
    FPControl fpControl;
    float     in[count];
    fillArguments(in);
    timeIndependentCalls<Atan>(state, in);
}

/// Each call waits for the one before, as the drive stage's envelope recursion does.
template <float (*Atan)(float)>
void chained(benchmark::State& state)
{
    FPControl fpControl;
    float     in[count];
    fillArguments(in);
    timeChainedCalls<Atan>(state, in);
}

} // namespace

BENCHMARK(throughput<arctangent>)->Name("arctangent");
BENCHMARK(throughput<libraryAtanf>)->Name("atanf");
BENCHMARK(throughput<arctangentExtended>)->Name("extended");
BENCHMARK(chained<arctangent>)->Name("arctangent/chained");
BENCHMARK(chained<libraryAtanf>)->Name("atanf/chained");
BENCHMARK(chained<arctangentExtended>)->Name("extended/chained");
