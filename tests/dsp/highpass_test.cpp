/*
 * Checks the second-order highpass section, the Butterworth cascade built from it, and
 * ButterworthRun. A section is designed from rate, cutoff and Q into a0..a2, b1 and b2, then
 * filters through the states w0..w2. The cascade splits an order into order / 2 sections with
 * Butterworth Q values, and passes input through when the cutoff is 0 Hz or the float design is
 * unstable. A run steps a copy of one or more cascades' sections, and keep writes the states back.
 * Most checks demand exact floats or equal bits, so reordering the filter arithmetic shows here.
 */
#include "taliso/filter/highpass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include <xmmintrin.h>

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Sample n of a unit sine, worked out in double and rounded once, so a filter and its reference
// are fed identical floats.
float sine(double frequency, double rate, int n)
{
    return static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * n / rate));
}

// Snapshot of a section's running state. Its defaulted == compares the floats with ==, so -0
// equals 0 and NaN never equals itself; tests that need exact bits use memcmp instead.
struct SectionState
{
    float w0, w1, w2, lastOutput;
    bool operator==(const SectionState&) const = default;
};

SectionState stateOf(const HighpassO2<float>& s) { return {s.w0, s.w1, s.w2, s.lastOutput}; }

// ---- the Butterworth cascade's layout ---------------------------------------

struct OrderCase
{
    int                order;
    std::vector<float> qualityFactors; // in processing order
    const char*        why;
};

// Expected Q values equal 1 / (2 cos((2k + 1) * pi / (2 * order))) for k = 0, 1, and so on. For
// order 4 these are 1 / (2 cos(pi / 8)) = 0.5412 and 1 / (2 cos(3 pi / 8)) = 1.3066. An odd order
// gets only order / 2 sections.
const OrderCase orderCases[] = {
    {0, {}, "order 0: no section"},
    {1, {}, "order 1: no first-order section either"},
    {2, {0.70710677f}, "one section at 1/sqrt(2)"},
    {3, {0.57735026f}, "odd order: 2 * order = 6 in the denominator, no first-order section"},
    {4, {0.5411961f, 1.306563f}, "the detector's fourth order"},
    {5, {0.5257311f, 0.8506508f}, "odd order: 2 * order = 10 in the denominator"},
};

TEST(ButterworthHPNthOrder, OrderGivesHalfAsManySectionsWithButterworthFactors)
{
    for (const OrderCase& c : orderCases) {
        SCOPED_TRACE(c.why);
        ButterworthHPNthOrder<float> hp(c.order);
        hp.setSampleRate(44100);
        hp.setFrequency(100);
        // ASSERT ends the row before a wrong section count could index past either list.
        ASSERT_EQ(hp.sections.length(), static_cast<int>(c.qualityFactors.size())) << "order " << c.order;
        for (int i = 0; i < hp.sections.length(); ++i) {
            EXPECT_EQ(hp.sections[i]->qualityFactor, c.qualityFactors[i]) << "section " << i << " has the wrong Q";
            EXPECT_EQ(hp.sections[i]->frequency, 100.0f) << "section " << i << " missed the cutoff";
        }
        // The free function and the cascade's sections must agree bit for bit.
        const Vec<float> q = calculateQValuesForButterworth(c.order);
        ASSERT_EQ(q.length(), static_cast<int>(c.qualityFactors.size()));
        for (int i = 0; i < q.length(); ++i)
            EXPECT_EQ(q[i], c.qualityFactors[i]) << "calculateQValuesForButterworth disagrees with the cascade";
    }
}

TEST(ButterworthHPNthOrder, WithoutSectionsPassesInputAndOnlyStoresTheCutoff)
{
    // Orders 0 and 1 build no sections; the cascade still records the cutoff but hands every
    // sample back unchanged.
    for (int order : {0, 1}) {
        ButterworthHPNthOrder<float> hp(order);
        hp.setSampleRate(48000);
        hp.setFrequency(150);
        EXPECT_EQ(hp.frequency, 150.0f);
        for (float x : {0.25f, -1.0f, 3.0f})
            EXPECT_EQ(hp.getNextSample(x), x) << "order " << order << " must leave the signal alone";
    }
}

