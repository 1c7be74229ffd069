// Timing a function of one float over a run of arguments, for the benchmarks
// that compare a fast function with its reference. Each iteration makes one
// call per argument; the "per_call" counter is the time per call.
//
//     timeIndependentCalls<arctangent>(state, arguments);  // throughput
//     timeChainedCalls<arctangent>(state, arguments);      // latency
//     perCallCounter(state, count);                        // for a loop of your own
#pragma once

#include <benchmark/benchmark.h>

#include <span>
#include <vector>

/// The "per_call" counter: the run's time over its number of calls.
inline void perCallCounter(benchmark::State& state, int callsPerIteration)
{
    state.counters["per_call"] = benchmark::Counter(
        callsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Calls that do not wait for each other: "per_call" is each one's share of
/// the throughput.
template <float (*Function)(float)>
void timeIndependentCalls(benchmark::State& state, std::span<const float> arguments)
{
    std::vector<float> results(arguments.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < arguments.size(); ++i)
            results[i] = Function(arguments[i]);
        benchmark::DoNotOptimize(results.data());
        benchmark::ClobberMemory();
    }
    perCallCounter(state, static_cast<int>(arguments.size()));
}

/// Each call waits for the one before (its result, times 0, joins the next
/// argument), as on a recursion: "per_call" is the latency of a call.
template <float (*Function)(float)>
void timeChainedCalls(benchmark::State& state, std::span<const float> arguments)
{
    float last = 0;
    for (auto _ : state) {
        for (const float x : arguments)
            last = Function(x + last * 0.0f);
        benchmark::DoNotOptimize(last);
    }
    perCallCounter(state, static_cast<int>(arguments.size()));
}
