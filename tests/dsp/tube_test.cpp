/*
 * Checks the Tube saturation stage. setGainFactor derives mix, posDrive and negDrive from the
 * drive. calcSigmoid shapes each sign with atan(k x) / atan(k), where k goes from 2.5 for positive
 * or 2.25 for negative at envelope 0 towards posDrive or negDrive at envelope 1. getNextSample
 * feeds 1.5 times the shaped value to the stage's peak detector, whose envelope steers the next
 * sample. Run and keep must leave both steepness values as of the last shaped envelope.
 */
#include "tube.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

/// atan(x) rounded once to float (the extended arctangent is clear of every
/// rounding midpoint for float arguments).
float atanRounded(float x) { return static_cast<float>(std::atan(static_cast<long double>(x))); }

struct DriveCase
{
    float drive, mix, posDrive, negDrive;
    const char* why;
};

TEST(Tube, DriveSetsMixAndTheSteepnessAtEnvelopeOne)
{
    // mix is drive / 10 and posDrive is drive / 2. negDrive is (drive - 1) / 2 but 0 for drives up
    // to 1, so drive 3 gives 1 and drive 0.5 gives 0.
    const DriveCase cases[] = {
        {0, 0, 0, 0, "Drive 0: dry only"},
        {0.5f, 0.05f, 0.25f, 0, "below 1 the negative half flattens towards steepness 0"},
        {1, 0.1f, 0.5f, 0, "Drive 1: negDrive still 0"},
        {3, 0.3f, 1.5f, 1, "negDrive = (d - 1) / 2"},
        {10, 1, 5, 4.5f, "Drive 10: shaped only"},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.why);
        Tube t;
        t.setGainFactor(c.drive);
        EXPECT_EQ(t.drive, c.drive);
        EXPECT_EQ(t.mix, c.mix);
        EXPECT_EQ(t.posDrive, c.posDrive);
        EXPECT_EQ(t.negDrive, c.negDrive);
    }
    Tube t;
    t.setGainFactor(notANumber);
    EXPECT_TRUE(std::isnan(t.negDrive)) << "a NaN drive stays NaN rather than becoming 0";
}

TEST(Tube, FreshStageShapesWithSteepnessTwoAndAHalfAndTwoAndAQuarter)
{
    Tube t;
    t.setSampleRate(44100);
    t.setGainFactor(10); // mix 1: the output is the shaped value alone
    const float up = t.getNextSample(0.5f);
    // At a fresh envelope of 0, kPos is 2.5, so 0.5 maps to atan(1.25) / atan(2.5), about 0.7528;
    // the expected value rounds each arctangent once to float.
    EXPECT_EQ(up, atanRounded(1.25f) / atanRounded(2.5f));
    EXPECT_NEAR(up, 0.7528, 5e-5);
    EXPECT_EQ(t.kPos, 2.5f);

    Tube u;
    u.setSampleRate(44100);
    u.setGainFactor(10);
    const float down = u.getNextSample(-0.5f);
    // The negative half uses 2.25: -0.5 maps to -atan(1.125) / atan(2.25).
    EXPECT_EQ(down, -atanRounded(1.125f) / atanRounded(2.25f));
    EXPECT_NEAR(down, -0.7324, 5e-5);
    EXPECT_EQ(u.kNeg, 2.25f);
}

TEST(Tube, EachHalfMapsItsEndOntoItself)
{
    Tube t;
    t.setGainFactor(4);
    for (float env : {0.0f, 0.3f, 1.0f, 1.7f}) {
        // Because atan(k) / atan(k) = 1, the points 0, 1 and -1 map to themselves at any envelope,
        // including envelopes above 1.
        EXPECT_EQ(t.calcSigmoid(0, env), 0.0f) << "envelope " << env;
        EXPECT_EQ(t.calcSigmoid(1, env), 1.0f) << "envelope " << env;
        EXPECT_EQ(t.calcSigmoid(-1, env), -1.0f) << "envelope " << env;
    }
}

TEST(Tube, SteepnessMovesTowardsTheDriveValuesAsTheEnvelopeRises)
{
    Tube t;
    t.setGainFactor(1); // posDrive 0.5, negDrive 0
    t.calcSigmoid(0.5f, 0.5f);
    EXPECT_EQ(t.kPos, 1.5f);   // 2.5 * 0.5 + 0.5 * 0.5
    EXPECT_EQ(t.kNeg, 1.125f); // 2.25 * 0.5 + 0 * 0.5
    t.calcSigmoid(0.5f, 0.999f);
    // At envelope 0.999, kNeg is 2.25 * 0.001 + 0 * 0.999 = 0.00225.
    EXPECT_NEAR(t.kNeg, 0.00225, 1e-6) << "the negative half becomes nearly linear";
}

