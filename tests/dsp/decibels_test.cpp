// The fast decibel conversions and the gain curve's block path against the
// extended-precision steps they must reproduce bit for bit. Everything runs
// under the host's floating-point mode (denormals flushed and read as zero),
// where the fast path computes and the x87 reference does not flush.
#include "framework/core/cpuid.h"
#include "framework/core/fpmode.h"
#include "taliso/effect/compressor.h"
#include "taliso/effect/gaincurve.h"
#include "taliso/util/decibels.h"
#include "taliso/util/decibelsteps.h"
#include "taliso/util/functions.h"

#include "support/everyfloat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr float infinity   = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float largest    = std::numeric_limits<float>::max();
constexpr float smallest   = std::numeric_limits<float>::denorm_min();
constexpr float minNormal  = std::numeric_limits<float>::min();

std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }
float         floatOf(std::uint32_t b) { return std::bit_cast<float>(b); }

struct Conversion
{
    const char* name;
    float (*fast)(float);
    float (*extended)(float);
};

const Conversion conversions[] = {
    {"levelDb", levelDb, levelDbExtended},
    {"meanLevelDb", meanLevelDb, meanLevelDbExtended},
    {"powerOfTenDb", powerOfTenDb, powerOfTenDbExtended},
    {"gainOfDb", gainOfDb, [](float decibels) { return powerOfTenDbExtended(decibels / 20.0f); }},
};

/// Compares bit patterns (a NaN equals a NaN of the same bits, -0 differs from +0).
::testing::AssertionResult sameBits(const Conversion& c, float x)
{
    const float fast = c.fast(x), extended = c.extended(x);
    if (bitsOf(fast) == bitsOf(extended))
        return ::testing::AssertionSuccess();
    char text[160];
    std::snprintf(text, sizeof text, "%s(%a): fast %a, extended %a", c.name, x, fast, extended);
    return ::testing::AssertionFailure() << text;
}

// ---- single values --------------------------------------------------------

// Inputs whose extended result lies within 2^-44 of a float rounding
// boundary, so that the double estimate cannot tell the side and the
// extended steps decide. At 0x1.6da4dcp-73 the linked mean's level lies
// 1.5e-9 ulp from a midpoint: there the estimate rounds to the neighbouring
// float, and so does a plain (float)(20 * log10(double)). The others are
// inputs that fell back in a scan of the whole range.
struct NearTie
{
    int   conversion; // index into conversions
    float input;
};

const NearTie nearTies[] = {
    {1, 0x1.6da4dcp-73f}, {0, 0x1.6da4dcp-73f},
    {0, 0x1.941df4p+91f}, {0, 0x1.0ea1c6p-99f}, {0, 0x1.6974bcp+80f},
    {1, 0x1.bb6bb6p+11f}, {1, 0x1.ac115cp+116f}, {1, 0x1.7ec872p+46f},
    {2, -0x1.0efffap-21f}, {2, -0x1.62e48cp-10f}, {2, -0x1.e78064p-8f},
};

TEST(Decibels, NearTiesTakeTheExtendedSteps)
{
    FPControl fpControl;
    for (const NearTie& t : nearTies)
        EXPECT_TRUE(sameBits(conversions[t.conversion], t.input));
}

TEST(Decibels, SpecialInputs)
{
    FPControl   fpControl;
    const float levelInputs[] = {0.0f, -0.0f, smallest, 0x1.8p-140f, minNormal - smallest, minNormal,
                                 1.0f, std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f), 2.0f, 0.5f,
                                 largest, infinity, -infinity, notANumber, -notANumber, -1.0f, -smallest};
    for (const float x : levelInputs) {
        EXPECT_TRUE(sameBits(conversions[0], x));
        EXPECT_TRUE(sameBits(conversions[1], x));
    }
    const float powerInputs[] = {0.0f,   -0.0f,     -smallest, -minNormal, smallest,  -4.8f,
                                 std::nextafter(-4.8f, -5.0f), std::nextafter(-4.8f, 0.0f),
                                 -1.0f,  -0.05f,    1.0f,      3.0f,       -40.0f,    -45.0f,
                                 largest, -largest, infinity,  -infinity,  notANumber};
    for (const float x : powerInputs) {
        EXPECT_TRUE(sameBits(conversions[2], x));
        EXPECT_TRUE(sameBits(conversions[3], x * 20.0f));
    }
    // Decibels around -96, 0 and the points where x 64 / log10(2) lies half
    // way between two steps, where the rounded decibels may pick the other k.
    for (const float d : {-96.0f, std::nextafter(-96.0f, 0.0f), std::nextafter(-96.0f, -97.0f), -0.0f, 0.0f,
                          -smallest, -minNormal, -1e-30f})
        EXPECT_TRUE(sameBits(conversions[3], d));
    for (int k = 1; k <= 1021; ++k) {
        const float half = static_cast<float>(-(k + 0.5) * 20.0 / decibelsteps::stepsPerDecade);
        for (int d = -2; d <= 2; ++d)
            EXPECT_TRUE(sameBits(conversions[3], floatOf(bitsOf(half) + d)));
    }
    EXPECT_EQ(bitsOf(levelDb(1.0f)), bitsOf(0.0f)) << "20 log10(1) is +0";
    EXPECT_EQ(powerOfTenDb(0.0f), 1.0f);
}

