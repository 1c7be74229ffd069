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
#include "taliso/effect/gaincurve.h"
#include "taliso/util/decibels.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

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
    /// The level detectedLevel gives with the detector at `envelope` and the
    /// partner, if linked, at `partnerEnvelope`.
    T levelOf(T envelope, T partnerEnvelope) const;

    /// The gains of a run of samples whose own envelopes are known while the
    /// partner's envelope holds still (a feed-forward block): gains[i] is what
    /// calcCompressorGain(detectedLevel(), threshold, ratio, knee) gives with
    /// the detector at envelopes[i] and the partner (if linked) at
    /// partnerEnvelope. n <= 0 writes nothing.
    /// For float the run goes through calcGains (taliso/effect/gaincurve.h)
    /// on the curve of the current settings, rebuilt with its unity bound
    /// when threshold, ratio, knee, infiniteRatio or the link changed since
    /// the last run (a binary search of about 31 levels). Writes kneeX and
    /// kneeY as calcCompressorGain does when any level falls inside the
    /// knee. An override of calcCompressorGain is not consulted.
    void calcCompressorGains(const T* envelopes, T partnerEnvelope, T* gains, int n);

    /// The curve calcCompressorGains uses for the current settings, brought
    /// up to date first (float only).
    const GainCurve<T>& currentGainCurve();

    bool infiniteRatio = false;

private:
    /// The settings cachedCurve was made for, bit for bit.
    struct CurveKey
    {
        std::uint32_t threshold = 0, ratio = 0, knee = 0;
        bool infiniteRatio = false, linked = false, valid = false;
        bool operator==(const CurveKey&) const = default;
    };
    GainCurve<T> cachedCurve;
    CurveKey     cachedKey;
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
    return levelOf(detector->getEnvelope(), linkedDetector ? linkedDetector->getEnvelope() : T(0));
}

template <typename T>
T Compressor<T>::levelOf(T envelope, T partnerEnvelope) const
{
    if constexpr (std::is_same_v<T, float>) {
        return linkedDetector ? meanLevelDb(envelope + partnerEnvelope) : levelDb(envelope);
    } else {
        if (linkedDetector) {
            const double      mean  = static_cast<double>(envelope + partnerEnvelope) * 0.5;
            const long double level = 20.0L * std::log10(static_cast<long double>(mean));
            return static_cast<T>(static_cast<double>(level));
        }
        return static_cast<T>(20.0L * std::log10(static_cast<long double>(envelope)));
    }
}

template <typename T>
const GainCurve<T>& Compressor<T>::currentGainCurve()
{
    static_assert(std::is_same_v<T, float>, "the cached curve and its unity bound are float only");
    CurveKey key;
    key.threshold     = lanes::cast<std::uint32_t>(threshold);
    key.ratio         = lanes::cast<std::uint32_t>(ratio);
    key.knee          = lanes::cast<std::uint32_t>(knee);
    key.infiniteRatio = infiniteRatio;
    key.linked        = linkedDetector != nullptr;
    key.valid         = true;
    if (!(key == cachedKey)) {
        cachedCurve = makeGainCurve(threshold, ratio, knee, infiniteRatio, key.linked);
        cachedKey   = key;
    }
    return cachedCurve;
}

// inline: the block path (MorvaneClient::runFeedForward) keeps it inlined despite
// the extern instance below.
template <typename T>
inline void Compressor<T>::calcCompressorGains(const T* envelopes, T partnerEnvelope, T* gains, int n)
{
    if constexpr (std::is_same_v<T, float>) {
        const GainCurve<float>& curve = currentGainCurve();
        if (calcGains(curve, envelopes, partnerEnvelope, gains, n)) {
            kneeX[0] = curve.kneeLo; kneeX[1] = curve.kneeTop;
            kneeY[0] = 0;            kneeY[1] = curve.slope;
        }
    } else {
        for (int i = 0; i < n; ++i)
            gains[i] = calcCompressorGain(levelOf(envelopes[i], partnerEnvelope), threshold, ratio, knee);
    }
}

template <typename T>
T Compressor<T>::calcCompressorGain(T level, T threshold_, T ratio_, T knee_)
{
    const GainCurve<T> curve = GainCurve<T>::shape(threshold_, ratio_, knee_, infiniteRatio);
    if (curve.insideKnee(level)) {
        kneeX[0] = curve.kneeLo; kneeX[1] = curve.kneeTop;
        kneeY[0] = 0;            kneeY[1] = curve.slope;
    }
    return curve.gain(level);
}

// The float instance lives in taliso/effect/compressor.cpp; users of the header link to it.
extern template class Compressor<float>;