// ---- one section ------------------------------------------------------------

TEST(BiQuad, DirectFormTwoStepAndOutputMix)
{
    struct Row
    {
        float c0, d0;
        float expected[3];
        const char* why;
    };
    // a0 = 1, a1 = 2, a2 = 3, b1 = 0.5, b2 = 0.25; an impulse gives the
    // states 1, -0.5, 0 and the filtered values 1, 1.5, 2.
    const Row rows[] = {
        {1, 0, {1, 1.5f, 2}, "c0 = 1, d0 = 0: the filtered value alone"},
        {0.5f, 2, {2.5f, 0.75f, 1}, "c0 * y + d0 * x"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        HighpassO2<float> s;
        // initialize takes a0, a1, a2, b1, b2, c0 and d0 in that order and skips the design. The
        // states follow w = x - b1 * w1 - b2 * w2, and the output is c0 times the filtered value
        // plus d0 times the input. In the second row the first sample is 0.5 * 1 + 2 * 1 = 2.5.
        s.initialize(1, 2, 3, 0.5f, 0.25f, r.c0, r.d0);
        const float in[3] = {1, 0, 0};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.getNextSample(in[i]), r.expected[i]) << "sample " << i;
        // lastOutput keeps the final mixed output, not the filtered value before the mix.
        EXPECT_EQ(s.lastOutput, r.expected[2]);
    }
}

TEST(HighpassO2, ZeroHertzDesignIsTheUnitTransferFunction)
{
    HighpassO2<float> s;
    s.setSampleRate(44100);
    // At 0 Hz theta is 0, and both numerator and denominator become 1, -2, 1. The transfer
    // function is 1, with both poles and both zeros on z = 1.
    s.setFrequency(0);
    EXPECT_EQ(s.theta, 0.0f);
    EXPECT_EQ(s.beta, 0.5f);
    EXPECT_EQ(s.gamma, 1.0f);
    EXPECT_EQ(s.a0, 1.0f);
    EXPECT_EQ(s.a1, -2.0f);
    EXPECT_EQ(s.a2, 1.0f);
    EXPECT_EQ(s.b1, -2.0f);
    EXPECT_EQ(s.b2, 1.0f);
}

// Overrides the virtual design step to count its calls before delegating, so tests can see which
// setters redesign.
struct CountingHighpass : HighpassO2<float>
{
    int designs = 0;
    void calcCoefficients() override
    {
        ++designs;
        HighpassO2<float>::calcCoefficients();
    }
};

// A running section at 44.1 kHz, 80 Hz, Q 0.5411961, with a non-zero state.
class RunningSection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s.setSampleRate(44100);
        s.setFrequency(80);
        s.setQualityFactor(0.5411961f);
        // A 50 Hz sine at an 80 Hz cutoff leaves a non-zero state. designs is zeroed afterwards so
        // only the row's own action is counted.
        for (int n = 0; n < 100; ++n)
            s.getNextSample(sine(50, 44100, n));
        s.designs = 0;
    }
    CountingHighpass s;
};

