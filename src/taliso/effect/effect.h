// AudioEffect: the base of every per-sample processor in taliso. One sample
// in, one sample out, a sample rate and a reset.
//
//     HighpassO2<float> hp;              // any AudioEffect
//     hp.setSampleRate(48000);
//     float y = hp.getNextSample(x);
//
// testEffect drives an effect with a fixed pseudo-random sequence and can
// print what came out, for quick inspection of a new effect.
#pragma once

#include "framework/core/vec.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <limits>
#include <random>
#include <typeinfo>

template <typename T>
class AudioEffect
{
public:
    virtual ~AudioEffect() = default;

    /// One sample in, one out; advances the state by one sample.
    virtual T    getNextSample(T x) = 0;
    /// getNextSample over inputs[0 .. count-1] into outputs; count <= 0 does nothing.
    virtual void processBuffers(const T* inputs, T* outputs, int count);
    /// Clears the processing state, not the settings.
    virtual void reset() = 0;
    /// Stores the rate, then resets.
    virtual void setSampleRate(T rate);
    virtual T    SampleRate() { return sampleRate; }

    T sampleRate = std::numeric_limits<T>::quiet_NaN(); ///< hertz; not-a-number until set
};

template <typename T>
void AudioEffect<T>::processBuffers(const T* inputs, T* outputs, int count)
{
    for (int i = 0; i < count; ++i)
        outputs[i] = getNextSample(inputs[i]);
}

template <typename T>
void AudioEffect<T>::setSampleRate(T rate)
{
    sampleRate = rate;
    reset();
}

/// The demangled C++ type of the effect's most derived class, e.g. "HighpassO2<float>".
/// The text is on the C heap; release it with std::free.
template <typename T>
char* effectClassName(AudioEffect<T>& effect)
{
    const char* mangled = typeid(effect).name();
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status != 0 || !name) {
        const std::size_t n = std::char_traits<char>::length(mangled) + 1;
        name = static_cast<char*>(mallocOrDie(n));
        std::char_traits<char>::copy(name, mangled, n);
    }
    return name;
}

/// Feeds `count` pseudo-random samples from [0, 1) to the effect: a 32-bit
/// Mersenne Twister in its default state draws them, so every call sees the
/// same sequence. Every thousandth output is recorded; when `verbose`, the
/// report goes to standard output:
///
///     Testing <name>..
///     Initial State: <class>
///     Output: <y> ||| String: <class>        (samples 0, 1000, 2000, ...)
///     End <name> test..
template <typename T>
void testEffect(AudioEffect<T>& effect, const char* name, int count, bool verbose)
{
    std::mt19937 random; // default seed 5489
    char* className = effectClassName(effect);
    if (verbose) {
        std::printf("Testing %s..\n", name);
        std::printf("Initial State: %s\n", className);
    }

    Vec<T>           outputs;
    Vec<const char*> texts;
    for (int i = 0; i < count; ++i) {
        // One 32-bit draw scaled into [0, 1) in extended precision.
        const long double u = static_cast<long double>(random()) / 4294967296.0L;
        const T y = effect.getNextSample(static_cast<T>(static_cast<float>(u)));
        if (i % 1000 == 0) {
            outputs.pushBack(y);
            texts.pushBack(className);
        }
    }

    if (verbose) {
        for (int i = 0; i < outputs.length(); ++i)
            std::printf("Output: %g ||| String: %s    \n", static_cast<double>(outputs[i]), texts[i]);
        std::printf("End %s test..\n", name);
        std::fflush(stdout);
    }
    std::free(className);
}
