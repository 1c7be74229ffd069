// Level and time conversions of the plug-in, kept in their own namespace
// beside the library's floatToDecibel / decibelToFloat.
//
//     functions::floatToDecibel(10)        // 46.05: 20 ln(x), the natural logarithm
//     functions::dedibelToFloat(-6)        // 0.501187: 10^(x / 20)
//     functions::msToSamples(2, 500)       // 1
//     functions::samplesToMs(1, 500)       // 0.5: samples * rate / 1000
//
// Neither pair is the other's inverse: floatToDecibel uses ln where
// dedibelToFloat uses powers of 10, and samplesToMs multiplies by the rate.
#pragma once

namespace functions {

/// 20 ln(x), in extended precision, rounded once.
float floatToDecibel(float x);
/// 10^(x / 20): the quotient in float, the power in extended precision.
float dedibelToFloat(float x);
/// (sampleRate / 1000) * ms.
float msToSamples(float ms, float sampleRate);
/// samples / (1000 / sampleRate).
float samplesToMs(float samples, float sampleRate);

} // namespace functions