TEST_F(RunningSection, SettersRecomputeOnlyWhatChanged)
{
    struct Row
    {
        const char*                           what;
        std::function<void(CountingHighpass&)> act;
        int                                   designs;
        bool                                  clearsState;
    };
    // An equal cutoff or Q skips the design. Because NaN != NaN, two NaN calls design twice.
    // setSampleRate designs and clears even at an unchanged rate, while reset clears without
    // designing.
    const Row rows[] = {
        {"the same cutoff again", [](auto& s) { s.setFrequency(80); }, 0, false},
        {"a new cutoff keeps the state", [](auto& s) { s.setFrequency(81); }, 1, false},
        {"not-a-number never equals itself", [](auto& s) { s.setFrequency(notANumber); s.setFrequency(notANumber); }, 2, false},
        {"the same quality factor again", [](auto& s) { s.setQualityFactor(0.5411961f); }, 0, false},
        {"a new quality factor keeps the state", [](auto& s) { s.setQualityFactor(1.306563f); }, 1, false},
        {"the same sample rate still recomputes and clears", [](auto& s) { s.setSampleRate(44100); }, 1, true},
        {"reset clears, designs nothing", [](auto& s) { s.reset(); }, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // SetUp is called again so each row starts from a fresh running section rather than from
        // the previous row's result.
        SetUp();
        const SectionState before = stateOf(s);
        // Guards the clear check: a state that was already zero could not show whether the action
        // cleared it.
        ASSERT_NE(before, (SectionState{0, 0, 0, 0}));
        r.act(s);
        EXPECT_EQ(s.designs, r.designs) << "wrong number of coefficient designs";
        if (r.clearsState)
            EXPECT_EQ(stateOf(s), (SectionState{0, 0, 0, 0})) << "the state should be cleared";
        else
            EXPECT_EQ(stateOf(s), before) << "the state should be kept";
    }
}

TEST_F(RunningSection, NotANumberCutoffGivesNotANumberCoefficients)
{
    // A NaN cutoff is not rejected; it spreads into every coefficient.
    s.setFrequency(notANumber);
    for (float c : {s.a0, s.a1, s.a2, s.b1, s.b2})
        EXPECT_TRUE(std::isnan(c));
}

TEST_F(RunningSection, NonFiniteInputCostsOneSampleThenFiltersAsFromRest)
{
    for (float bad : {notANumber, infinity, -infinity}) {
        SCOPED_TRACE(bad);
        SetUp();
        // The bad sample reaches the output once, and afterwards w0..w2 are zero, so the section
        // carries no NaN or infinity forward.
        EXPECT_FALSE(std::isfinite(s.getNextSample(bad))) << "the bad sample itself comes out non-finite";
        EXPECT_EQ(stateOf(s).w0, 0.0f);
        EXPECT_EQ(stateOf(s).w1, 0.0f);
        EXPECT_EQ(stateOf(s).w2, 0.0f);

        // An untouched section of the same design is what from rest means; 1000 exactly equal
        // samples show no state was left behind.
        HighpassO2<float> rest; // same design, never run
        rest.setSampleRate(44100);
        rest.setFrequency(80);
        rest.setQualityFactor(0.5411961f);
        for (int n = 0; n < 1000; ++n) {
            const float x = sine(50, 44100, n);
            ASSERT_EQ(s.getNextSample(x), rest.getNextSample(x)) << "sample " << n << " after the bad input";
        }
    }
}

TEST(AudioEffect, ProcessBuffersWritesOnlyCountSamples)
{
    const float in[3] = {1, 0, 0};
    // A count of -1 or 0 writes nothing and leaves lastOutput at 0. A count of 3 gives the impulse
    // response 1, 1.5, 2 traced in the BiQuad test.
    for (int count : {-1, 0, 3}) {
        HighpassO2<float> s;
        s.initialize(1, 2, 3, 0.5f, 0.25f, 1, 0);
        // The -7 sentinels reveal any write outside the requested count.
        float out[3] = {-7, -7, -7};
        s.processBuffers(in, out, count);
        if (count <= 0) {
            for (float v : out)
                EXPECT_EQ(v, -7.0f) << "a count of " << count << " must write nothing";
            EXPECT_EQ(s.lastOutput, 0.0f);
        } else {
            EXPECT_EQ(out[0], 1.0f);
            EXPECT_EQ(out[1], 1.5f);
            EXPECT_EQ(out[2], 2.0f);
        }
    }
}

// ---- the cascade's rate and cutoff ------------------------------------------

class RunningCascade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hp.setSampleRate(44100);
        hp.setFrequency(80);
        for (int n = 0; n < 100; ++n)
            hp.getNextSample(sine(50, 44100, n));
    }
    SectionState section(int i) const { return stateOf(*hp.sections[i]); }
    // Order 4 gives two sections, with Q 0.5412 and 1.3066.
    ButterworthHPNthOrder<float> hp{4};
};

