// The plug-in's client with its editor, made in-process: the client as the
// adapter makes it (with a host command that records begin edit, automate and
// end edit), its MorvaneGUI, and a headless window that renders the editor as
// the X11 window would show it.
//
//     EditorFixture f;
//     f.open();                        // reflow, all dirty, headless window
//     f.render();                      // redraw what is dirty
//     RGBA p = f.pixel(100, 200);
#pragma once

#include "client/params.h"
#include "framework/core/memory.h"
#include "framework/graphics/headless.h"
#include "gui.h"
#include "main/client.h"
#include "graphics/pixels.h"
#include "support/recording.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

/// The widgets' boxes at 1241 × 671, in window pixels.
struct EditorBoxes
{
    static constexpr Box display{829, 233, 1167, 578};
    static constexpr Box rings[8] = {
        {50, 179, 187, 278}, {214, 179, 351, 278}, {378, 179, 515, 278}, {541, 179, 678, 278},
        {50, 454, 187, 553}, {214, 454, 351, 553}, {378, 454, 515, 553}, {541, 454, 678, 553},
    };
    static constexpr Box window{0, 0, 1241, 671};
    static constexpr Box knobs[8] = {
        {76, 186, 160, 270}, {240, 186, 324, 270}, {404, 186, 488, 270}, {567, 186, 651, 270},
        {76, 461, 160, 545}, {240, 461, 324, 545}, {404, 461, 488, 545}, {567, 461, 651, 545},
    };
    static constexpr Box readouts[8] = {
        {73, 289, 167, 324}, {236, 289, 330, 324}, {401, 289, 495, 324}, {565, 289, 659, 324},
        {73, 565, 167, 600}, {236, 565, 330, 600}, {401, 565, 495, 600}, {565, 565, 659, 600},
    };
    static constexpr Box wetDryReadout{713, 565, 768, 600};
    static constexpr Box slider{723, 161, 763, 576};
    static constexpr Box fbIndicator{542, 443, 556, 454};
    static constexpr Box ffIndicator{664, 443, 676, 454};
    static constexpr Box autoGainSwitch{834, 159, 966, 210};
    static constexpr Box bypassSwitch{1022, 159, 1154, 210};
};

inline std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "(" << b.minX << ", " << b.minY << ") to (" << b.maxX << ", " << b.maxY << ")";
}

struct EditorFixture
{
    RecordingHostCommand host;
    MorvaneClient*       client;
    MorvaneGUI*          gui;
    HeadlessWindow*      window = nullptr;

    /// `beforeEditor` runs on the client before the editor is made.
    template <typename F>
    explicit EditorFixture(F beforeEditor) : client(makeClient<MorvaneClient>())
    {
        client->setHostCommand(&host);
        beforeEditor(*client);
        gui = static_cast<MorvaneGUI*>(client->graphics());
    }
    EditorFixture() : EditorFixture([](MorvaneClient&) {}) {}

    ~EditorFixture()
    {
        client->setHostCommand(nullptr);
        destroyFree(client); // closes the window and destroys the editor
    }

    EditorFixture(const EditorFixture&)            = delete;
    EditorFixture& operator=(const EditorFixture&) = delete;

    /// Opens the editor in a headless window and draws it whole.
    void open()
    {
        window = openUIHeadless(*gui);
        window->renderDirty();
    }
    void close()
    {
        gui->closeUI();
        window = nullptr;
    }
    int render() { return window->renderDirty(); }

    const OwnedImage& image() const { return window->image(); }
    RGBA pixel(int x, int y) const { return window->image().pixel(x, y); }

    /// The host sets parameter `index` to a normalised value.
    void setFromHost(int index, double normalized) { client->setParameterFromHost(index, normalized); }
    FloatParameter* floatParam(int index) const { return static_cast<FloatParameter*>(client->param(index)); }
    BoolParameter*  boolParam(int index) const { return static_cast<BoolParameter*>(client->param(index)); }
};

/// Where the test programs write pictures for a person to look at.
inline std::string editorPictureDirectory() { return std::string(MORVANE_BINARY_DIR) + "/editor"; }
