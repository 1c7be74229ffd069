// Second-order high-pass sections and a Butterworth cascade of them.
//
//     ButterworthHPNthOrder<float> hp(4);     // two sections, Q 0.5411961 and 1.306563
//     hp.setSampleRate(44100);
//     hp.setFrequency(80);
//     float y = hp.getNextSample(x);
//
// The cascade runs its sections only while every one of them is strictly
// stable as its float coefficients stand: |b2| < 1 and |b1| < 1 + b2. Otherwise
// it returns every input unchanged and leaves its sections alone, as if the
// cutoff were 0 Hz. That covers 0 Hz itself (a double pole at z = 1 cancelled
// by a double zero) and the cutoffs just above it where cosf(theta) rounds to
// 1 and the rounded design puts the poles on or outside the unit circle
// (below about 1.87 Hz at 48 kHz, 3.73 Hz at 96 kHz): run in float, such a
// section's state integrates the input without bound and the output no longer
// resembles the input. Stability is decided when the coefficients change,
// never per sample.
#pragma once

#include "framework/core/memory.h"
#include "framework/core/vec.h"
#include "taliso/filter/biquad.h"
#include "taliso/filter/lowpass.h"

#include <cassert>
#include <cmath>
#include <type_traits>

template <typename T>
class HighpassO2 : public BiQuad<T>
{
public:
    using BiQuad<T>::sampleRate;
    using BiQuad<T>::frequency;
    using BiQuad<T>::a0; using BiQuad<T>::a1; using BiQuad<T>::a2;
    using BiQuad<T>::b1; using BiQuad<T>::b2;

    /// Recomputes unless q equals the stored quality factor.
    virtual void setQualityFactor(T q);
    void calcCoefficients() override;

    static constexpr T nan = BiQuad<T>::nan;

    T theta         = nan;    ///< cutoff in radians per sample
    T qualityFactor = 0.707f;
    T beta          = nan;
    T gamma         = nan;
    T d             = nan;    ///< 1 / qualityFactor
};

template <typename T>
void HighpassO2<T>::setQualityFactor(T q)
{
    if (q == qualityFactor)
        return;
    qualityFactor = q;
    calcCoefficients();
}

template <typename T>
void HighpassO2<T>::calcCoefficients()
{
    constexpr long double twoPi = 2.0L * piExtended;
    theta = static_cast<T>((twoPi * static_cast<long double>(frequency)) / static_cast<long double>(sampleRate));
    d     = T(1) / qualityFactor;
    const T s = std::sin(theta) * (d * T(0.5));
    beta  = static_cast<T>((0.5 * static_cast<double>(T(1) - s)) / static_cast<double>(T(1) + s));
    gamma = static_cast<T>(static_cast<double>(std::cos(theta)) * (static_cast<double>(beta) + 0.5));
    const double t = static_cast<double>(gamma) + (static_cast<double>(beta) + 0.5);
    a0 = static_cast<T>(0.5 * t);
    a2 = a0;
    a1 = -static_cast<T>(t);
    b1 = T(-2) * gamma;
    b2 = beta + beta;
}

template <typename T>
class ButterworthHPNthOrder : public AudioEffect<T>
{
public:
    using AudioEffect<T>::sampleRate;

    /// sectionsFor(order) sections.
    explicit ButterworthHPNthOrder(int order);
    ~ButterworthHPNthOrder() override;
    ButterworthHPNthOrder(const ButterworthHPNthOrder&)            = delete;
    ButterworthHPNthOrder& operator=(const ButterworthHPNthOrder&) = delete;

    /// The sections in order; the input itself while passThrough is set.
    T    getNextSample(T x) override;
    void reset() override;
    /// Does nothing at an unchanged rate; otherwise sets every section's rate,
    /// which recomputes and clears it.
    void setSampleRate(T rate) override;
    /// Sets the cutoff and the Butterworth quality factors of every section;
    /// nothing if f equals the stored frequency.
    virtual void setFrequency(T f);

    /// How many sections a cascade of this order has: order / 2 (an odd order
    /// adds no first-order section), none below order 2.
    static constexpr int sectionsFor(int order) { return order >= 2 ? order / 2 : 0; }

    Vec<HighpassO2<T>*> sections;
    int order;
    T   frequency = BiQuad<T>::nan;
    /// True while a section's coefficients are not strictly stable (0 Hz, a
    /// cutoff below what float can design, or not yet set): the cascade then
    /// passes its input through. Updated by setFrequency and setSampleRate.
    bool passThrough = false;

private:
    /// Strictly inside the stability triangle, compared on the floats widened
    /// to double. Near the boundary b2 is close to 1, where 1 + b2 is exact.
    static bool isStable(const HighpassO2<T>& s)
    {
        const double b1 = static_cast<double>(s.b1), b2 = static_cast<double>(s.b2);
        return std::fabs(b2) < 1.0 && std::fabs(b1) < 1.0 + b2; // false for a NaN
    }
    void updatePassThrough();
};

template <typename T>
ButterworthHPNthOrder<T>::ButterworthHPNthOrder(int order_)
    : sections(sectionsFor(order_)), order(order_)
{
    for (HighpassO2<T>*& section : sections)
        section = mallocNew<HighpassO2<T>>();
}

template <typename T>
ButterworthHPNthOrder<T>::~ButterworthHPNthOrder()
{
    for (HighpassO2<T>* section : sections)
        destroyFree(section);
}

template <typename T>
T ButterworthHPNthOrder<T>::getNextSample(T x)
{
    if (passThrough)
        return x;
    for (HighpassO2<T>* section : sections)
        x = section->getNextSample(x);
    return x;
}