TEST_F(RunningCascade, UnchangedSampleRateKeepsEverySection)
{
    const SectionState s0 = section(0), s1 = section(1);
    const float a1 = hp.sections[1]->a1;
    // Unlike a single section's setSampleRate, the cascade ignores an unchanged rate: states and
    // coefficients both stay.
    hp.setSampleRate(44100);
    EXPECT_EQ(section(0), s0) << "a host reset at the same rate must not clear the detector's filter";
    EXPECT_EQ(section(1), s1);
    EXPECT_EQ(hp.sections[1]->a1, a1);
}

TEST_F(RunningCascade, NewSampleRateRedesignsAndClearsEverySection)
{
    const float a1 = hp.sections[0]->a1;
    // A different rate reaches every section, and each one redesigns and clears.
    hp.setSampleRate(96000);
    EXPECT_EQ(hp.SampleRate(), 96000.0f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(section(i), (SectionState{0, 0, 0, 0})) << "section " << i;
        EXPECT_EQ(hp.sections[i]->sampleRate, 96000.0f);
    }
    EXPECT_NE(hp.sections[0]->a1, a1);
}

TEST_F(RunningCascade, SameCutoffAgainChangesNothing)
{
    const SectionState s0 = section(0);
    const float        b1 = hp.sections[0]->b1;
    hp.setFrequency(80);
    EXPECT_EQ(section(0), s0);
    EXPECT_EQ(hp.sections[0]->b1, b1);
}

// ---- a cutoff of exactly 0 Hz ---------------------------------------------

TEST(ButterworthHPNthOrder, ZeroHertzPassesAMinuteOfTenHertzExactly)
{
    constexpr double rate = 44100;
    ButterworthHPNthOrder<float> hp(4);
    hp.setSampleRate(static_cast<float>(rate));
    // At exactly 0 Hz the cascade bypasses its sections. A minute of 10 Hz comes out
    // bit-identical, and both states stay at their initial zeros.
    hp.setFrequency(0);
    for (int n = 0; n < 60 * 44100; ++n) {
        const float x = sine(10, rate, n);
        ASSERT_EQ(hp.getNextSample(x), x) << "the 0 Hz detector filter changed sample " << n;
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(stateOf(*hp.sections[i]), (SectionState{0, 0, 0, 0})) << "section " << i << " was run";
}

TEST(HighpassO2, ZeroHertzSectionRunAsDesignedLosesTheSignal)
{
    // Why the cascade bypasses its sections at 0 Hz: the designed section
    // sums its input twice, and in float its output drifts away.
    constexpr double rate = 44100;
    HighpassO2<float> s;
    s.setSampleRate(static_cast<float>(rate));
    s.setFrequency(0);
    // The largest |y - x| seen over 60 s at 44.1 kHz when the 0 Hz section is actually run.
    float worst = 0;
    for (int n = 0; n < 60 * 44100; ++n) {
        const float x = sine(10, rate, n);
        worst = std::max(worst, std::abs(s.getNextSample(x) - x));
    }
    EXPECT_GT(worst, 0.1f);
}

TEST_F(RunningCascade, ZeroHertzLeavesSectionsAloneAndOtherCutoffsRunThem)
{
    const SectionState s0 = section(0), s1 = section(1);
    // Switching to 0 Hz freezes the sections: samples pass unchanged and the states from SetUp
    // stay as they were.
    hp.setFrequency(0);
    for (int n = 100; n < 200; ++n) {
        const float x = sine(50, 44100, n);
        ASSERT_EQ(hp.getNextSample(x), x);
    }
    EXPECT_EQ(section(0), s0);
    EXPECT_EQ(section(1), s1);

    hp.setFrequency(-0.0f); // compares equal to 0
    EXPECT_EQ(hp.getNextSample(0.5f), 0.5f);

    // Above 0 Hz the sections run again, starting from the states they had when they were frozen.
    hp.setFrequency(20);
    EXPECT_NE(hp.getNextSample(0.5f), 0.5f) << "a cutoff above 0 Hz must filter again";
    EXPECT_NE(section(0), s0);
}

// ---- the measured response ---------------------------------------------------

/// Gain in dB of the cascade for a steady sine, fitted by least squares after
/// the filter has settled.
double measuredGainDb(float cutoff, float rate, double frequency)
{
    ButterworthHPNthOrder<float> hp(4);
    hp.setSampleRate(rate);
    hp.setFrequency(cutoff);
    const int settle  = static_cast<int>(rate);                     // 1 s
    // Measures for 1 s, or for 8 / frequency seconds when that is longer, so low frequencies get
    // at least eight periods; 5 Hz is measured for 1.6 s.
    const int measure = static_cast<int>(rate * std::max(1.0, 8.0 / frequency)); // >= 8 periods
    // Sums for a least-squares fit of y = a sin + b cos over the measurement window; the first
    // second only lets the filter settle.
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int n = 0; n < settle + measure; ++n) {
        const double phase = 2.0 * std::numbers::pi * frequency * n / rate;
        const double y = hp.getNextSample(static_cast<float>(std::sin(phase)));
        if (n < settle)
            continue;
        const double s = std::sin(phase), c = std::cos(phase);
        ss += s * s; cc += c * c; sc += s * c; ys += y * s; yc += y * c;
    }
    // Solves the two normal equations by Cramer's rule. The amplitude hypot(a, b) gives the gain
    // in dB, and the phase is discarded.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return 20.0 * std::log10(std::hypot(a, b));
}