// ---- spread over the whole range -----------------------------------------

/// Every stride-th bit pattern from `first` to `last`, plus a random offset
/// inside each stride so that all low bits are visited over the run.
template <typename Check>
void forSpread(std::uint32_t first, std::uint32_t last, std::uint32_t stride, Check check)
{
    std::mt19937 random(7);
    for (std::uint64_t b = first; b <= last; b += stride) {
        const std::uint64_t jittered = b + random() % stride;
        check(floatOf(static_cast<std::uint32_t>(jittered <= last ? jittered : b)));
    }
}

TEST(Decibels, SampledInputsAcrossTheRange)
{
    FPControl fpControl;
    int       mismatches = 0;
    auto      expectSame = [&](const Conversion& c, float x) {
        if (!sameBits(c, x) && ++mismatches <= 5)
            ADD_FAILURE() << sameBits(c, x).message();
    };
    // Every non-negative float class (denormal, normal, inf, NaN), about 1.3 million each.
    forSpread(0, 0x7fffffff, 1601, [&](float x) { expectSame(conversions[0], x); });
    forSpread(0, 0x7fffffff, 1601, [&](float x) { expectSame(conversions[1], x); });
    // The gain curve's exponents: +0 and -0 down to -4.8.
    forSpread(bitsOf(-0.0f), bitsOf(-4.8f), 809, [&](float x) { expectSame(conversions[2], x); });
    forSpread(bitsOf(-0.0f), bitsOf(-96.0f), 809, [&](float x) { expectSame(conversions[3], x); });
    // Near 1, where the level is near 0 and only its relative error counts.
    forSpread(bitsOf(0.99f), bitsOf(1.01f), 3, [&](float x) { expectSame(conversions[0], x); });
    forSpread(bitsOf(1.98f), bitsOf(2.02f), 3, [&](float x) { expectSame(conversions[1], x); });
    EXPECT_EQ(mismatches, 0);
}

// The estimates themselves, before the acceptance test: the fallback only
// stays rare and right while they keep the error bounds the margin of 2^-44
// was chosen for (2^-48 for the level, 2^-50 for the power). A slip in the
// tables or the polynomials shows here even where it would still round to
// the right float.
TEST(Decibels, EstimatesStayWithinTheirErrorBounds)
{
    FPControl   fpControl;
    using L1    = lanes::Lanes1;
    long double worstLevel = 0, worstMean = 0, worstPower = 0, worstGain = 0;
    auto relative = [](long double estimate, long double exact) {
        return exact == 0 ? std::fabs(estimate) : std::fabs((estimate - exact) / exact);
    };
    forSpread(bitsOf(minNormal), bitsOf(largest), 977, [&](float x) {
        const std::uint32_t b = bitsOf(x);
        worstLevel = std::max(worstLevel, relative(decibelsteps::levelEstimate<L1>(b, 0),
                                                   20.0L * std::log10(static_cast<long double>(x))));
        worstMean  = std::max(worstMean, relative(decibelsteps::levelEstimate<L1>(b, -1),
                                                  20.0L * std::log10(static_cast<long double>(x) * 0.5L)));
    });
    forSpread(bitsOf(-0.0f), bitsOf(-4.8f), 409, [&](float x) {
        worstPower = std::max(worstPower, relative(decibelsteps::powerEstimate<L1>(x),
                                                   exp10l(static_cast<long double>(x))));
    });
    // The gain's reduction takes its k from the decibels.
    forSpread(bitsOf(-0.0f), bitsOf(-96.0f), 409, [&](float d) {
        const float x = d / 20.0f;
        worstGain = std::max(worstGain, relative(decibelsteps::powerEstimate<L1>(
                                                     x, static_cast<double>(d) * decibelsteps::stepsPerDecibel),
                                                 exp10l(static_cast<long double>(x))));
    });
    EXPECT_LT(worstLevel, 0x1p-48L);
    EXPECT_LT(worstGain, 0x1p-50L);
    EXPECT_LT(worstMean, 0x1p-48L);
    EXPECT_LT(worstPower, 0x1p-50L);
    std::printf("worst relative error: level %Lg (2^%.1Lf), mean level %Lg, power %Lg (2^%.1Lf), gain %Lg\n",
                worstLevel, std::log2(worstLevel), worstMean, worstPower, std::log2(worstPower), worstGain);
}

