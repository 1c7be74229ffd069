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

#include <limits>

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

/// Feeds `count` pseudo-random samples from [0, 1) to the effect: a 32-bit
/// Mersenne Twister in its default state draws them, so every call sees the
/// same sequence. Every thousandth output is recorded; when `verbose`, the
/// report goes to standard output:
///
///     Testing <name>..
///     Initial State: <C++ type of the effect>
///     Output: <y> ||| String: <C++ type>        (samples 0, 1000, 2000, ...)
///     End <name> test..
///
/// Instantiated for float and double.
template <typename T>
void testEffect(AudioEffect<T>& effect, const char* name, int count, bool verbose);
