// A small VST 2.4 host for the block-processing tests: it opens the built
// Morvane.so, makes an instance through its entry point, configures it as a
// host does (sample rate, block size, speaker arrangement, processing on),
// sets parameters in their own units and pushes whole signals through
// processReplacing or processDoubleReplacing in host blocks of a chosen size.
//
//     HostedMorvane plugin({.inputs = 1, .outputs = 2});
//     plugin.set(paramWetDry, 0.0);
//     Signal out = plugin.process({sine(1000, 0.5, 48000)});
#pragma once

#include "framework/vst/aeffect.h"
#include "main/client.h"
#include "support/vsthost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

/// One buffer per channel.
using Signal = std::vector<std::vector<float>>;

constexpr double kRate = 48000.0;

struct HostSetup
{
    int    inputs     = 2;
    int    outputs    = 2;
    double sampleRate = kRate;
    int    blockSize  = 512;
};

/// The host callback: answers the version request and nothing else (it neither
/// allocates nor locks, so the audio thread's counts are the plug-in's own).
inline std::intptr_t quietHost(AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

class HostedMorvane
{
public:
    explicit HostedMorvane(HostSetup setup = {}) : setup_(setup)
    {
        VSTPluginMainProc entry = pluginEntry();
        if (!entry) {
            ADD_FAILURE() << "cannot load " << MORVANE_PLUGIN_PATH << ": " << dlerror();
            return;
        }
        e_ = entry(&quietHost);
        if (!e_) {
            ADD_FAILURE() << "the entry point made no instance";
            return;
        }
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(setup.sampleRate));
        dispatch(effSetBlockSize, 0, setup.blockSize);
        arrange(setup.inputs, setup.outputs);
        dispatch(effMainsChanged, 0, 1);
        dispatch(effStartProcess);
    }
    ~HostedMorvane()
    {
        if (e_) {
            dispatch(effStopProcess);
            dispatch(effMainsChanged, 0, 0);
            dispatch(effClose);
        }
    }
    HostedMorvane(const HostedMorvane&)            = delete;
    HostedMorvane& operator=(const HostedMorvane&) = delete;

    bool     loaded() const { return e_ != nullptr; }
    AEffect* effect() const { return e_; }
    const HostSetup& setup() const { return setup_; }

    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0f) const
    {
        return e_->dispatcher(e_, opcode, index, value, ptr, opt);
    }

    /// effSetSpeakerArrangement; returns the plug-in's answer (1: exact match).
    std::intptr_t arrange(int inputs, int outputs)
    {
        VstSpeakerArrangementHead in{0, inputs}, out{0, outputs};
        setup_.inputs  = inputs;
        setup_.outputs = outputs;
        return dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&in), &out);
    }

    /// Sets a parameter to `value` in its own unit (a switch: 0 or 1).
    void set(int index, double value) const
    {
        e_->setParameter(e_, index, static_cast<float>(paramToNormalized(index, value)));
    }
    void setNormalized(int index, float normalized) const { e_->setParameter(e_, index, normalized); }

    /// Runs `input` (one buffer per arranged input, all the same length) through
    /// processReplacing in host blocks of `hostBlock` frames. As the VST 2.4 ABI
    /// has it, the host hands over as many buffers as the effect record declares
    /// (inputs beyond the arrangement are silent) and gets all of them back.
    /// Output buffers start filled with `garbage` so that untouched samples show.
    Signal process(const Signal& input, int hostBlock = 512, float garbage = 7.0f) const
    {
        return run<float>(input, hostBlock, garbage, e_->processReplacing);
    }
    /// The same through processDoubleReplacing.
    std::vector<std::vector<double>> processDouble(const std::vector<std::vector<double>>& input,
                                                   int hostBlock = 512) const
    {
        return run<double>(input, hostBlock, 7.0, e_->processDoubleReplacing);
    }

private:
    template <typename T, typename Proc>
    std::vector<std::vector<T>> run(const std::vector<std::vector<T>>& input, int hostBlock, T garbage,
                                    Proc proc) const
    {
        const std::size_t frames = input.empty() ? 0 : input[0].size();
        std::vector<std::vector<T>> in(std::max<int>(e_->numInputs, input.size()), std::vector<T>(frames, T(0)));
        std::copy(input.begin(), input.end(), in.begin());
        std::vector<std::vector<T>> output(e_->numOutputs, std::vector<T>(frames, garbage));
        std::vector<T*>             inPointers(in.size()), outPointers(output.size());
        for (std::size_t offset = 0; offset < frames; offset += hostBlock) {
            const int n = static_cast<int>(std::min<std::size_t>(hostBlock, frames - offset));
            for (std::size_t c = 0; c < in.size(); ++c)
                inPointers[c] = in[c].data() + offset;
            for (std::size_t c = 0; c < output.size(); ++c)
                outPointers[c] = output[c].data() + offset;
            proc(e_, inPointers.data(), outPointers.data(), n);
        }
        return output;
    }

    HostSetup setup_;
    AEffect*  e_ = nullptr;
};

// ---- signals and measurements ------------------------------------------------------

inline double dbToAmplitude(double db) { return std::pow(10.0, db / 20.0); }
inline double amplitudeToDb(double a) { return 20.0 * std::log10(a); }

/// A sine of `hz` at peak amplitude `amplitude`, starting at phase `phase`.
inline std::vector<float> sine(double hz, double amplitude, double seconds, double phase = 0.0)
{
    const std::size_t  frames = static_cast<std::size_t>(seconds * kRate + 0.5);
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / kRate + phase));
    return s;
}

inline std::vector<float> concat(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// Largest magnitude over frames [from, to).
inline double peak(const std::vector<float>& s, std::size_t from, std::size_t to)
{
    double p = 0.0;
    for (std::size_t i = from; i < to && i < s.size(); ++i)
        p = std::max(p, std::fabs(static_cast<double>(s[i])));
    return p;
}

/// Root mean square over frames [from, to).
inline double rms(const std::vector<float>& s, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

inline std::size_t framesOf(double seconds) { return static_cast<std::size_t>(seconds * kRate + 0.5); }

/// Index of the first sample where two buffers differ in their bits, or -1.
inline long firstBitDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}