// ---- the gain curve ---------------------------------------------------------

/// Compressor::calcCompressorGain as it was written before the curve had its
/// own steps: the extended power and lagrpol over the knee arrays.
float referenceGain(float level, float threshold, float ratio, float knee, bool infiniteRatio,
                    float kneeX[2], float kneeY[2])
{
    float slope = infiniteRatio ? 1.0f : 1.0f - 1.0f / ratio;
    if (knee > 0) {
        const float h = knee * 0.5f, lo = threshold - h, hi = h + threshold;
        if (lo < level && level < hi) {
            float top = hi < 0 ? hi : 0.0f;
            top       = top > -96 ? top : -96.0f;
            kneeX[0] = lo; kneeX[1] = top;
            kneeY[0] = 0;  kneeY[1] = slope;
            slope = lagrpol(kneeX, kneeY, 2, level);
        }
    }
    float gainDb = (threshold - level) * slope;
    if (!(gainDb < 0))
        gainDb = 0;
    if (static_cast<double>(gainDb) < -96.0)
        gainDb = -96;
    return static_cast<float>(exp10l(static_cast<long double>(gainDb / 20.0f)));
}

struct CurveSettings
{
    float threshold, ratio, knee;
    bool  infiniteRatio;
    const char* what;
};

const CurveSettings curveSettings[] = {
    {-20, 4, 0, false, "no knee"},
    {-20, 4, 6, false, "6 dB knee"},
    {-1, 4, 6, false, "knee's top clamped to 0 dB"},
    {-20, 1, 6, false, "ratio 1: slope 0"},
    {-30, 20, 0, false, "ratio 20"},
    {-60, 2, 12, false, "low threshold, wide knee"},
    {0, 3, 0, false, "threshold at 0 dB"},
    {-10, 4, 0, true, "infinite ratio"},
    {-93, 8, 10, false, "knee's top clamped to -96 dB"},
    {-20, 0.5f, 0, false, "ratio below 1: negative slope, no unity bound"},
    {-20, 4, 1e-6f, false, "a knee too thin to move the threshold"},
};

/// Levels around every edge of the curve, and a sweep.
std::vector<float> levelsFor(const CurveSettings& s)
{
    std::vector<float> levels = {-infinity, infinity, notANumber, 0.0f, -96.0f, 200.0f, -200.0f};
    for (const float edge : {s.threshold, s.threshold - s.knee * 0.5f, s.knee * 0.5f + s.threshold, 0.0f})
        for (int d = -3; d <= 3; ++d)
            levels.push_back(floatOf(bitsOf(edge) + d));
    for (float l = -150; l <= 30; l += 0.37f)
        levels.push_back(l);
    return levels;
}

TEST(GainCurve, PerSampleGainKeepsTheBitsOfTheWrittenSteps)
{
    FPControl fpControl;
    for (const CurveSettings& s : curveSettings) {
        SCOPED_TRACE(s.what);
        for (const float level : levelsFor(s)) {
            Compressor<float> comp;
            comp.infiniteRatio = s.infiniteRatio;
            float kneeX[2] = {notANumber, notANumber}, kneeY[2] = {notANumber, notANumber};
            const float expected = referenceGain(level, s.threshold, s.ratio, s.knee, s.infiniteRatio, kneeX, kneeY);
            EXPECT_EQ(bitsOf(comp.calcCompressorGain(level, s.threshold, s.ratio, s.knee)), bitsOf(expected))
                << "level " << level;
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(bitsOf(comp.kneeX[i]), bitsOf(kneeX[i])) << "level " << level;
                EXPECT_EQ(bitsOf(comp.kneeY[i]), bitsOf(kneeY[i])) << "level " << level;
            }
        }
    }
}

