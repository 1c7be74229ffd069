// A minimal VST 2.4 host for tests: loads the built plug-in with dlopen, makes
// instances through its entry point, and records every host callback the
// plug-in makes (with the floating-point mode in force at that moment).
#pragma once

#include "framework/core/fpmode.h"
#include "framework/vst/aeffect.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

struct HostCall
{
    AEffect*      effect;
    std::int32_t  opcode;
    std::int32_t  index;
    std::intptr_t value;
    float         opt;
    std::uint32_t mxcsr;
    std::uint16_t x87Control;
};

/// The recording host callback and its log (shared by all instances of a test).
class HostRecorder
{
public:
    static std::intptr_t callback(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                  void*, float opt)
    {
        const HostCall call{effect, opcode, index, value, opt, readMXCSR(), readX87Control()};
        std::lock_guard<std::mutex> lock(mutex());
        log().push_back(call);
        if (opcode == audioMasterVersion)
            return kVstVersion;
        if (opcode == audioMasterGetTime)
            return reinterpret_cast<std::intptr_t>(timeInfo());
        return 0;
    }

    static std::vector<HostCall> calls()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return log();
    }
    static std::vector<HostCall> callsWith(std::int32_t opcode)
    {
        std::vector<HostCall> out;
        for (const HostCall& c : calls())
            if (c.opcode == opcode)
                out.push_back(c);
        return out;
    }
    static void clear()
    {
        std::lock_guard<std::mutex> lock(mutex());
        log().clear();
    }
    /// What audioMasterGetTime answers (null: no time information).
    static VstTimeInfo*& timeInfo()
    {
        static VstTimeInfo* answer = nullptr;
        return answer;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<HostCall>& log()
    {
        static std::vector<HostCall> calls;
        return calls;
    }
};

/// The built Morvane.so, opened once and kept open.
inline void* pluginModule()
{
    static void* module = dlopen(MORVANE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    return module;
}

inline VSTPluginMainProc pluginEntry(const char* name = "VSTPluginMain")
{
    void* module = pluginModule();
    return module ? reinterpret_cast<VSTPluginMainProc>(dlsym(module, name)) : nullptr;
}

/// One plug-in instance made through the entry point and closed at the end.
class PluginInstance
{
public:
    explicit PluginInstance(AEffect* effect) : e(effect) {}
    PluginInstance() : e(nullptr)
    {
        VSTPluginMainProc entry = pluginEntry();
        if (!entry)
            ADD_FAILURE() << "cannot load " << MORVANE_PLUGIN_PATH << ": " << dlerror();
        else
            e = entry(&HostRecorder::callback);
    }
    ~PluginInstance() { close(); }

    PluginInstance(const PluginInstance&)            = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    void close()
    {
        if (e)
            e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        e = nullptr;
    }

    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0f) const
    {
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }

    /// A text answer through a buffer of `size` bytes; fails the test if the plug-in
    /// writes past `size` bytes or leaves the text unterminated.
    std::string text(std::int32_t opcode, std::int32_t index = 0, std::size_t size = 256,
                     std::intptr_t* answer = nullptr) const
    {
        std::vector<char> buffer(size + 16, '\x7f');
        const std::intptr_t a = dispatch(opcode, index, 0, buffer.data());
        if (answer)
            *answer = a;
        for (std::size_t i = size; i < buffer.size(); ++i)
            if (buffer[i] != '\x7f') {
                ADD_FAILURE() << "opcode " << opcode << " wrote past the " << size << "-byte buffer";
                break;
            }
        if (std::memchr(buffer.data(), '\0', size) == nullptr) {
            ADD_FAILURE() << "opcode " << opcode << " left its text unterminated";
            return {};
        }
        return buffer.data();
    }

    float get(int index) const { return e->getParameter(e, index); }
    void  set(int index, float value) const { e->setParameter(e, index, value); }

    AEffect* e;
};
