// Four- and eight-lane doubles are 256 and 512 bits wide; every function that
// takes or returns them is always inlined, so no call passes them across the AVX / SSE2
// boundary the warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "taliso/effect/gaincurve.h"

#include "framework/core/cpuid.h"
#include "taliso/util/decibelsteps.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

using lanes::Lanes1;
using lanes::Lanes4;
using lanes::Lanes8;

std::atomic<GainPath> forcedPath{GainPath::automatic};

/// The exact gain of one level input, the scalar steps; sets inside when its
/// level fell inside the knee.
float gainOfInput(const GainCurve<float>& curve, float input, bool& inside)
{
    const float level = levelOfInput(curve, input);
    inside = curve.insideKnee(level);
    return curve.gain(level);
}

bool scalarGains(const GainCurve<float>& curve, const float* envelopes, float partnerEnvelope, float* gains,
                 int from, int n)
{
    bool anyInside = false;
    for (int i = from; i < n; ++i) {
        const float input = curve.linked ? envelopes[i] + partnerEnvelope : envelopes[i];
        if (lanes::cast<std::uint32_t>(input) < curve.unityBelow) {
            gains[i] = 1;
        } else {
            bool inside = false;
            gains[i] = gainOfInput(curve, input, inside);
            anyInside = anyInside || inside;
        }
    }
    return anyInside;
}

/// The block path works through runs of this many samples in two passes,
/// levels first, then gains: each pass's chain of dependent steps is short
/// enough for the processor to overlap several groups of lanes. With AVX2 a
/// group is eight wide: each step's two halves then stand side by side,
/// which the processor overlaps better than two groups of four.
constexpr int runLength = 32;

/// What the first pass leaves for the second, per run.
struct LevelRun
{
    alignas(16) float         input[runLength];
    alignas(16) float         level[runLength];
    alignas(16) std::int32_t  unity[runLength];   ///< all ones: below the unity bound
    alignas(16) std::int32_t  settled[runLength]; ///< all ones: level settled
};

/// First pass, one lane set's width of samples from first: level inputs, unity lanes, level
/// estimates and whether they settled.
template <class L>
[[gnu::always_inline]] inline void levelsAt(const GainCurve<float>& curve, const float* envelopes,
                                              float partnerEnvelope, LevelRun& run, int first)
{
    using F  = typename L::F;
    using U  = typename L::U;
    using MF = typename L::MF;
    F input;
    std::memcpy(&input, envelopes + first, sizeof input);
    if (curve.linked)
        input = input + lanes::splat<F>(partnerEnvelope);
    const U  bits  = lanes::cast<U>(input);
    const MF unity = bits < lanes::splat<U>(curve.unityBelow);
    std::memcpy(run.input + first, &input, sizeof input);
    std::memcpy(run.unity + first, &unity, sizeof unity);
    if (lanes::all(unity))
        return;
    const typename L::D estimate = decibelsteps::levelEstimate<L>(bits, curve.linked ? -1 : 0);
    const MF settled = decibelsteps::levelInDomain<L>(bits) & decibelsteps::settlesToOneFloat<L>(estimate);
    const F  level   = lanes::convert<F>(estimate);
    std::memcpy(run.level + first, &level, sizeof level);
    std::memcpy(run.settled + first, &settled, sizeof settled);
}