TEST(GainCurve, UnityBoundSitsWhereTheLevelPassesTheThreshold)
{
    FPControl fpControl;
    const GainCurve<float> plain = makeGainCurve(-20, 4, 0, false, false);
    ASSERT_GT(plain.unityBelow, 0u);
    EXPECT_LE(levelDb(floatOf(plain.unityBelow - 1)), -20.0f);
    EXPECT_GT(levelDb(floatOf(plain.unityBelow)), -20.0f);

    const GainCurve<float> kneed = makeGainCurve(-20, 4, 6, false, true);
    EXPECT_LE(meanLevelDb(floatOf(kneed.unityBelow - 1)), -23.0f) << "linked, below the knee";
    EXPECT_GT(meanLevelDb(floatOf(kneed.unityBelow)), -23.0f);

    EXPECT_EQ(makeGainCurve(-20, 0.5f, 0, false, false).unityBelow, 0u) << "a negative slope has no unity region";
    EXPECT_EQ(makeGainCurve(notANumber, 4, 0, false, false).unityBelow, 0u);
}

/// Envelopes over the whole float range, the special values, the near ties
/// and every float within 40 steps of the curve's unity bound.
std::vector<float> envelopesFor(const GainCurve<float>& curve, float partner)
{
    std::vector<float> e = {0.0f,     -0.0f,    smallest, minNormal, 1.0f,   2.0f,       largest,
                            infinity, notANumber, -1.0f,  1e-5f,     0.1f,   0.0999f,    0.5f};
    for (const NearTie& t : nearTies)
        e.push_back(t.input);
    forSpread(0, 0x7f800000, 99991, [&](float x) { e.push_back(x); });
    forSpread(bitsOf(1e-6f), bitsOf(10.0f), 9973, [&](float x) { e.push_back(x); });
    const std::uint32_t bound = curve.unityBelow;
    for (int d = -40; d <= 40; ++d) {
        const std::uint32_t b = bound + d;
        e.push_back(curve.linked ? floatOf(b) - partner : floatOf(b));
    }
    return e;
}

class GainPaths : public ::testing::TestWithParam<GainPath>
{
protected:
    void SetUp() override
    {
        if (GetParam() == GainPath::automatic && !cpuFeatures().avx2)
            GTEST_SKIP() << "no AVX2 on this processor";
        forceGainPath(GetParam());
    }
    void TearDown() override { forceGainPath(GainPath::automatic); }
};

TEST_P(GainPaths, BlockGainsMatchThePerSampleGain)
{
    FPControl fpControl;
    for (const CurveSettings& s : curveSettings) {
        for (const float partner : {-1.0f, 0.0f, 0.03f, 0.7f}) {
            const bool linked = partner >= 0;
            SCOPED_TRACE(std::string(s.what) + (linked ? ", linked, partner " + std::to_string(partner) : ""));
            Compressor<float> block, perSample, blockPartner, perSamplePartner;
            for (Compressor<float>* c : {&block, &perSample}) {
                c->setParams(0, 0, s.threshold, s.ratio, s.knee);
                c->infiniteRatio = s.infiniteRatio;
            }
            if (linked) {
                block.linkStereo(&blockPartner);
                perSample.linkStereo(&perSamplePartner);
                perSamplePartner.detector->envelope = partner;
            }
            const std::vector<float> envelopes = envelopesFor(block.currentGainCurve(), partner);
            // Odd lengths and offsets: the tails and every lane position.
            for (const int offset : {0, 1, 3}) {
                const int n = static_cast<int>(envelopes.size()) - offset;
                std::vector<float> gains(envelopes.size(), notANumber);
                block.calcCompressorGains(envelopes.data() + offset, linked ? partner : 0.0f, gains.data(), n);
                int mismatches = 0;
                for (int i = 0; i < n; ++i) {
                    perSample.detector->envelope = envelopes[offset + i];
                    const float expected = perSample.calcCompressorGain(perSample.detectedLevel(), s.threshold,
                                                                        s.ratio, s.knee);
                    if (bitsOf(gains[i]) != bitsOf(expected) && ++mismatches <= 5)
                        ADD_FAILURE() << "envelope " << std::hexfloat << envelopes[offset + i] << ": block "
                                      << gains[i] << ", per sample " << expected;
                }
                EXPECT_EQ(mismatches, 0);
                for (int i = 0; i < 2; ++i) {
                    EXPECT_EQ(bitsOf(block.kneeX[i]), bitsOf(perSample.kneeX[i]));
                    EXPECT_EQ(bitsOf(block.kneeY[i]), bitsOf(perSample.kneeY[i]));
                }
            }
        }
    }
}

