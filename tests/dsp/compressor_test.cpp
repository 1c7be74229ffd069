/*
 * Tests a compressor's static gain curve, its level detection and stereo linking, the channel
 * compressor's feed-forward and feedback detection behind a detector high-pass, and its recovery
 * from non-finite or huge input. Expected gains come from gainFor, which builds each value with
 * the same float quotient and extended-precision power, so most checks can demand exact equality.
 * Each test builds fresh processors, sets the rate and parameters through instant or realistic,
 * then compares getNextSample against calcCompressorGain applied to detectedLevel.
 */
#include "main/compressor.h"
#include "taliso/effect/compressor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/// 10^(gainDb / 20): the quotient in float, the power in extended precision.
float gainFor(float gainDb)
{
    // Example: -4.5 dB gives the float quotient -0.225, and 10^-0.225 is about 0.596. The division
    // happens in float before widening, so the exponent carries float rounding.
    return static_cast<float>(std::pow(10.0L, static_cast<long double>(gainDb / 20.0f)));
}

// ---- the static curve -----------------------------------------------------

struct GainCase
{
    float level, threshold, ratio, knee;
    float gainDb;       // the curve's gain in dB, as the design gives it
    // Read back as kneeX[0] no longer being NaN, since a fresh compressor starts with NaN knee
    // arrays.
    bool  insideKnee;   // whether the knee ramp was used (kneeX rewritten)
    const char* why;
};

// Knee cases trace as follows. Threshold -6 with knee 3 gives lo -7.5 and hi -4.5, and the slope
// ramps from 0 to 0.75 between them. Threshold -1 with knee 6 gives hi 2, which is clamped to 0,
// so the ramp runs from -4 to 0 and at +1 dB reaches 5/4 * 0.75 = 0.9375.
const GainCase gainCases[] = {
    {0, -20, 1, 0, 0, false, "ratio 1: slope 0, gain 1 at any level"},
    {infinity, -20, 1, 0, 0, false, "ratio 1 at +inf: inf * 0 is NaN, taken as 0 dB"},
    {0, -6, 4, 0, -4.5f, false, "(-6 - 0) * 0.75 = -4.5 dB, gain 10^(-0.225)"},
    {-6, -6, 4, 0, 0, false, "at the threshold: gain 1"},
    {-20, -6, 4, 0, 0, false, "below the threshold, positive gain dB is cut to 0"},
    {0, -6, 4, -3, -4.5f, false, "a negative knee is no knee"},
    {-7.5f, -6, 4, 3, 0, false, "knee edge lo = -7.5 is outside (strict): plain slope"},
    {-4.5f, -6, 4, 3, -1.125f, false, "knee edge hi = -4.5 is outside (strict): plain slope"},
    {-6, -6, 4, 3, 0, true, "inside the knee at the threshold: threshold - level is 0"},
    {-5, -6, 4, 3, -0.625f, true, "(-6 + 5) * 0.75 * (2.5 / 3) = -0.625 dB"},
    {1, -1, 4, 6, -1.875f, true, "hi = 2 clamped to 0: at +1 dB the ramp has passed the full slope, 0.9375"},
    {0, -1, 4, 6, -0.75f, true, "hi clamped to 0: the full slope at 0 dB"},
    {infinity, -6, 4, 0, -96, false, "+inf level: -inf dB limited to -96, gain 10^(-4.8)"},
    {-infinity, -6, 4, 0, 0, false, "silent detector (-inf dB): gain exactly 1"},
    {notANumber, -6, 4, 3, 0, false, "a NaN level is outside the knee and gives 0 dB"},
};

TEST(CompressorGain, StaticCurveWithKneeAndLimits)
{
    for (const GainCase& c : gainCases) {
        SCOPED_TRACE(c.why);
        // A new object per case keeps one case's knee arrays from making the next case look inside
        // the knee.
        Compressor<float> comp; // fresh: the knee arrays are not-a-number
        const float g = comp.calcCompressorGain(c.level, c.threshold, c.ratio, c.knee);
        EXPECT_EQ(g, gainFor(c.gainDb)) << "level " << c.level << " dB";
        EXPECT_EQ(!std::isnan(comp.kneeX[0]), c.insideKnee) << "knee ramp used or not";
    }
}

TEST(CompressorGain, GivenBits)
{
    Compressor<float> comp;
    EXPECT_EQ(comp.calcCompressorGain(0, -6, 4, 0), static_cast<float>(std::pow(10.0L, static_cast<long double>(-0.225f))))
        << "10^(-0.225) through the extended-precision power";
    // An infinite level drives the curve to its -96 dB floor rather than to zero gain.
    EXPECT_EQ(comp.calcCompressorGain(infinity, -6, 4, 0), gainFor(-96.0f));
    EXPECT_EQ(comp.calcCompressorGain(-infinity, -6, 4, 0), 1.0f);
}

