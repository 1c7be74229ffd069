// A VST 2.4 plug-in loaded into morvane-host: the shared object opened with
// dlopen, its entry point VSTPluginMain (or the older name main) called with the
// host's callback, and a few helpers over the dispatcher. One plug-in per process.
//
//     std::string error;
//     auto plugin = LoadedPlugin::load("/usr/lib/vst/ZamComp-vst.so", error);
//     plugin->dispatch(effOpen);
#pragma once

#include "framework/vst/aeffect.h"

#include <cstdint>
#include <memory>
#include <string>

/// What the host answers when the plug-in asks (sample rate, block size, transport).
struct HostState
{
    double      sampleRate = 44100.0;
    int         blockSize  = 512;
    VstTimeInfo timeInfo{};
    int         automateCalls = 0;
};

/// The one host state of this process, read by the host callback.
HostState& hostState();

class LoadedPlugin
{
public:
    /// Loads the shared object and makes one instance; null with `error` set on failure.
    static std::unique_ptr<LoadedPlugin> load(const std::string& path, std::string& error);
    ~LoadedPlugin(); // closes the instance (effClose) and the shared object

    LoadedPlugin(const LoadedPlugin&)            = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    AEffect* effect() const noexcept { return effect_; }

    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0f) const;
    /// A text answer of the dispatcher (effect name, vendor, parameter name, ...).
    std::string   dispatchText(std::int32_t opcode, std::int32_t index = 0) const;

    /// Sample rate, block size, processing on and started: ready for process calls.
    void start(double sampleRate, int blockSize);
    /// Processing stopped and switched off.
    void stop();

    std::string parameterName(int index) const { return dispatchText(effGetParamName, index); }
    std::string parameterLabel(int index) const { return dispatchText(effGetParamLabel, index); }
    std::string parameterDisplay(int index) const { return dispatchText(effGetParamDisplay, index); }
    float       parameterValue(int index) const { return effect_->getParameter(effect_, index); }
    void        setParameter(int index, float value) const { effect_->setParameter(effect_, index, value); }
    /// Index of the parameter named `name` (letter case ignored), or -1.
    int         findParameter(const std::string& name) const;

private:
    LoadedPlugin(void* library, AEffect* effect) : library_(library), effect_(effect) {}

    void*    library_;
    AEffect* effect_;
    bool     running_ = false;
};

/// The identifier as four characters ('.' for an unprintable one).
std::string fourCharString(std::int32_t id);
