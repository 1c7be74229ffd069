// Shared set-up for the display and slider tests: the plug-in's client with its
// twelve parameters and a host that records what the parameters tell it, an
// editor root of the editor's size, and a listener that counts notifications.
#pragma once

#include "client/params.h"
#include "framework/core/memory.h"
#include "main/client.h"
#include "raster/pixels.h"
#include "ui/testelements.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

/// One message from the plug-in to the host.
struct HostEvent
{
    enum Kind : char { begin = 'B', automate = 'A', end = 'E' };
    Kind  kind;
    int   index;
    float value; // automate only

    bool operator==(const HostEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const HostEvent& e)
{
    os << static_cast<char>(e.kind) << "(" << e.index;
    if (e.kind == HostEvent::automate)
        os << ", " << e.value;
    return os << ")";
}

inline HostEvent beginOf(int index) { return {HostEvent::begin, index, 0}; }
inline HostEvent automateOf(int index, float value) { return {HostEvent::automate, index, value}; }
inline HostEvent endOf(int index) { return {HostEvent::end, index, 0}; }

class RecordingHost : public IHostCommand
{
public:
    void beginParamEdit(int paramIndex) override { events.push_back(beginOf(paramIndex)); }
    void paramAutomate(int paramIndex, float normalizedValue) override
    {
        events.push_back(automateOf(paramIndex, normalizedValue));
    }
    void endParamEdit(int paramIndex) override { events.push_back(endOf(paramIndex)); }

    std::vector<HostEvent> events;
};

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
    RecordingHost  host;
    MorvaneClient* client;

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