TEST_P(GainPaths, BlockFollowsChangedSettings)
{
    FPControl         fpControl;
    Compressor<float> c;
    c.setParams(0, 0, -20, 4, 0);
    const float envelopes[8] = {0.05f, 0.2f, 0.5f, 1.0f, 0.01f, 0.3f, 0.09f, 0.11f};
    float       gains[8];
    for (const float threshold : {-20.0f, -6.0f, -40.0f}) {
        c.setParams(0, 0, threshold, 4, 0);
        c.calcCompressorGains(envelopes, 0, gains, 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(gains[i], c.calcCompressorGain(levelDb(envelopes[i]), threshold, 4, 0))
                << "threshold " << threshold << ", envelope " << envelopes[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, GainPaths,
                         ::testing::Values(GainPath::automatic, GainPath::sse2, GainPath::scalar),
                         [](const ::testing::TestParamInfo<GainPath>& info) {
                             switch (info.param) {
                             case GainPath::automatic: return "avx2";
                             case GainPath::sse2: return "sse2";
                             case GainPath::scalar: return "scalar";
                             }
                             return "unknown";
                         });

// ---- every input ------------------------------------------------------------

/// Fast against extended for count inputs from first; for the levels, also
/// that the level never decreases as the input grows (from the input before
/// first on).
long checkConversion(const Conversion& c, std::uint32_t first, std::uint32_t count, bool monotonic)
{
    long  failures = 0;
    float previous = first > 0 ? c.extended(floatOf(first - 1)) : -infinity;
    for (std::uint32_t i = 0; i < count; ++i) {
        const float x = floatOf(first + i), fast = c.fast(x), extended = c.extended(x);
        if (bitsOf(fast) != bitsOf(extended) && ++failures <= 3)
            std::printf("%s(%a): fast %a, extended %a\n", c.name, x, fast, extended);
        if (monotonic && !std::isnan(extended)) {
            if (extended < previous && ++failures <= 3)
                std::printf("%s decreases at %a\n", c.name, x);
            previous = extended;
        }
    }
    return failures;
}

/// The gain curve's power (taliso/effect/gaincurve.h) against powl(10, x): over
/// the curve's range exp10l, whose bits the power gives, rounds to the same
/// float as powl.
const Conversion powerOfTenAsPowl = {
    "powerOfTen against powl", powerOfTen<float>,
    [](float exponent) { return static_cast<float>(std::pow(10.0L, static_cast<long double>(exponent))); }};

// Every non-negative float through both level chains (2^31 each), every
// exponent of the gain curve through the power (1,083,808,155 of them, against
// exp10l and against powl) and every gain in dB from 0 to -96 through
// gainOfDb, on all cores; a few minutes. Run it after touching the
// conversions or the gain curve's power:
//     scripts/check-decibels
TEST(Decibels, DISABLED_EveryInputMatchesTheExtendedSteps)
{
    using Clock = std::chrono::steady_clock;
    struct Range
    {
        const Conversion& conversion;
        std::uint64_t     first, last;
        bool              monotonic; // the levels never decrease as the input grows
    };
    const Range ranges[] = {
        {conversions[0], 0, 0x7fffffff, true},
        {conversions[1], 0, 0x7fffffff, true},
        {conversions[2], 0, 0, false},
        {conversions[2], 0x80000000, bitsOf(-4.8f), false},
        {powerOfTenAsPowl, 0, 0, false},
        {powerOfTenAsPowl, 0x80000000, bitsOf(-4.8f), false},
        {conversions[3], 0, 0, false},
        {conversions[3], 0x80000000, bitsOf(-96.0f), false},
    };
    for (const Range& r : ranges) {
        const Conversion& c     = r.conversion;
        const auto        start = Clock::now();
        const long failures = forEveryBits<FPControl>(r.first, r.last, [&](std::uint32_t first, std::uint32_t count) {
            return checkConversion(c, first, count, r.monotonic);
        });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%s over [%#llx, %#llx]: %llu inputs, %ld failures, %.1f s\n", c.name,
                    static_cast<unsigned long long>(r.first), static_cast<unsigned long long>(r.last),
                    static_cast<unsigned long long>(r.last - r.first + 1), failures, seconds);
        EXPECT_EQ(failures, 0) << c.name;
    }
}

} // namespace
