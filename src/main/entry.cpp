// The plug-in's exported entry points. Both make one new instance: a
// MorvaneClient inside the VST 2.4 adapter, and hand its effect record to the host.
#include "framework/vst/vstentry.h"
#include "main/client.h"

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(HostCallbackFunction hostCallback)
{
    return myVSTEntryPoint<MorvaneClient>(hostCallback);
}

extern "C" __attribute__((visibility("default"))) AEffect* main_macho(HostCallbackFunction hostCallback)
{
    return myVSTEntryPoint<MorvaneClient>(hostCallback);
}