TEST(Tube, SteepnessExactlyZeroGivesTheInputItself)
{
    struct Row
    {
        float drive, envelope, x;
        const char* why;
    };
    const Row rows[] = {
        {1, 1, -0.5f, "Drive 1 at envelope 1: kNeg = 2.25 * 0 + 0 * 1 = 0"},
        {0, 1, 0.5f, "Drive 0 at envelope 1: kPos = 0"},
        {0, 1, -0.25f, "Drive 0 at envelope 1: kNeg = 0"},
        {2.5f, 2, 0.75f, "Drive 2.5 at envelope 2: kPos = -2.5 + 2.5 = 0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        Tube t;
        t.setGainFactor(r.drive);
        EXPECT_EQ(t.calcSigmoid(r.x, r.envelope), r.x) << "the limit of atan(kx) / atan(k) at k = 0 is x, not 0/0";
        // Checks that the steepness for the sample's sign really is exactly 0, so the k = 0 case
        // was the one taken.
        EXPECT_EQ(r.x >= 0 ? t.kPos : t.kNeg, 0.0f);
    }
}

TEST(Tube, DriveZeroReturnsTheInputExactlyEvenAtEnvelopeOne)
{
    Tube t;
    t.setSampleRate(48000);
    t.setGainFactor(0);
    // A 0.9-amplitude 100 Hz sine for 0.1 s. Drive 0 means mix 0, so each output must be the dry
    // input exactly.
    for (int n = 0; n < 4800; ++n) {
        const float x = 0.9f * static_cast<float>(std::sin(2 * std::numbers::pi * 100 * n / 48000.0));
        ASSERT_EQ(t.getNextSample(x), x) << "sample " << n;
    }
    EXPECT_GT(t.detector->getEnvelope(), 0.0f) << "the shaper and its detector still run at Drive 0";

    t.detector->envelope = 1; // both steepnesses are 0 here
    EXPECT_EQ(t.getNextSample(-0.5f), -0.5f) << "Drive 0 must not turn a 0/0 into NaN at the output";
}

TEST(Tube, DetectorFollowsOneAndAHalfTimesTheShapedValue)
{
    Tube t;
    t.setSampleRate(44100);
    t.setGainFactor(5);
    // The shaped value of 0.5 at envelope 0, the state a fresh stage starts in.
    const float y = t.calcSigmoid(0.5f, 0);
    Tube u;
    u.setSampleRate(44100);
    u.setGainFactor(5);
    u.getNextSample(0.5f);
    // One detector step from 0: the envelope becomes (1 - c) * 1.5 * y.
    EXPECT_EQ(u.detector->getEnvelope(), (1.0f - u.detector->attackCoef) * (1.5f * y) + 0.0f * u.detector->attackCoef);
    EXPECT_EQ(u.detector->attackCoef, static_cast<float>(std::exp(-2.0 / 441.0))) << "10 ms at 44.1 kHz";
}

TEST(Tube, SampleRateLetsTheEnvelopeDecayByOneSilentSample)
{
    Tube t;
    t.setSampleRate(44100);
    t.setGainFactor(5);
    for (int n = 0; n < 100; ++n)
        t.getNextSample(0.8f);
    const float before = t.detector->getEnvelope();
    // Setting the same rate again multiplies the envelope by releaseCoef once, as one silent
    // sample would.
    t.setSampleRate(44100);
    EXPECT_EQ(t.detector->getEnvelope(), before * t.detector->releaseCoef);
}

TEST(Tube, NotANumberInputCostsOneSample)
{
    Tube t;
    t.setSampleRate(44100);
    t.setGainFactor(5);
    for (int n = 0; n < 100; ++n)
        t.getNextSample(0.8f);
    // NaN reaches the output once and leaves the detector at 0, so the next finite sample is
    // shaped from rest and comes out finite.
    EXPECT_TRUE(std::isnan(t.getNextSample(notANumber)));
    EXPECT_EQ(t.detector->getEnvelope(), 0.0f);
    EXPECT_TRUE(std::isfinite(t.getNextSample(0.8f)));
}

} // namespace

namespace {

// A step works out only the steepness its sample's sign uses; both values
// the stage keeps must still be those at the envelope the last sample was
// shaped at, the unused one included, and a stage that took no sample keeps
// the ones it had.
TEST(Tube, KeepsBothSteepnessValuesOfTheLastShapedEnvelope)
{
    Tube t;
    t.setSampleRate(48000);
    t.setGainFactor(4);
    Tube::Run idle = t.run();
    t.keep(idle);
    EXPECT_EQ(t.kPos, 4.5f);
    EXPECT_EQ(t.kNeg, 4.1f);
    for (const float x : {0.8f, -0.6f, 0.3f, -0.9f, 0.0f, -0.0f}) {
        // The expected values are worked out from the envelope before the sample, with drive 4's
        // posDrive 2 and negDrive 1.5, in double and rounded once. u is formed in float, then
        // widened. Each step must update both values even though it shapes with only one.
        const double e     = t.detector->envelope;
        const double u     = 1.0f - t.detector->envelope;
        const float  kPos  = static_cast<float>(2.5 * u + 2.0 * e);
        const float  kNeg  = static_cast<float>(2.25 * u + 1.5 * e);
        t.getNextSample(x);
        EXPECT_EQ(t.kPos, kPos) << "after " << x;
        EXPECT_EQ(t.kNeg, kNeg) << "after " << x;
    }
}

} // namespace