class DetectorHighpassResponse : public ::testing::TestWithParam<std::tuple<float, float>>
{
};

TEST_P(DetectorHighpassResponse, ButterworthShape)
{
    // The ideal fourth-order Butterworth gives -3.01 dB at the cutoff,
    // -24.1 dB an octave below, -48.2 two octaves below and -0.017 dB an
    // octave above. At 20 Hz and 96 kHz the poles sit so close to z = 1 that
    // the float coefficients resolve them to a few percent: there the
    // measured curve is up to 0.5 dB shallower below the cutoff and 0.15 dB
    // low an octave above it. The tolerances admit that and nothing more.
    const auto [cutoff, rate] = GetParam();
    // The gains one and two octaves below the cutoff also give the slope, which is 24 dB per
    // octave for four poles.
    const double atCutoff = measuredGainDb(cutoff, rate, cutoff);
    const double octave1  = measuredGainDb(cutoff, rate, cutoff / 2.0);
    const double octave2  = measuredGainDb(cutoff, rate, cutoff / 4.0);
    EXPECT_NEAR(atCutoff, -3.01, 0.05) << "not -3 dB at the cutoff";
    EXPECT_NEAR(octave1, -24.1, 0.6) << "an octave below the cutoff";
    EXPECT_NEAR(octave1 - octave2, 24.0, 0.5) << "not about 24 dB per octave below the cutoff";
    EXPECT_NEAR(measuredGainDb(cutoff, rate, 2.0 * cutoff), -0.017, 0.15) << "an octave above the cutoff";
    for (double f : {4.0 * cutoff, 1000.0, 10000.0})
        EXPECT_NEAR(measuredGainDb(cutoff, rate, f), 0.0, 0.05) << "not flat at " << f << " Hz";
}

// Six cases: cutoffs 20, 80 and 150 Hz at 44.1 and 96 kHz, named like 80Hz_at_44100.
INSTANTIATE_TEST_SUITE_P(CutoffsAndRates, DetectorHighpassResponse,
                         ::testing::Combine(::testing::Values(20.0f, 80.0f, 150.0f),
                                            ::testing::Values(44100.0f, 96000.0f)),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(std::get<0>(info.param))) + "Hz_at_" +
                                    std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

} // namespace

// ---- cutoffs too low for a stable float design ----------------------------------

