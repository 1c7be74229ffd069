// BiQuad: one second-order section in direct form II. Subclasses design the
// coefficients in calcCoefficients from the stored sample rate and frequency.
//
//     w0  = x - b1*w1 - b2*w2
//     y   = a0*w0 + a1*w1 + a2*w2
//     out = c0*y + d0*x                  (c0 = 1, d0 = 0: the filtered value alone)
//
// A state that has become non-finite (a NaN or infinite input, or an
// overflow) is cleared after the sample that produced it, so one bad sample
// costs one bad output instead of silencing the section for good. Finite
// states are never touched. This mend is deliberate, not a stray guard: a
// recursive state never leaves NaN or infinity by itself, so without it one
// bad host sample would turn every later output of the section into NaN.
#pragma once

#include "taliso/effect/effect.h"
#include "taliso/util/lanes.h"

#include <cmath>
#include <limits>

template <typename T>
class BiQuad : public AudioEffect<T>
{
public:
    using AudioEffect<T>::sampleRate;

    T    getNextSample(T x) override;
    /// Zeroes w0, w1, w2 and lastOutput; the coefficients stay.
    void reset() override;
    /// Always stores the rate, recomputes the coefficients and clears the state.
    void setSampleRate(T rate) override;

    /// Stores the seven coefficients as given.
    virtual void initialize(T a0_, T a1_, T a2_, T b1_, T b2_, T c0_, T d0_);
    /// Recomputes unless f equals the stored frequency (a NaN never does).
    virtual void setFrequency(T f);
    virtual void calcCoefficients() = 0;

    /// The seven coefficients, copied out for a run of samples; V is T, or
    /// several sections' coefficients in the lanes of a vector.
    template <class V>
    struct CoefficientsOf
    {
        V a0, a1, a2, b1, b2, c0, d0;

        /// Lane l set to one section's coefficients.
        void setLane(int l, const CoefficientsOf<T>& k)
        {
            a0[l] = k.a0; a1[l] = k.a1; a2[l] = k.a2; b1[l] = k.b1; b2[l] = k.b2; c0[l] = k.c0; d0[l] = k.d0;
        }
    };
    using Coefficients = CoefficientsOf<T>;
    Coefficients coefficients() const { return {a0, a1, a2, b1, b2, c0, d0}; }
    /// One step of the section: returns the output and moves the state (w1, w2)
    /// on, clearing it when the new value is not finite. getNextSample is this
    /// step on the members, with w0 = w1 afterwards.
    /// UnitScale: the caller has checked that c0 is 1, and c0 * y is then y
    /// itself, bit for bit, one step less on the path. (y comes out of a sum
    /// in the same floating-point mode: with flush-to-zero it is never
    /// denormal, and with denormals-are-zero alone the sum reads a denormal y
    /// as the product would.)
    /// V: T, or several sections in the lanes of a vector, each stepped alike.
    template <bool UnitScale = false, class V = T>
    [[gnu::always_inline]] static V step(const CoefficientsOf<V>& k, V& w1, V& w2, V x)
    {
        const V w  = (x - k.b1 * w1) - k.b2 * w2;
        const V y  = (k.a0 * w + k.a1 * w1) + k.a2 * w2;
        const V out = (UnitScale ? y : k.c0 * y) + k.d0 * x;
        w2 = w1;
        w1 = w;
        // Deliberate: a non-finite state is cleared so that one bad sample
        // costs one bad output (see the top of this file).
        const auto bad = lanes::notMask(lanes::isFinite(w));
        if (lanes::any(bad)) [[unlikely]] {
            const V zero = lanes::splat<V>(cleared());
            w1 = lanes::select(bad, zero, w1);
            w2 = lanes::select(bad, zero, w2);
        }
        return out;
    }
    /// 0, out of line: the check above then stays a branch, off the
    /// recursion's path, instead of becoming a select on it.
    [[gnu::cold, gnu::noinline]] static T cleared() { return T(0); }

    static constexpr T nan = std::numeric_limits<T>::quiet_NaN();

    T w0 = 0, w1 = 0, w2 = 0;      ///< current value and the two before it
    T lastOutput = 0;
    T a0 = 0, a1 = 0, a2 = 0;      ///< feed-forward
    T b1 = 0, b2 = 0;              ///< feedback
    T c0 = 1, d0 = 0;              ///< share of the filtered value, share of the input
    T frequency = nan;             ///< hertz
};

template <typename T>
T BiQuad<T>::getNextSample(T x)
{
    const T out = step(coefficients(), w1, w2, x);
    w0         = w1;
    lastOutput = out;
    return out;
}

template <typename T>
void BiQuad<T>::reset()
{
    w0 = w1 = w2 = 0;
    lastOutput = 0;
}

template <typename T>
void BiQuad<T>::setSampleRate(T rate)
{
    sampleRate = rate;
    calcCoefficients();
    reset();
}

template <typename T>
void BiQuad<T>::initialize(T a0_, T a1_, T a2_, T b1_, T b2_, T c0_, T d0_)
{
    a0 = a0_; a1 = a1_; a2 = a2_;
    b1 = b1_; b2 = b2_;
    c0 = c0_; d0 = d0_;
}

template <typename T>
void BiQuad<T>::setFrequency(T f)
{
    if (f == frequency)
        return;
    frequency = f;
    calcCoefficients();
}

// The float instance lives in taliso/filter/biquad.cpp; users of the header link to it.
extern template class BiQuad<float>;
