// Editor drawing speed at its size, 1241 × 671: a redraw of the whole editor (as
// at every opening), and a redraw after one meter update from the audio thread
// (what the window's timer does 60 times a second while audio plays). Each runs
// with the default pool of drawing workers and on the redrawing thread alone.
#include "framework/core/memory.h"
#include "framework/graphics/headless.h"
#include "gui.h"
#include "main/client.h"

#include <benchmark/benchmark.h>

namespace {

/// The plug-in's client and its editor, laid out and drawn once.
struct Editor
{
    MorvaneClient* client = makeClient<MorvaneClient>();
    MorvaneGUI*    gui    = static_cast<MorvaneGUI*>(client->graphics());

    explicit Editor(const benchmark::State& state)
    {
        if (state.range(0) == 0)
            gui->setDrawWorkerCount(0);
        openUIHeadless(*gui);
        gui->redrawDirtyAreas();
    }
    ~Editor() { destroyFree(client); }
};

void workerArguments(benchmark::internal::Benchmark* b)
{
    b->ArgName("pool")->Arg(1)->Arg(0); // 1: the default pool of workers, 0: none
}

void BM_EditorFullRedraw(benchmark::State& state)
{
    Editor e(state);
    for (auto _ : state) {
        e.gui->setDirtyWhole();
        benchmark::DoNotOptimize(e.gui->redrawDirtyAreas().size());
    }
}
BENCHMARK(BM_EditorFullRedraw)->Apply(workerArguments)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EditorMeterRedraw(benchmark::State& state)
{
    Editor e(state);
    float  level = 0.0f;
    for (auto _ : state) {
        level = level > 0.9f ? 0.01f : level * 1.5f + 0.01f; // sweeps the meter up the curve
        e.gui->updateMeter(level);
        benchmark::DoNotOptimize(e.gui->redrawDirtyAreas().size());
    }
}
BENCHMARK(BM_EditorMeterRedraw)->Apply(workerArguments)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