/// The reference: the cascade's two sections designed alike but run directly,
/// with no decision of the cascade's in between.
struct DirectSections
{
    // Each section is designed with the same Q helper as the cascade's section i of order 4.
    DirectSections(float rate, float cutoff)
    {
        for (int i = 0; i < 2; ++i) {
            s[i].setSampleRate(rate);
            s[i].setFrequency(cutoff);
            s[i].setQualityFactor(butterworthQualityFactor<float>(i, 4));
        }
    }
    // Stability of z^2 + b1 z + b2 needs |b2| < 1 and |b1| < 1 + b2. It is worked out in double so
    // the check adds no rounding, and the negated form makes NaN coefficients count as unstable.
    bool stable() const
    {
        for (const HighpassO2<float>& x : s) {
            const double b1 = x.b1, b2 = x.b2;
            if (!(std::fabs(b2) < 1.0 && std::fabs(b1) < 1.0 + b2))
                return false;
        }
        return true;
    }
    // Section 0's output feeds section 1, as in the cascade.
    float run(float x) { return s[1].getNextSample(s[0].getNextSample(x)); }
    HighpassO2<float> s[2];
};

struct LowCutoffCase
{
    float rate, cutoff;
    bool  stable;
    const char* why;
};

// Pairs of cutoffs just below and just above the float stability boundary at each rate. The
// boundary grows with the rate: near 2 Hz at 44.1 and 48 kHz, between 3 and 3.8 Hz at 96 kHz, and
// between 7 and 7.6 Hz at 192 kHz.
const LowCutoffCase lowCutoffCases[] = {
    {48000, 0.0f, false, "0 Hz: poles on z = 1"},
    {48000, 1.0f, false, "1 Hz at 48 kHz: cosf(theta) rounds to 1"},
    {48000, 1.5f, false, "inside the dead zone"},
    {48000, 1.9f, true, "just above the boundary, one float step of margin: must still filter"},
    {48000, 80.0f, true, "an ordinary cutoff"},
    {44100, 1.0f, false, "1 Hz at 44.1 kHz"},
    {44100, 2.0f, true, "2 Hz at 44.1 kHz"},
    {96000, 3.0f, false, "3 Hz at 96 kHz"},
    {96000, 3.8f, true, "3.8 Hz at 96 kHz"},
    {192000, 7.0f, false, "7 Hz at 192 kHz"},
    {192000, 7.6f, true, "7.6 Hz at 192 kHz"},
    {192000, 150.0f, true, "the top of the range"},
};

TEST(ButterworthHPNthOrder, RunsItsSectionsExactlyWhenTheyAreStableAndPassesTheInputOtherwise)
{
    for (const LowCutoffCase& c : lowCutoffCases) {
        SCOPED_TRACE(c.why);
        DirectSections reference(c.rate, c.cutoff);
        // Confirms the table against the real float design first, so the cascade's expectations
        // rest on its actual coefficients.
        ASSERT_EQ(reference.stable(), c.stable) << "the float design at " << c.cutoff << " Hz";

        ButterworthHPNthOrder<float> hp(4);
        hp.setSampleRate(c.rate);
        hp.setFrequency(c.cutoff);
        EXPECT_EQ(hp.passThrough, !c.stable);
        for (int n = 0; n < 20000; ++n) {
            // A 1 kHz tone plus a 0.5 Hz component, so content both above and far below the cutoff
            // passes through.
            const float x = 0.3f * sine(1000, c.rate, n) + 0.2f * sine(0.5, c.rate, n);
            const float y = hp.getNextSample(x);
            const float expected = c.stable ? reference.run(x) : x;
            // memcmp compares bits, so even a -0 where 0 is expected fails.
            ASSERT_EQ(std::memcmp(&y, &expected, sizeof y), 0)
                << "sample " << n << ": " << y << " instead of " << expected;
        }
        // In pass-through the sections are never stepped, so they keep the zero state a new
        // cascade has.
        if (!c.stable) {
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(stateOf(*hp.sections[i]), (SectionState{0, 0, 0, 0})) << "section " << i << " was run";
        }
    }
}