TEST(CompressorGain, KneeArraysHoldTheRampEnds)
{
    Compressor<float> comp;
    // This call is inside the knee at threshold -6 and ratio 4, so the arrays hold lo, hi, 0 and
    // the full slope 0.75.
    comp.calcCompressorGain(-5, -6, 4, 3);
    EXPECT_EQ(comp.kneeX[0], -7.5f);
    EXPECT_EQ(comp.kneeX[1], -4.5f);
    EXPECT_EQ(comp.kneeY[0], 0.0f);
    EXPECT_EQ(comp.kneeY[1], 0.75f);
    // The same object is reused, so this call must overwrite the ends left by the first call.
    comp.calcCompressorGain(1, -1, 4, 6);
    EXPECT_EQ(comp.kneeX[1], 0.0f) << "the ramp's top end is clamped to 0 dB";
}

TEST(CompressorGain, InfiniteRatioUsesTheFullSlope)
{
    Compressor<float> comp;
    // With the flag set, the slope is 1 whatever the ratio: (-6 - 0) * 1 = -6 dB, where ratio 4
    // alone gives -4.5.
    comp.infiniteRatio = true;
    EXPECT_EQ(comp.calcCompressorGain(0, -6, 4, 0), gainFor(-6.0f)) << "everything above the threshold is removed";
}

/// Every float exponent from -0 down to -4.8, the gain curve's whole range,
/// visited with the given stride through the bit patterns.
template <typename Check>
void forExponents(unsigned stride, Check check)
{
    // Bit patterns of negative floats grow as the magnitude grows, so counting upward from the
    // pattern of -0 walks from -0 toward -4.8.
    const unsigned lowest = std::bit_cast<unsigned>(-4.8f);
    for (unsigned bits = std::bit_cast<unsigned>(-0.0f); bits <= lowest; bits += stride)
        check(std::bit_cast<float>(bits));
    // The stride can skip both ends, and +0 is not among the negative patterns, so they are
    // checked explicitly.
    check(-4.8f);
    check(0.0f);
}

void expectPowerOfTenAsPowl(unsigned stride)
{
    int mismatches = 0;
    forExponents(stride, [&](float e) {
        const float expected = static_cast<float>(std::pow(10.0L, static_cast<long double>(e)));
        // Every mismatch is counted, but only the first five are reported, to keep the output
        // short.
        if (powerOfTen(e) != expected && ++mismatches <= 5)
            ADD_FAILURE() << "10^" << e << " differs from the extended-precision power";
    });
    EXPECT_EQ(mismatches, 0);
}

// About 108 000 exponents spread over the range. Every exponent of the range is
// checked by Decibels.DISABLED_EveryInputMatchesTheExtendedSteps (scripts/check-decibels).
TEST(CompressorGain, PowerOfTenMatchesTheExtendedPowerAcrossTheRange)
{
    expectPowerOfTenAsPowl(10007);
}

// ---- detection and linking ------------------------------------------------

/// A processor with instantaneous attack and release at 48 kHz: its envelope
/// is |x| of the last sample.
template <typename C>
void instant(C& c, float threshold = -20, float ratio = 4)
{
    c.setSampleRate(48000);
    // Attack, release and knee are all 0, which makes the envelope follow each sample.
    c.setParams(0, 0, threshold, ratio, 0);
}

TEST(Compressor, DetectsTheSampleBeforeComputingItsGain)
{
    Compressor<float> c;
    instant(c);
    const float y = c.getNextSample(0.5f);
    // -6.0206 is 20 log10(0.5): the envelope is the sample's own magnitude.
    EXPECT_NEAR(c.detectedLevel(), -6.0206, 1e-4);
    EXPECT_EQ(y, c.calcCompressorGain(c.detectedLevel(), -20, 4, 0) * 0.5f)
        << "the first sample must already be compressed by its own level";
    EXPECT_LT(y, 0.5f);
}

