/*
 * Defines the plug-in's own conversions; dedibelToFloat simply forwards to the library's
 * decibelToFloat.
 */
#include "functions.h"

#include "taliso/util/functions.h"

#include <cmath>

namespace functions {

float floatToDecibel(float x)
{
    return static_cast<float>(20.0L * std::log(static_cast<long double>(x)));
}

float dedibelToFloat(float x) { return decibelToFloat(x); }

// Example: 2 ms at 48000 Hz gives 48 × 2 = 96 samples.
float msToSamples(float ms, float sampleRate) { return (sampleRate / 1000.0f) * ms; }

float samplesToMs(float samples, float sampleRate) { return samples / (1000.0f / sampleRate); }

} // namespace functions