TEST(ButterworthHPNthOrder, DecidesStabilityWhenTheRateOrTheCutoffChanges)
{
    // passThrough is decided again whenever the rate or the cutoff changes: 1.9 Hz is above the
    // boundary at 48 kHz and below it at 192 kHz.
    ButterworthHPNthOrder<float> hp(4);
    hp.setSampleRate(48000);
    hp.setFrequency(1.9f);
    EXPECT_FALSE(hp.passThrough) << "1.9 Hz is stable at 48 kHz";
    hp.setSampleRate(192000);
    EXPECT_TRUE(hp.passThrough) << "the same cutoff is not at 192 kHz";
    hp.setFrequency(20.0f);
    EXPECT_FALSE(hp.passThrough);
    hp.setFrequency(notANumber);
    EXPECT_TRUE(hp.passThrough) << "not-a-number coefficients are not stable";
    EXPECT_EQ(hp.getNextSample(0.25f), 0.25f);
}

TEST(ButterworthHPNthOrder, ADeadZoneCutoffKeepsTheStateItHadAndFiltersOnFromItAfterwards)
{
    ButterworthHPNthOrder<float> hp(4);
    hp.setSampleRate(48000);
    hp.setFrequency(80);
    for (int n = 0; n < 500; ++n)
        hp.getNextSample(sine(50, 48000, n));
    const SectionState s0 = stateOf(*hp.sections[0]), s1 = stateOf(*hp.sections[1]);
    // A dead-zone cutoff switches to pass-through without clearing. The 80 Hz states survive 500
    // samples, and going back to 80 Hz filters on from them.
    hp.setFrequency(1.0f);
    for (int n = 0; n < 500; ++n)
        ASSERT_EQ(hp.getNextSample(0.5f), 0.5f);
    EXPECT_EQ(stateOf(*hp.sections[0]), s0);
    EXPECT_EQ(stateOf(*hp.sections[1]), s1);
    hp.setFrequency(80);
    EXPECT_NE(hp.getNextSample(0.5f), 0.5f);
}