TEST(Compressor, LinkedLevelIsTheMeanOfBothEnvelopes)
{
    struct Row
    {
        float own, partner;
        double levelDb;
        const char* why;
    };
    // The first row's mean is (0.5 + 0.25) / 2 = 0.375, about -8.52 dB. A silent partner halves
    // the own envelope, which takes off 6.02 dB.
    const Row rows[] = {
        {0.5f, 0.25f, 20.0 * std::log10(0.375), "mean of envelopes, not of their decibels"},
        {0.5f, 0.0f, 20.0 * std::log10(0.5) - 6.0206, "a silent partner: 6.02 dB below the own level"},
        {0.5f, 0.5f, 20.0 * std::log10(0.5), "equal envelopes: the own level"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        Compressor<float> left, right;
        instant(left);
        instant(right);
        // Only the left side calls linkStereo; the next check shows the right side was given the
        // left detector too.
        left.linkStereo(&right);
        EXPECT_EQ(right.linkedDetector, left.detector.get()) << "one call links both sides";
        // The partner runs first, so its envelope already holds this sample when the left side
        // reads the mean.
        right.getNextSample(r.partner);
        const float y = left.getNextSample(r.own);
        EXPECT_NEAR(left.detectedLevel(), r.levelDb, 1e-4);
        EXPECT_EQ(y, left.calcCompressorGain(left.detectedLevel(), -20, 4, 0) * r.own);
    }
}

TEST(DynamicsProcessor, ProcessesNothingAndResetsNothing)
{
    DynamicsProcessor<float> p;
    instant(p);
    // The base processor outputs 0 whatever it is fed.
    EXPECT_EQ(p.getNextSample(0.5f), 0.0f);
    // The detector is fed directly, so its envelope holds 0.5 before reset and the rate change.
    p.detector->detect(0.5f);
    p.reset();
    p.setSampleRate(48000);
    EXPECT_EQ(p.detector->getEnvelope(), 0.5f) << "neither reset nor a rate change clears the detector";
}

// ---- the channel compressor ------------------------------------------------

/// A channel compressor at 48 kHz with instantaneous detection; the detector
/// high-pass at 0 Hz hears the signal unchanged.
class ChannelCompressor : public ::testing::Test
{
protected:
    // A 0 Hz cutoff passes the signal unchanged, so the level equals that of the raw sample.
    static void setUp(MorvaneCompressor<float>& c, bool feedForward, float cutoff = 0)
    {
        instant(c);
        c.setDetectorHighpass(cutoff);
        c.setDetectorMode(feedForward);
    }
    MorvaneCompressor<float> ff, fb;
    void SetUp() override
    {
        setUp(ff, true);
        setUp(fb, false);
    }
};

/// An unlinked detector's level for envelope e: 20 log10(e), extended precision.
float levelOf(float e) { return static_cast<float>(20.0L * std::log10(static_cast<long double>(e))); }

TEST_F(ChannelCompressor, FeedForwardHearsTheInputFeedbackTheOutput)
{
    const float x[] = {0.9f, 0.8f, -0.7f, 0.6f};
    const float threshold = -20, ratio = 4;
    // Feedback has no earlier output before the first sample; its gain for sample 0 is taken as 1.
    float previousOutput = 0;
    for (int i = 0; i < 4; ++i) {
        const float yff = ff.getNextSample(x[i]);
        const float yfb = fb.getNextSample(x[i]);
        EXPECT_EQ(yff, ff.calcCompressorGain(levelOf(std::abs(x[i])), threshold, ratio, 0) * x[i])
            << "feed-forward sample " << i << " is compressed by its own level";
        // From sample 1 on, feedback gain comes from the level of the previous output, so it lags
        // the input by one sample.
        const float fbGain = i == 0 ? 1.0f : fb.calcCompressorGain(levelOf(std::abs(previousOutput)), threshold, ratio, 0);
        EXPECT_EQ(yfb, fbGain * x[i]) << "feedback sample " << i << " is compressed by the previous output's level";
        previousOutput = yfb;
    }
}

TEST_F(ChannelCompressor, FreshFeedbackCompressorPassesItsFirstSample)
{
    EXPECT_EQ(fb.getNextSample(1.0f), 1.0f) << "the first gain of a feedback compressor must be exactly 1";
    // A full-scale sample is 20 dB over the threshold, so feed-forward cuts it by 11.25 dB, to
    // about 0.27.
    EXPECT_LT(ff.getNextSample(1.0f), 1.0f);
}

TEST_F(ChannelCompressor, DetectorModeTrueIsFeedForward)
{
    fb.setDetectorMode(true);
    EXPECT_TRUE(fb.feedForward);
    EXPECT_LT(fb.getNextSample(1.0f), 1.0f);
}

TEST(MorvaneCompressor, CutoffIsPassedOnOnlyWhenItChanges)
{
    MorvaneCompressor<float> c;
    c.setSampleRate(48000);
    // The filter frequency starts as NaN. NaN compares unequal to any cutoff, so the first call is
    // always passed on, even for 0.
    EXPECT_TRUE(std::isnan(c.detectorHighpass->frequency));
    c.setDetectorHighpass(0);
    EXPECT_EQ(c.detectorHighpass->frequency, 0.0f) << "the first call must always reach the filter";
    c.setDetectorHighpass(80);
    EXPECT_EQ(c.detectorHighpass->frequency, 80.0f);

    // The filter is changed directly. The compressor's last cutoff is still 80, so the call below
    // finds nothing changed and leaves 120 in place.
    c.detectorHighpass->setFrequency(120); // behind the compressor's back
    c.setDetectorHighpass(80);
    EXPECT_EQ(c.detectorHighpass->frequency, 120.0f) << "an unchanged cutoff must cost one comparison, nothing more";
}

TEST(MorvaneCompressor, UnchangedSampleRateKeepsFilterAndEnvelope)
{
    MorvaneCompressor<float> c;
    c.setSampleRate(48000);
    c.setParams(10, 100, -20, 4, 0);
    c.setDetectorHighpass(80);
    for (int n = 0; n < 480; ++n)
        c.getNextSample(static_cast<float>(std::sin(2 * std::numbers::pi * 200 * n / 48000.0)));
    const float w1 = c.detectorHighpass->sections[1]->w1;
    const float envelope = c.detector->getEnvelope();
    ASSERT_NE(w1, 0.0f);
    c.setSampleRate(48000);
    EXPECT_EQ(c.detectorHighpass->sections[1]->w1, w1) << "a host reset at the same rate cleared the filter";
    EXPECT_EQ(c.detector->getEnvelope(), envelope);
    // A different rate clears the high-pass section state but leaves the detector envelope
    // untouched.
    c.setSampleRate(44100);
    EXPECT_EQ(c.detectorHighpass->sections[1]->w1, 0.0f) << "a new rate clears the filter";
    EXPECT_EQ(c.detector->getEnvelope(), envelope) << "but never the envelope";
}

// ---- recovery from non-finite input ---------------------------------------

/// A compressor hearing a 440 Hz tone through its detector high-pass, with
/// 5 ms attack and 50 ms release.
void realistic(MorvaneCompressor<float>& c, bool feedForward, float cutoff = 80)
{
    c.setSampleRate(44100);
    c.setParams(5, 50, -20, 4, 6);
    c.setDetectorHighpass(cutoff);
    c.setDetectorMode(feedForward);
}

// An amplitude of 0.5 peaks near -6 dBFS, well above the -20 dB threshold that realistic sets.
float tone(int n) { return 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * n / 44100.0)); }

