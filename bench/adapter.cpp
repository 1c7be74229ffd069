// The cost of the VST 2.4 adapter's host calls around the client: a process
// call of one host block, a parameter change from the host, and the audio
// thread's lock-free parameter read.
#include "client/params.h"
#include "framework/vst/vstentry.h"
#include "main/client.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Host callback that answers any call from the adapter with 0 and does nothing else, so the host
// side adds next to no time to the measured calls.
std::intptr_t silentHost(AEffect*, std::int32_t, std::int32_t, std::intptr_t, void*, float) { return 0; }

void BM_ProcessReplacing(benchmark::State& state)
{
    // The host block size in frames, taken from the benchmark argument: 64, 512 or 4096 as
    // registered below.
    const int          frames = static_cast<int>(state.range(0));
    AEffect*           e      = myVSTEntryPoint<MorvaneClient>(&silentHost);
    std::vector<float> in(frames, 0.5f), out0(frames), out1(frames);
    // Both input channels read the same buffer of 0.5 values, while the two outputs get separate
    // buffers.
    float*             ins[2]  = {in.data(), in.data()};
    float*             outs[2] = {out0.data(), out1.data()};
    for (auto _ : state) {
        e->processReplacing(e, ins, outs, frames);
        benchmark::DoNotOptimize(out1.data());
    }
    // Items are frames, so the reported rate is frames per second and block sizes can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * frames);
    // Closing through the dispatcher ends the effect made by the entry point, after all timed
    // calls.
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(BM_ProcessReplacing)->Arg(64)->Arg(512)->Arg(4096);

void BM_SetParameterFromHost(benchmark::State& state)
{
    AEffect* e = myVSTEntryPoint<MorvaneClient>(&silentHost);
    float    v = 0.0f;
    for (auto _ : state) {
        e->setParameter(e, paramThreshold, v);
        // The value climbs by 0.01 and wraps to 0 once it passes 0.5, so the host sends a changing
        // value on every call, e.g. 0.51 is followed by 0.
        v = v > 0.5f ? 0.0f : v + 0.01f;
    }
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(BM_SetParameterFromHost);

void BM_ValueAtomic(benchmark::State& state)
{
    MorvaneClient* client = makeClient<MorvaneClient>();
    auto*          p      = dynamic_cast<FloatParameter*>(client->param(paramRelease));
    for (auto _ : state)
        benchmark::DoNotOptimize(p->valueAtomic());
    // The client made by makeClient is released with destroyFree once timing ends.
    destroyFree(client);
}
BENCHMARK(BM_ValueAtomic);

} // namespace