namespace {

// Raw bits of a float, so comparisons tell -0 from 0 and let identical NaNs match.
std::uint32_t bitsOf(float x)
{
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// A run of the cascade leaves the multiplication by c0 = 1 out; the bits must
// be those of the sections' own steps for every input, in the default
// floating-point mode and in the host's (denormals read and written as 0),
// the signed zeros, denormals, infinities and NaN included.
TEST(ButterworthRun, StepsAsTheSectionsDoForEveryKindOfInput)
{
    const float smallest = std::numeric_limits<float>::denorm_min();
    const float inputs[] = {0.0f,  -0.0f, smallest, -smallest, 1e-39f, -1e-39f, 0.5f,    -0.5f,
                            1e30f, -1e30f, infinity, -infinity, notANumber, 0.25f, -0.0f, 0.0f};
    for (const bool hostMode : {false, true}) {
        SCOPED_TRACE(hostMode ? "denormals are zero, flush to zero" : "default floating-point mode");
        // The control register is saved. For the host pass it is ORed with the flags the trace
        // names, and it is restored at the end so later tests run in the default mode.
        const unsigned saved = _mm_getcsr();
        if (hostMode)
            _mm_setcsr(saved | 0x8040u);
        ButterworthHPNthOrder<float> viaRun(4), viaSections(4);
        for (ButterworthHPNthOrder<float>* hp : {&viaRun, &viaSections}) {
            hp->setSampleRate(48000);
            hp->setFrequency(80);
        }
        // Three passes, so every input also meets the states left by the infinities and NaN before
        // it.
        for (int pass = 0; pass < 3; ++pass)
            for (const float x : inputs) {
                // A new run for each sample: it is built from viaRun's sections, steps once, and
                // keep writes the state back; viaSections is the reference stepped by
                // getNextSample.
                ButterworthRun<float, 2> run(viaRun);
                const float y = run.step(x);
                run.keep(viaRun);
                const float expected = viaSections.getNextSample(x);
                EXPECT_EQ(bitsOf(y), bitsOf(expected)) << "input " << x;
                for (int s = 0; s < 2; ++s) {
                    const SectionState a = stateOf(*viaRun.sections[s]), b = stateOf(*viaSections.sections[s]);
                    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "section " << s << " after " << x;
                }
            }
        _mm_setcsr(saved);
    }
}

// Two cascades in the lanes of one run step each as on its own: the same
// outputs and section states, bad values in one lane leaving the other alone.
TEST(ButterworthRun, LanesStepAsTheirCascadesDo)
{
    const float smallest = std::numeric_limits<float>::denorm_min();
    const float inputs[] = {0.5f, -0.0f, smallest, infinity, 0.25f, notANumber, -0.5f, 1e-39f,
                            1e30f, 0.0f, -infinity, 0.125f, -smallest, 0.75f, -0.25f, 0.0f};
    constexpr int count = sizeof inputs / sizeof inputs[0];
    for (const bool hostMode : {false, true}) {
        SCOPED_TRACE(hostMode ? "denormals are zero, flush to zero" : "default floating-point mode");
        const unsigned saved = _mm_getcsr();
        if (hostMode)
            _mm_setcsr(saved | 0x8040u);
        ButterworthHPNthOrder<float> a(4), b(4), aAlone(4), bAlone(4);
        for (auto* hp : {&a, &aAlone})
            hp->setSampleRate(48000), hp->setFrequency(80);
        for (auto* hp : {&b, &bAlone})
            hp->setSampleRate(44100), hp->setFrequency(150);
        const ButterworthHPNthOrder<float>* both[] = {&a, &b};
        for (int pass = 0; pass < 3; ++pass) {
            // Both cascades go in lanes 0 and 1 of F4, and the unused lanes are fed 0.
            ButterworthRun<float, 2, lanes::F4> run(both, 2);
            for (int i = 0; i < count; ++i) {
                // Lane 1 reads the inputs in reverse, so the two lanes meet bad values at
                // different steps.
                const lanes::F4 y = run.step(lanes::F4{inputs[i], inputs[count - 1 - i], 0, 0});
                const float ya = aAlone.getNextSample(inputs[i]), yb = bAlone.getNextSample(inputs[count - 1 - i]);
                EXPECT_EQ(bitsOf(y[0]), bitsOf(ya)) << "lane 0, input " << inputs[i];
                EXPECT_EQ(bitsOf(y[1]), bitsOf(yb)) << "lane 1, input " << inputs[count - 1 - i];
            }
            // keep writes each lane back to its own cascade once per pass, so later passes check
            // resuming from kept state.
            run.keep(a, 0);
            run.keep(b, 1);
            for (int s = 0; s < 2; ++s) {
                const SectionState sa = stateOf(*a.sections[s]), ra = stateOf(*aAlone.sections[s]);
                const SectionState sb = stateOf(*b.sections[s]), rb = stateOf(*bAlone.sections[s]);
                EXPECT_EQ(std::memcmp(&sa, &ra, sizeof sa), 0) << "lane 0, section " << s;
                EXPECT_EQ(std::memcmp(&sb, &rb, sizeof sb), 0) << "lane 1, section " << s;
            }
        }
        _mm_setcsr(saved);
    }
}

// A run copies exactly its number of sections: a cascade with fewer would be
// read past its end, one with more would have its last sections skipped.
TEST(ButterworthRun, StopsOnACascadeWithAnotherNumberOfSections)
{
    // The threadsafe style re-executes the test binary for each death check instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Orders 0 and 2 have fewer than two sections and order 6 has three. Both the single-cascade
    // constructor and the lane constructor must abort with a message containing Sections.
    for (const int order : {0, 2, 6}) {
        SCOPED_TRACE(testing::Message() << "order " << order);
        const ButterworthHPNthOrder<float> other(order), right(4);
        EXPECT_DEATH((ButterworthRun<float, 2>(other)), "Sections");
        const ButterworthHPNthOrder<float>* pair[] = {&right, &other};
        EXPECT_DEATH((ButterworthRun<float, 2, lanes::F4>(pair, 2)), "Sections");
    }
}

} // namespace
