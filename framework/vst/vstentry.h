// myVSTEntryPoint: what a plug-in's exported VST 2.4 entry point does.
//
//     extern "C" AEffect* VSTPluginMain(HostCallbackFunction cb) { return myVSTEntryPoint<MyClient>(cb); }
//
// A null host callback gives null and makes nothing. Otherwise, under the
// plug-in's floating-point mode (the caller gets its own back): the once-only
// processor detection, the client, and the adapter around it; the result is the
// adapter's effect record.
#pragma once

#include "framework/client/client.h"
#include "framework/core/cpuid.h"
#include "framework/core/fpmode.h"
#include "framework/vst/vstclient.h"

template <typename ClientClass>
AEffect* myVSTEntryPoint(HostCallbackFunction hostCallback)
{
    if (!hostCallback)
        return nullptr;
    FPControl fpControl;
    initializeCpuid();
    // The adapter belongs to the host from here on: effClose destroys it.
    VSTClient* adapter = mallocNew<VSTClient>(Owned<Client>(makeClient<ClientClass>()), hostCallback);
    return adapter->effect();
}