/// Second pass, one lane set's width of samples from first: the curve and the power, the
/// scalar steps for every lane whose estimates did not settle. Returns
/// whether any level fell inside the knee.
template <class L>
[[gnu::always_inline]] inline bool gainsAt(const GainCurve<float>& curve, const LevelRun& run, float* gains,
                                             int first)
{
    using F  = typename L::F;
    using U  = typename L::U;
    using MF = typename L::MF;
    MF unity;
    std::memcpy(&unity, run.unity + first, sizeof unity);
    const F one = lanes::splat<F>(1.0f);
    if (lanes::all(unity)) {
        std::memcpy(gains + first, &one, sizeof one);
        return false;
    }
    F  level;
    MF levelSettled;
    std::memcpy(&level, run.level + first, sizeof level);
    std::memcpy(&levelSettled, run.settled + first, sizeof levelSettled);
    const F decibels = curve.gainDb(level);
    const F exponent = decibels / lanes::splat<F>(20.0f);
    const typename L::D estimate = decibelsteps::powerEstimate<L>(
        exponent, lanes::convert<typename L::D>(decibels) * decibelsteps::stepsPerDecibel);
    const MF settled = levelSettled & decibelsteps::powerInDomain<L>(lanes::cast<U>(exponent)) &
                       decibelsteps::settlesToOneFloat<L>(estimate);
    const MF done = unity | settled;
    const F  out  = lanes::select(unity, one, lanes::convert<F>(estimate));
    std::memcpy(gains + first, &out, sizeof out);

    const MF inside = curve.insideKnee(level) & levelSettled & lanes::notMask(unity);
    bool anyInside = !lanes::all(lanes::notMask(inside));
    if (!lanes::all(done)) {
        for (int l = 0; l < L::width; ++l) {
            if (done[l] == 0) {
                bool laneInside = false;
                gains[first + l] = gainOfInput(curve, run.input[first + l], laneInside);
                anyInside = anyInside || laneInside;
            }
        }
    }
    return anyInside;
}

template <class L>
[[gnu::always_inline]] inline bool vectorGains(const GainCurve<float>& curve, const float* envelopes,
                                               float partnerEnvelope, float* gains, int n)
{
    bool     anyInside = false;
    LevelRun run;
    int      start = 0;
    for (; start + L::width <= n; start += runLength) {
        const int length = std::min(runLength, (n - start) / L::width * L::width);
        for (int i = 0; i < length; i += L::width)
            levelsAt<L>(curve, envelopes + start, partnerEnvelope, run, i);
        for (int i = 0; i < length; i += L::width)
            anyInside = gainsAt<L>(curve, run, gains + start, i) || anyInside;
        if (length < runLength) {
            start += length;
            break;
        }
    }
    return scalarGains(curve, envelopes, partnerEnvelope, gains, start, n) || anyInside;
}

bool sse2Gains(const GainCurve<float>& curve, const float* envelopes, float partnerEnvelope, float* gains, int n)
{
    return vectorGains<Lanes4>(curve, envelopes, partnerEnvelope, gains, n);
}

[[gnu::target("avx2")]] bool avx2Gains(const GainCurve<float>& curve, const float* envelopes,
                                       float partnerEnvelope, float* gains, int n)
{
    return vectorGains<Lanes8>(curve, envelopes, partnerEnvelope, gains, n);
}

} // namespace

GainCurve<float> makeGainCurve(float threshold, float ratio, float knee, bool infiniteRatio, bool linked)
{
    GainCurve<float> curve = GainCurve<float>::shape(threshold, ratio, knee, infiniteRatio);
    curve.linked = linked;
    // Levels up to the bound: (T - L) * s is >= 0 or NaN, and none lies inside the knee.
    const float bound = curve.hasKnee && curve.kneeLo < threshold ? curve.kneeLo : threshold;
    if (!(curve.slope >= 0) || std::isnan(bound))
        return curve;
    // The largest non-negative float (up to +inf) whose level is <= bound; +0 always is.
    std::uint32_t low = 0, high = 0x7f800000;
    while (low < high) {
        const std::uint32_t mid = low + (high - low + 1) / 2;
        if (levelOfInput(curve, lanes::cast<float>(mid)) <= bound)
            low = mid;
        else
            high = mid - 1;
    }
    curve.unityBelow = low + 1;
    return curve;
}

bool calcGains(const GainCurve<float>& curve, const float* envelopes, float partnerEnvelope, float* gains, int n)
{
    switch (gainPathInUse()) {
    case GainPath::scalar: return scalarGains(curve, envelopes, partnerEnvelope, gains, 0, n);
    case GainPath::sse2: return sse2Gains(curve, envelopes, partnerEnvelope, gains, n);
    case GainPath::automatic: break;
    }
    return avx2Gains(curve, envelopes, partnerEnvelope, gains, n);
}

void forceGainPath(GainPath path)
{
    forcedPath.store(path, std::memory_order_relaxed);
}

GainPath gainPathInUse()
{
    const GainPath path = forcedPath.load(std::memory_order_relaxed);
    if (path == GainPath::automatic && !cpuFeatures().avx2)
        return GainPath::sse2;
    return path;
}
