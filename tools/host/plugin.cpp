/*
 * Loads a VST 2.4 plug-in with dlopen and answers its callbacks from one process-wide HostState.
 * load finds the entry point, checks the effect record's magic number, wraps the record and sends
 * effOpen. start writes the sample rate, block size and transport into HostState before switching
 * processing on, so the callback reports the values the plug-in was given. stop switches
 * processing off again, and the destructor stops, closes the instance and unloads the library, in
 * that order.
 */
#include "plugin.h"

#include <cctype>
#include <cstring>
#include <dlfcn.h>

namespace {

// Copies at most size - 1 characters and always terminates the string. A null destination is
// ignored, so size must be at least 1.
void copyText(void* ptr, const char* text, std::size_t size)
{
    if (!ptr)
        return;
    std::strncpy(static_cast<char*>(ptr), text, size - 1);
    static_cast<char*>(ptr)[size - 1] = '\0';
}

// Any opcode not listed here answers 0. The sample rate is answered as a truncated integer, so
// 44100.0 gives 44100.
std::intptr_t hostCallback(AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void* ptr, float)
{
    HostState& host = hostState();
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetTime:
        // Returns the address of the shared time info, so the plug-in sees the transport position
        // that process.cpp last wrote there.
        return reinterpret_cast<std::intptr_t>(&host.timeInfo);
    case audioMasterGetSampleRate:
        return static_cast<std::intptr_t>(host.sampleRate);
    case audioMasterGetBlockSize:
        return host.blockSize;
    case audioMasterGetVendorString:
        copyText(ptr, "Morvane", 64);
        return 1;
    case audioMasterGetProductString:
        copyText(ptr, "morvane-host", 64);
        return 1;
    case audioMasterGetVendorVersion:
        return 1;
    case audioMasterCanDo:
        // Only "sendVstTimeInfo" gets a yes; every other capability query answers 0.
        return ptr && std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0 ? 1 : 0;
    case audioMasterAutomate:
        // Automation calls are only counted.
        ++host.automateCalls;
        return 0;
    default:
        return 0;
    }
}

} // namespace

HostState& hostState()
{
    // A function-local static, created on the first call and shared by the callback and start.
    static HostState state;
    return state;
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(const std::string& path, std::string& error)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = dlerror();
        return nullptr;
    }
    // VSTPluginMain is the VST 2.4 entry point; older Linux plug-ins export the
    // same function only under the name main.
    VSTPluginMainProc entry = nullptr;
    // The names are tried in order, and the first one found is kept.
    for (const char* name : {"VSTPluginMain", "main"})
        if (!entry)
            entry = reinterpret_cast<VSTPluginMainProc>(dlsym(library, name));
    if (!entry) {
        error = path + " has no VSTPluginMain (nor main)";
        dlclose(library);
        return nullptr;
    }
    AEffect* effect = entry(&hostCallback);
    // A null result or a wrong magic number is rejected. Each failure path closes the library
    // again before returning null.
    if (!effect || effect->magic != kEffectMagic) {
        error = path + ": VSTPluginMain gave no effect record";
        dlclose(library);
        return nullptr;
    }
    auto plugin = std::unique_ptr<LoadedPlugin>(new LoadedPlugin(library, effect));
    plugin->dispatch(effOpen);
    return plugin;
}

LoadedPlugin::~LoadedPlugin()
{
    // The order matters: processing stops before effClose, and dlclose comes last, because the
    // dispatcher's code lives in the library.
    stop();
    dispatch(effClose);
    dlclose(library_);
}

std::intptr_t LoadedPlugin::dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                     float opt) const
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string LoadedPlugin::dispatchText(std::int32_t opcode, std::int32_t index) const
{
    // The answer goes into 256 zeroed bytes. Forcing the last byte to 0 keeps the resulting string
    // bounded even if the plug-in writes no terminator.
    char text[256] = {};
    dispatch(opcode, index, 0, text);
    text[sizeof text - 1] = '\0';
    return text;
}

void LoadedPlugin::start(double sampleRate, int blockSize)
{
    HostState& host = hostState();
    host.sampleRate = sampleRate;
    host.blockSize  = blockSize;
    // Each start resets the transport to sample 0 at a fixed 120 beats per minute in 4/4, playing.
    host.timeInfo   = VstTimeInfo{};
    host.timeInfo.sampleRate         = sampleRate;
    host.timeInfo.tempo              = 120.0;
    host.timeInfo.timeSigNumerator   = 4;
    host.timeInfo.timeSigDenominator = 4;
    host.timeInfo.flags = kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid;

    // The sample rate and block size are sent before mains on and start process.
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    running_ = true;
}

void LoadedPlugin::stop()
{
    // Without a running start, stop does nothing, so the destructor may call it whether or not
    // start ran.
    if (!running_)
        return;
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    running_ = false;
}

int LoadedPlugin::findParameter(const std::string& name) const
{
    // Both sides are lowercased copies, and the first match wins when two parameters share a name.
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string wanted = lower(name);
    for (int i = 0; i < effect_->numParams; ++i)
        if (lower(parameterName(i)) == wanted)
            return i;
    return -1;
}

std::string fourCharString(std::int32_t id)
{
    std::string s;
    // The most significant byte comes first: shifts of 24, 16, 8 and 0.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((static_cast<std::uint32_t>(id) >> shift) & 0xFF);
        s += std::isprint(c) ? static_cast<char>(c) : '.';
    }
    return s;
}
