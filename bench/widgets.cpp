// Editor widget drawing: the background over the whole window, a knob's
// frame, a switch picture, a value ring, a read-out, and a read-out's text
// rebuild as a parameter change causes it.
#include "client/params.h"
#include "embeddedpicture.h"
#include "flatwidgets/flatbackground.h"
#include "flatwidgets/flatknob.h"
#include "flatwidgets/imageswitch.h"
#include "framework/core/memory.h"
#include "framework/graphics/context.h"
#include "framework/graphics/font.h"
#include "knobtrail.h"
#include "main/client.h"
#include "resources/embedded.h"
#include "vlngui/paramlabel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Holds what the widgets need: an initialized client whose parameters they watch, a UI context,
// and the embedded pictures and font; each benchmark makes its own.
struct Editor
{
    Editor()
    {
        filmstrip = loadEmbeddedPicture(resourceKnobFilmstrip);
        switchOn  = loadEmbeddedPicture(resourceSwitchOn);
        switchOff = loadEmbeddedPicture(resourceSwitchOff);
        const auto fontBytes = embeddedResource(resourceReadoutFont);
        font = mallocNew<Font>(fontBytes.data(), fontBytes.size());
    }
    // Frees in reverse order of creation, with the client last; each benchmark declares its widget
    // after the Editor, so the widget is destroyed before its parameter goes.
    ~Editor()
    {
        destroyFree(font);
        destroyFree(switchOff);
        destroyFree(switchOn);
        destroyFree(filmstrip);
        destroyFree(client);
    }

    // The cast assumes parameter i is a FloatParameter; an index out of range gives null.
    FloatParameter* floatParam(int i) const { return static_cast<FloatParameter*>(client->param(i)); }

    // makeClient also runs initialize(); as a member initializer it runs before the constructor
    // body loads the pictures and font.
    MorvaneClient* client = makeClient<MorvaneClient>();
    UIContext      context;
    OwnedImage*    filmstrip;
    OwnedImage*    switchOn;
    OwnedImage*    switchOff;
    Font*          font;
};

/// Draws `e` over its whole box of w × h, again and again.
void drawRepeatedly(benchmark::State& state, UIElement& e, int w, int h)
{
    OwnedImage layer(w, h);
    const Box  whole(0, 0, w, h);
    for (auto _ : state) {
        // Each call passes one dirty rectangle covering the whole layer, so every pixel of the w ×
        // h layer is redrawn.
        e.onDrawRaw(layer.toRef(), std::span<const Box>(&whole, 1));
        benchmark::ClobberMemory();
    }
    // Items are pixels, so the report gives pixels per second; the background counts 1241 × 671 =
    // 832,711 pixels per iteration.
    state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_BackgroundWholeWindow(benchmark::State& state)
{
    FlatBackgroundGUI<"background.jpg"> root(1241, 671);
    root.reflow(Box(0, 0, 1241, 671));
    drawRepeatedly(state, root, 1241, 671);
}
BENCHMARK(BM_BackgroundWholeWindow)->Unit(benchmark::kMicrosecond);

void BM_KnobFrame(benchmark::State& state)
{
    Editor editor;
    editor.floatParam(paramThreshold)->setFromHost(0.4);
    UIFilmstripKnob knob(&editor.context, editor.floatParam(paramThreshold), editor.filmstrip, 260);
    // The box is 84 × 84, the size passed to drawRepeatedly; the other widgets likewise pass the
    // width and height of their boxes.
    knob.setPosition(Box(76, 186, 160, 270));
    drawRepeatedly(state, knob, 84, 84);
}
BENCHMARK(BM_KnobFrame)->Unit(benchmark::kMicrosecond);

void BM_SwitchPicture(benchmark::State& state)
{
    Editor editor;
    UIImageSwitch button(&editor.context, static_cast<BoolParameter*>(editor.client->param(paramOnOff)),
                         editor.switchOff, editor.switchOn);
    button.setPosition(Box(1022, 159, 1154, 210));
    drawRepeatedly(state, button, 132, 51);
}
BENCHMARK(BM_SwitchPicture)->Unit(benchmark::kMicrosecond);

void BM_ValueRing(benchmark::State& state)
{
    Editor editor;
    editor.floatParam(paramAttack)->setFromHost(0.8);
    UIKnobTrail ring(&editor.context, editor.floatParam(paramAttack));
    ring.setPosition(Box(214, 179, 351, 278));
    drawRepeatedly(state, ring, 137, 99);
}
BENCHMARK(BM_ValueRing)->Unit(benchmark::kMicrosecond);

void BM_ReadoutDraw(benchmark::State& state)
{
    Editor editor;
    UIParamLabel label(&editor.context, editor.floatParam(paramRelease), editor.font, RGBA(233, 233, 233, 255), 19);
    label.setPosition(Box(401, 289, 495, 324));
    drawRepeatedly(state, label, 94, 35);
}
BENCHMARK(BM_ReadoutDraw)->Unit(benchmark::kMicrosecond);

void BM_ReadoutTextRebuild(benchmark::State& state)
{
    Editor editor;
    FloatParameter* release = editor.floatParam(paramRelease);
    UIParamLabel label(&editor.context, release, editor.font, RGBA(233, 233, 233, 255), 19);
    label.setPosition(Box(401, 289, 495, 324));
    int i = 0;
    for (auto _ : state) {
        label.onParameterChanged(release); // format, store, mark dirty
        // Every 200 changes the dirty list is cleared, so the areas each change marks do not pile
        // up over the iterations; the clear is part of the timed work.
        if (++i == 200) {
            editor.context.dirtyListRaw().clear();
            i = 0;
        }
    }
}
// No unit is set, so times are reported in nanoseconds.
BENCHMARK(BM_ReadoutTextRebuild);

} // namespace
