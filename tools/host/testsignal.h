// The stereo test signal of generate and bench: a 220 Hz tone on the left and
// a 330 Hz tone on the right whose level steps between -30 dBFS and -3 dBFS
// every half second, so that gain reduction, attack and release can be heard
// and seen.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

/// `frames` frames of the test signal at `rate` Hz, interleaved left, right.
inline std::vector<float> testSignal(long frames, double rate)
{
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    for (long i = 0; i < frames; ++i) {
        const double t     = i / rate;
        const bool   loud  = static_cast<long>(t / 0.5) % 2 == 1;
        const double level = std::pow(10.0, (loud ? -3.0 : -30.0) / 20.0);
        samples[2 * i]     = static_cast<float>(level * std::sin(2.0 * M_PI * 220.0 * t));
        samples[2 * i + 1] = static_cast<float>(level * std::sin(2.0 * M_PI * 330.0 * t));
    }
    return samples;
}
