// Shared set-up for the display and slider tests: the plug-in's client with its
// twelve parameters and a host that records what the parameters tell it, the
// editor's boxes, and a listener that counts notifications.
#pragma once

#include "client/params.h"
#include "framework/core/memory.h"
#include "main/client.h"
#include "graphics/pixels.h"
#include "support/recording.h"
#include "graphics/testelements.h"

#include <gtest/gtest.h>


/// Counts the notifications of the parameters it listens to.
class CountingListener : public IParameterListener
{
public:
    void onParameterChanged(Parameter*) override { ++changes; }
    void onBeginParameterEdit(Parameter*) override {}
    void onEndParameterEdit(Parameter*) override {}

    int changes = 0;
};

/// The plug-in's client with a recording host installed.
struct ClientWithHost
{
    RecordingHostCommand host;
    MorvaneClient*       client;

    ClientWithHost() : client(makeClient<MorvaneClient>()) { client->setHostCommand(&host); }
    ~ClientWithHost()
    {
        client->setHostCommand(nullptr);
        destroyFree(client);
    }

    FloatParameter* floatParam(int index) const { return static_cast<FloatParameter*>(client->param(index)); }
};

inline constexpr int  editorWidth = 1241, editorHeight = 671;
inline constexpr Box  displayBox{829, 233, 1167, 578}; // 338 x 345
inline constexpr Box  sliderBox{723, 161, 763, 576};   // 40 x 415
inline constexpr RGBA backgroundColour{20, 30, 40, 255};
