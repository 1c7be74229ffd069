// GainCurve: the compressor's static curve for one set of settings, as steps
// written once for one level or for several (taliso/util/lanes.h). The
// per-sample Compressor::calcCompressorGain and the block path both run
// these steps, so they give the same bits.
//
//     const GainCurve<float> shape = GainCurve<float>::shape(-20, 4, 6, false);
//     float g = shape.gain(level);                       // 10^(gainDb / 20)
//
//     const GainCurve<float> curve = makeGainCurve(-20, 4, 6, false, linked);
//     bool insideKnee = calcGains(curve, envelopes, partnerEnvelope, gains, n);
//
// Gain curve, level L in dB, threshold T, slope s = 1 - 1/ratio (1 with an
// infinite ratio), all in T's precision, one rounding per operation:
//
//     gain dB = (T - L) * s, NaN or >= 0 giving 0, below -96 giving -96
//     gain    = 10^(gain dB / 20)
//
// Inside a knee of width k > 0 (lo < L < hi, lo = T - k/2, hi = k/2 + T)
// the slope is the two-point Lagrange ramp through (lo, 0) and (top, s),
// top = hi limited to [-96, 0], formed term by term as lagrpol does. The
// floor of -96 dB is floorDb; the power's fast domain ends at its exponent
// (taliso/util/decibelsteps.h), which the compiler checks.
//
// makeGainCurve also caches the unity bound: every level input (the
// envelope, or a linked pair's float sum) whose bits, read as unsigned, are
// below unityBelow has a gain of exactly 1 and lies outside the knee. The
// level never decreases as its input grows, so the bound comes from a binary
// search over floats; it is taken below min(T, lo) and only when the slope
// is not negative (there (T - L) * s is never negative). calcGains and the
// feedback run skip the logarithm and the power below it.
#pragma once

#include "taliso/util/decibels.h"
#include "taliso/util/lanes.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

/// 10^exponent in extended precision, rounded to T. For float, exactly the
/// bits of exp10l (taliso/util/decibels.h), which rounds to the same float as
/// powl(10, exponent) for every exponent in [-4.8, 0], the whole range of the
/// gain curve (checked exhaustively, every float); other types use powl.
template <typename T>
T powerOfTen(T exponent)
{
    if constexpr (std::is_same_v<T, float>)
        return powerOfTenDb(exponent);
    else
        return static_cast<T>(std::pow(10.0L, static_cast<long double>(exponent)));
}

template <typename T>
struct GainCurve
{
    static constexpr T floorDb = T(decibelsteps::gainFloorDb); ///< no gain in dB lies below it

    T    threshold = 0;
    T    slope     = 0;
    T    kneeLo    = 0;  ///< the knee's lower end, lo
    T    kneeHi    = 0;  ///< its upper end, hi
    T    kneeTop   = 0;  ///< where the ramp reaches the full slope
    bool hasKnee   = false;
    bool linked    = false;            ///< level inputs are a pair's sums
    std::uint32_t unityBelow = 0;      ///< level inputs below these bits: gain 1 (0: none)

    /// The curve's shape (no unity bound): the per-sample steps.
    static GainCurve shape(T threshold_, T ratio_, T knee_, bool infiniteRatio)
    {
        GainCurve c;
        c.threshold = threshold_;
        c.slope     = infiniteRatio ? T(1) : T(1) - T(1) / ratio_;
        c.hasKnee   = knee_ > 0;
        if (c.hasKnee) {
            const T h = knee_ * T(0.5);
            c.kneeLo  = threshold_ - h;
            c.kneeHi  = h + threshold_;
            T top     = c.kneeHi < 0 ? c.kneeHi : T(0);
            c.kneeTop = top > floorDb ? top : floorDb;
        }
        return c;
    }

    /// Whether levels lie strictly inside the knee, lane by lane.
    template <class V>
    [[gnu::always_inline]] auto insideKnee(V level) const
    {
        using M = decltype(level < level);
        const V lo = lanes::splat<V>(kneeLo), hi = lanes::splat<V>(kneeHi);
        return hasKnee ? M((lo < level) & (level < hi)) : M{};
    }

    /// The ramp's slope at levels inside the knee: the Lagrange polynomial
    /// through (lo, 0) and (top, slope), terms in lagrpol's order. lagrpol
    /// starts each term's product at 1; 1 times a quotient is the quotient's
    /// own bits (it comes out of a division in the same floating-point mode),
    /// so the terms start at the quotients, a step less on the recursion.
    template <class V>
    [[gnu::always_inline]] V kneeSlope(V level) const
    {
        const V lo = lanes::splat<V>(kneeLo), top = lanes::splat<V>(kneeTop);
        const V zero   = lanes::splat<V>(T(0));
        const V first  = (level - top) / (lo - top);
        const V second = (level - lo) / (top - lo);
        return (zero + first * zero) + second * lanes::splat<V>(slope);
    }

    /// The gain in dB at levels, lane by lane.
    template <class V>
    [[gnu::always_inline]] V gainDb(V level) const
    {
        const V zero = lanes::splat<V>(T(0)), floor = lanes::splat<V>(floorDb);
        V s = lanes::splat<V>(slope);
        if (hasKnee)
            s = lanes::select(insideKnee(level), kneeSlope(level), s);
        V g = (lanes::splat<V>(threshold) - level) * s;
        g   = lanes::select(lanes::notMask(g < zero), zero, g); // a NaN too
        return lanes::select(g < floor, floor, g);
    }

    /// The linear gain at one level: 10^(gain dB / 20).
    [[gnu::always_inline]] T gain(T level) const
    {
        if constexpr (std::is_same_v<T, float>)
            return gainOfDb(gainDb(level));
        else
            return powerOfTen(gainDb(level) / T(20));
    }
};

/// The curve with its unity bound, for level inputs of a single detector or,
/// with linked, of a pair's float sums.
GainCurve<float> makeGainCurve(float threshold, float ratio, float knee, bool infiniteRatio, bool linked);

/// The level in dB of one level input: levelDb, or meanLevelDb when linked.
[[gnu::always_inline]] inline float levelOfInput(const GainCurve<float>& curve, float input)
{
    return curve.linked ? meanLevelDb(input) : levelDb(input);
}

/// gains[i] = curve.gain(level of envelopes[i], with partnerEnvelope added
/// first when the curve is linked), for n samples (n <= 0: none). Returns
/// whether any of their levels fell inside the knee. Runs eight samples at a
/// time with AVX2 when the processor has it, four with SSE2 otherwise, each lane
/// falling back to the scalar steps where the estimates cannot settle.
bool calcGains(const GainCurve<float>& curve, const float* envelopes, float partnerEnvelope, float* gains, int n);

/// Which path calcGains takes; for tests and benchmarks, which force one in
/// process to check or time it. The setting is process-wide and atomic.
enum class GainPath
{
    automatic, ///< AVX2 where available, else SSE2
    sse2,      ///< four lanes in SSE2 registers
    scalar,    ///< one sample at a time through the scalar steps
};
void     forceGainPath(GainPath path);
GainPath gainPathInUse();
