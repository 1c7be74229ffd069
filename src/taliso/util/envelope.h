// Envelope detectors: a one-pole smoother with separate attack and release.
//
//     PeakDetector<float> peak;
//     peak.setSampleRate(48000);
//     peak.setEnvelope(10, 100);          // attack, release in ms
//     float level = peak.detect(x);       // follows |x|
//
// With the default time constant 0.01 (log10 = -2) a time of t ms gives the
// coefficient exp(-2 / n), n = t * rate / 1000 samples: over t the distance
// between envelope and input shrinks to e^-2 of what it was. A time of 0 ms
// gives 0: the envelope jumps to the input.
//
// A non-finite smoothing result (a NaN or infinite input, or coefficients
// not yet set) leaves the envelope at 0 instead of poisoning it. Deliberate,
// infinity included: an infinite envelope never decays (inf times any release
// coefficient stays inf), so like NaN it would hold the detector, and the
// gain it drives, for good; treated like NaN, the detector starts again
// from 0 after the bad sample.
//
// Block processing holds a detector in locals with a Run, which steps with
// the same function detect uses:
//
//     auto run = peak.run();
//     for (...) run.feed(PeakDetector<float>::rectify(x));
//     peak.keep(run);
#pragma once

#include "taliso/util/lanes.h"

#include <cmath>
#include <limits>

template <typename T>
class EnvelopeDetector
{
public:
    EnvelopeDetector() { setTimeConstant(T(0.01)); }
    virtual ~EnvelopeDetector() = default;

    /// Stores the rate only; the next setEnvelope uses it.
    virtual void setSampleRate(T rate) { sampleRate = rate; }
    /// Stores log10(tc); the coefficients are not recomputed.
    virtual void setTimeConstant(T tc);
    /// Recomputes both coefficients from times in milliseconds, on every call.
    virtual void setEnvelope(T attackMs, T releaseMs);
    /// Feeds one sample; returns the new envelope.
    virtual T    detect(T x);
    virtual T    getEnvelope() { return envelope; }
    /// Zeroes the envelope; coefficients and settings stay.
    virtual void reset() { envelope = 0; }
    /// The input stage of detect.
    virtual T    processInput(T x) = 0;

    /// One smoothing step from `env` towards the detector input v (after the
    /// input stage): the envelope detect stores. V is T, or several T in the
    /// lanes of a vector (taliso/util/lanes.h), each stepped alike.
    template <class V>
    [[gnu::always_inline]] static V step(V env, V v, V attack, V release)
    {
        // 1 - c is chosen, not computed after the choice: the same bits, one
        // step less on the recursion (in a loop both differences are hoisted).
        const V    one    = lanes::splat<V>(T(1));
        const auto rising = v > env;
        const V    c      = lanes::select(rising, attack, release);
        const V    t1     = env * c;
        const V    t2     = lanes::select(rising, one - attack, one - release) * v;
        V e = t2 + t1;
        // Deliberate: infinity is cleared like NaN (see the top of this file).
        const auto bad = lanes::notMask(lanes::isFinite(e));
        if (lanes::any(bad)) [[unlikely]]
            e = lanes::select(bad, lanes::splat<V>(cleared()), e);
        return e;
    }
    /// 0, out of line: the check above then stays a branch, off the
    /// recursion's path, instead of becoming a select on it.
    [[gnu::cold, gnu::noinline]] static T cleared() { return T(0); }

    /// The envelope and coefficients in locals, for a run of samples (V: as
    /// for step).
    template <class V>
    struct RunOf
    {
        V envelope, attackCoef, releaseCoef;
        /// Feeds one detector input (after the input stage); returns the new envelope.
        [[gnu::always_inline]] V feed(V v) { return envelope = step(envelope, v, attackCoef, releaseCoef); }
    };
    using Run = RunOf<T>;
    Run  run() const { return {envelope, attackCoef, releaseCoef}; }
    /// Takes over the envelope a run reached.
    void keep(const Run& r) { envelope = r.envelope; }

    static constexpr T nan = std::numeric_limits<T>::quiet_NaN();

    T attackCoef        = nan;   ///< used while the input is above the envelope
    T releaseCoef       = nan;   ///< used otherwise
    T envelope          = 0;     ///< linear amplitude
    T sampleRate        = nan;   ///< hertz
    T log10TimeConstant = -2;

private:
    T coefficient(T ms) const;
};

/// Follows the absolute value of its input.
template <typename T>
class PeakDetector : public EnvelopeDetector<T>
{
public:
    T processInput(T x) override { return rectify(x); }
    static T rectify(T x) { return std::abs(x); }
};

template <typename T>
void EnvelopeDetector<T>::setTimeConstant(T tc)
{
    log10TimeConstant = static_cast<T>(std::log10(static_cast<long double>(tc)));
}

template <typename T>
T EnvelopeDetector<T>::coefficient(T ms) const
{
    const double samples = static_cast<double>(ms * sampleRate) * 0.001;
    return static_cast<T>(std::exp(static_cast<double>(log10TimeConstant) / samples));
}

template <typename T>
void EnvelopeDetector<T>::setEnvelope(T attackMs, T releaseMs)
{
    attackCoef  = coefficient(attackMs);
    releaseCoef = coefficient(releaseMs);
}

template <typename T>
T EnvelopeDetector<T>::detect(T x)
{
    envelope = step(envelope, processInput(x), attackCoef, releaseCoef);
    return envelope;
}

// The float instances live in taliso/util/envelope.cpp; users of the header link to them.
extern template class EnvelopeDetector<float>;
extern template class PeakDetector<float>;