TEST(MorvaneCompressor, NonFiniteSampleCostsOneSampleThenCompressesAsFromRest)
{
    // At 0 Hz the bad sample reaches the detector directly; at 80 Hz it
    // passes the high-pass sections first.
    for (float cutoff : {0.0f, 80.0f})
        for (bool feedForward : {true, false})
            for (float bad : {notANumber, infinity, -infinity}) {
                SCOPED_TRACE(::testing::Message() << cutoff << " Hz, " << (feedForward ? "feed-forward, " : "feedback, ")
                                                  << bad);
                // rest is a fresh twin fed the same tone from n = 0. Matching it sample for sample
                // after the bad input shows every state is back at rest.
                MorvaneCompressor<float> c, rest;
                realistic(c, feedForward, cutoff);
                realistic(rest, feedForward, cutoff);
                // 4410 samples at 44.1 kHz make 0.1 s, so the compressor is working before the bad
                // sample.
                for (int n = 0; n < 4410; ++n)
                    c.getNextSample(tone(n));
                c.getNextSample(bad);
                EXPECT_EQ(c.detector->getEnvelope(), 0.0f) << "the envelope must not keep the bad value";
                for (int n = 0; n < 4410; ++n) {
                    const float y = c.getNextSample(tone(n));
                    ASSERT_TRUE(std::isfinite(y)) << "sample " << n << " after the bad input";
                    ASSERT_EQ(y, rest.getNextSample(tone(n))) << "sample " << n << " differs from a fresh compressor";
                }
                // A gain under 0.7 is a cut of about 3.1 dB, enough to show the curve is active
                // again.
                EXPECT_LT(c.calcCompressorGain(c.detectedLevel(), -20, 4, 6), 0.7f)
                    << "it must be compressing again (over 3 dB)";
            }
}

TEST(MorvaneCompressor, HugeFiniteSampleHoldsTheGainDownOnlyForTheRelease)
{
    MorvaneCompressor<float> c;
    realistic(c, true);
    for (int n = 0; n < 4410; ++n)
        c.getNextSample(tone(n));
    // 1e30 is 600 dB above full scale, finite but far outside any signal level.
    c.getNextSample(1e30f);
    EXPECT_TRUE(std::isfinite(c.detector->getEnvelope()));
    // 600 dB above full scale, released at 17.4 dB (e^2) per 50 ms: 1.7 s.
    float y = 0;
    // Three seconds covers the 1.7 s release with margin.
    for (int n = 0; n < 3 * 44100; ++n)
        y = c.getNextSample(tone(n));
    EXPECT_TRUE(std::isfinite(y));
    // The tone peaks near -6 dB, so a level between -20 and 0 means the huge sample has been
    // released.
    EXPECT_GT(c.detectedLevel(), -20.0f) << "three seconds after 1e30 the level is the tone's again";
    EXPECT_LT(c.detectedLevel(), 0.0f);
}

} // namespace
