// The "per_call" counter of the benchmarks that time a run of calls in each
// iteration: the time per call, as the run's time over its number of calls.
//
//     for (auto _ : state) { ... count calls ... }
//     perCallCounter(state, count);
#pragma once

#include <benchmark/benchmark.h>

inline void perCallCounter(benchmark::State& state, int callsPerIteration)
{
    state.counters["per_call"] = benchmark::Counter(
        callsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
