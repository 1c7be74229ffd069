// Compressor: a DynamicsProcessor with a static gain curve. Each sample is
// detected first, so its own level already shapes its gain.
//
//     Compressor<float> c;
//     c.setSampleRate(48000);
//     c.setParams(10, 100, -20, 4, 6);
//     float y = c.getNextSample(x);
//
// Gain curve, level L in dB, threshold T, slope s = 1 - 1/ratio:
//
//     gain dB = min(0, (T - L) * s), limited to -96 dB
//
// Inside a knee of width k (T - k/2 < L < T + k/2, both strict) the slope
// ramps linearly from 0 at T - k/2 to s at min(T + k/2, 0). A silent
// detector (L = -inf) or a ratio of 1 gives a gain of exactly 1.
#pragma once

#include "taliso/effect/dynamics.h"
#include "taliso/util/decibels.h"
#include "taliso/util/functions.h"

#include <cmath>
#include <type_traits>

/// 10^exponent in extended precision, rounded to T. For float, exp10l rounds
/// to the same float as powl(10, exponent) for every exponent in [-4.8, 0],
/// the whole range of the gain curve (checked exhaustively, every float),
/// at about a tenth of powl's cost; other types use powl.
template <typename T>
T powerOfTen(T exponent)
{
    if constexpr (std::is_same_v<T, float>)
        return powerOfTenDb(exponent);
    else
        return static_cast<T>(std::pow(10.0L, static_cast<long double>(exponent)));
}

template <typename T>
class Compressor : public DynamicsProcessor<T>
{
public:
    using DynamicsProcessor<T>::detector;
    using DynamicsProcessor<T>::linkedDetector;
    using DynamicsProcessor<T>::threshold;
    using DynamicsProcessor<T>::ratio;
    using DynamicsProcessor<T>::knee;
    using DynamicsProcessor<T>::kneeX;
    using DynamicsProcessor<T>::kneeY;

    /// Detects x, then returns x times the gain for the detected level.
    T getNextSample(T x) override;
    /// The linear gain for a level in dB, between 10^(-96/20) and 1. Writes
    /// kneeX and kneeY when the level falls inside the knee.
    virtual T calcCompressorGain(T level, T threshold_, T ratio_, T knee_);

    /// The detected level in dB: 20 log10 of the envelope, or with a partner
    /// of the mean of both envelopes. A silent detector gives -inf.
    T detectedLevel();

    /// The gains of a run of samples whose own envelopes are known while the
    /// partner's envelope holds still (a feed-forward block): gains[i] is what
    /// calcCompressorGain(detectedLevel(), threshold, ratio, knee) gives with
    /// the detector at envelopes[i] and the partner (if linked) at
    /// partnerEnvelope. n <= 0 writes nothing.
    void calcCompressorGains(const T* envelopes, T partnerEnvelope, T* gains, int n);

    bool infiniteRatio = false;
};

template <typename T>
T Compressor<T>::getNextSample(T x)
{
    detector->detect(x);
    const T gain = calcCompressorGain(detectedLevel(), threshold, ratio, knee);
    return gain * x;
}

template <typename T>
T Compressor<T>::detectedLevel()
{
    const T e = detector->getEnvelope();
    if constexpr (std::is_same_v<T, float>) {
        if (linkedDetector)
            return meanLevelDb(e + linkedDetector->getEnvelope());
        return levelDb(e);
    } else {
        if (linkedDetector) {
            const T      p     = linkedDetector->getEnvelope();
            const double mean  = static_cast<double>(e + p) * 0.5;
            const long double level = 20.0L * std::log10(static_cast<long double>(mean));
            return static_cast<T>(static_cast<double>(level));
        }
        return static_cast<T>(20.0L * std::log10(static_cast<long double>(e)));
    }
}

template <typename T>
void Compressor<T>::calcCompressorGains(const T* envelopes, T partnerEnvelope, T* gains, int n)
{
    for (int i = 0; i < n; ++i) {
        T level;
        if constexpr (std::is_same_v<T, float>)
            level = linkedDetector ? meanLevelDb(envelopes[i] + partnerEnvelope) : levelDb(envelopes[i]);
        else
            level = linkedDetector
                        ? static_cast<T>(static_cast<double>(20.0L * std::log10(static_cast<long double>(
                              static_cast<double>(envelopes[i] + partnerEnvelope) * 0.5))))
                        : static_cast<T>(20.0L * std::log10(static_cast<long double>(envelopes[i])));
        gains[i] = calcCompressorGain(level, threshold, ratio, knee);
    }
}

template <typename T>
T Compressor<T>::calcCompressorGain(T level, T threshold_, T ratio_, T knee_)
{
    T slope = infiniteRatio ? T(1) : T(1) - T(1) / ratio_;

    if (knee_ > 0) {
        const T h  = knee_ * T(0.5);
        const T lo = threshold_ - h;
        const T hi = h + threshold_;
        if (lo < level && level < hi) {
            T top = hi < 0 ? hi : T(0);
            top   = top > -96 ? top : T(-96);
            kneeX[0] = lo; kneeX[1] = top;
            kneeY[0] = 0;  kneeY[1] = slope;
            slope = lagrpol(kneeX, kneeY, 2, level);
        }
    }

    T gainDb = (threshold_ - level) * slope;
    if (!(gainDb < 0)) // also a NaN: 0 dB
        gainDb = 0;
    if (static_cast<double>(gainDb) < -96.0)
        gainDb = T(-96);
    return powerOfTen(gainDb / T(20));
}