template <typename T>
void ButterworthHPNthOrder<T>::reset()
{
    for (HighpassO2<T>* section : sections)
        section->reset();
}

template <typename T>
void ButterworthHPNthOrder<T>::setSampleRate(T rate)
{
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    for (HighpassO2<T>* section : sections)
        section->setSampleRate(rate);
    updatePassThrough();
}

template <typename T>
void ButterworthHPNthOrder<T>::setFrequency(T f)
{
    if (f == frequency)
        return;
    frequency = f;
    // Each section's factor is computed where it is used: this runs on the audio
    // thread when the cutoff moves, and must not allocate.
    for (int i = 0; i < sections.length(); ++i) {
        sections[i]->setFrequency(f);
        sections[i]->setQualityFactor(butterworthQualityFactor<T>(i, order));
    }
    updatePassThrough();
}

template <typename T>
void ButterworthHPNthOrder<T>::updatePassThrough()
{
    passThrough = false;
    for (const HighpassO2<T>* section : sections)
        if (!isStable(*section))
            passThrough = true;
}

/// A cascade of `Sections` sections (order 2 * Sections) held in locals for a
/// run of samples: coefficients and states copied out when the run is made,
/// each sample through BiQuad::step section by section, the states written
/// back by keep. The cascade's passThrough is read once, when the run is made:
/// while it is set, step returns x and keep leaves the sections alone, as
/// getNextSample does per sample.
///
///     ButterworthRun<float, 2> run(hp);
///     for (...) y = run.step(x);
///     run.keep(hp);
///
/// With V a vector of T (taliso/util/lanes.h), lane l runs cascade l of a
/// few that agree on passThrough, each stepped as on its own:
///
///     ButterworthRun<float, 2, lanes::F4> both(cascades, 2);
///     for (...) y = both.step(lanes::F4{x0, x1});
///     both.keep(*cascades[0], 0); both.keep(*cascades[1], 1);
template <typename T, int Sections, class V = T>
class ButterworthRun
{
    static constexpr bool oneLane = std::is_same_v<V, T>;

public:
    /// A run that passes everything through; a real one replaces it.
    ButterworthRun() = default;
    /// The cascade must have exactly `Sections` sections (asserted, once per run).
    explicit ButterworthRun(const ButterworthHPNthOrder<T>& hp)
        requires oneLane
        : passThrough(hp.passThrough)
    {
        assert(hp.sections.length() == Sections);
        for (int s = 0; s < Sections; ++s) {
            const HighpassO2<T>& section = *hp.sections[s];
            k[s]    = section.coefficients();
            w1[s]   = section.w1;
            w2[s]   = section.w2;
            last[s] = section.lastOutput;
            unitScale = unitScale && k[s].c0 == T(1);
        }
    }
    /// Cascade l in lane l for l < count (every one with exactly `Sections`
    /// sections, asserted, and the first one's passThrough); the other lanes
    /// idle at 0.
    ButterworthRun(const ButterworthHPNthOrder<T>* const* hps, int count)
        requires(!oneLane)
        : passThrough(hps[0]->passThrough)
    {
        assert(count >= 1 && count <= static_cast<int>(sizeof(V) / sizeof(T)));
        for (int l = 0; l < count; ++l)
            assert(hps[l]->sections.length() == Sections);
        for (int s = 0; s < Sections; ++s) {
            k[s]  = typename BiQuad<T>::template CoefficientsOf<V>{};
            w1[s] = w2[s] = last[s] = V{};
            for (int l = 0; l < count; ++l) {
                const HighpassO2<T>& section = *hps[l]->sections[s];
                k[s].setLane(l, section.coefficients());
                w1[s][l]   = section.w1;
                w2[s][l]   = section.w2;
                last[s][l] = section.lastOutput;
                unitScale  = unitScale && section.c0 == T(1);
            }
        }
    }

    [[gnu::always_inline]] V step(V x)
    {
        if (passThrough)
            return x;
        for (int s = 0; s < Sections; ++s)
            x = last[s] = unitScale ? BiQuad<T>::template step<true>(k[s], w1[s], w2[s], x)
                                    : BiQuad<T>::step(k[s], w1[s], w2[s], x);
        stepped = true;
        return x;
    }

    /// Writes the states back, as the sections' own getNextSample leaves them.
    void keep(ButterworthHPNthOrder<T>& hp) const
        requires oneLane
    {
        if (!stepped)
            return;
        for (int s = 0; s < Sections; ++s)
            keepSection(*hp.sections[s], w1[s], w2[s], last[s]);
    }
    /// The same for lane l's cascade.
    void keep(ButterworthHPNthOrder<T>& hp, int l) const
        requires(!oneLane)
    {
        if (!stepped)
            return;
        for (int s = 0; s < Sections; ++s)
            keepSection(*hp.sections[s], w1[s][l], w2[s][l], last[s][l]);
    }

    bool passThrough = true;

private:
    static void keepSection(HighpassO2<T>& section, T w1, T w2, T last)
    {
        section.w0         = w1;
        section.w1         = w1;
        section.w2         = w2;
        section.lastOutput = last;
    }

    bool unitScale = true; ///< every section's c0 is 1 (a high-pass's always is)
    typename BiQuad<T>::template CoefficientsOf<V> k[Sections];
    V    w1[Sections], w2[Sections], last[Sections];
    bool stepped = false;
};

// The float instances live in taliso/filter/highpass.cpp; users of the header link to them.
extern template class HighpassO2<float>;
extern template class ButterworthHPNthOrder<float>;
