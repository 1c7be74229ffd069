/*
 * Checks the peak envelope detector. It covers how setSampleRate and setEnvelope turn milliseconds
 * into one-pole coefficients of the form exp(-2 / samples), and that detection gives 0 until both
 * have been set. It also checks which coefficient an input equal to the envelope takes, that a
 * non-finite result leaves the envelope at 0, and that reset clears only the envelope. The tests
 * read the public fields attackCoef, releaseCoef, log10TimeConstant and envelope directly, so
 * renaming or re-typing them breaks this file.
 */
#include "taliso/util/envelope.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

TEST(EnvelopeDetector, TimeConstantIsStoredAsItsBaseTenLogarithm)
{
    PeakDetector<float> d;
    EXPECT_EQ(d.log10TimeConstant, -2.0f) << "a new detector's time constant is 0.01";
    d.setTimeConstant(0.01f);
    EXPECT_EQ(d.log10TimeConstant, -2.0f) << "log10(0.01) must store exactly -2";
    d.setTimeConstant(1.0f);
    EXPECT_EQ(d.log10TimeConstant, 0.0f);
    // A new detector's coefficients are NaN (see the unset-detector test), so isnan shows that
    // setTimeConstant stored the logarithm without deriving coefficients.
    EXPECT_TRUE(std::isnan(d.attackCoef)) << "setTimeConstant must not compute coefficients";
}

TEST(EnvelopeDetector, CoefficientsFromMillisecondsAndRate)
{
    struct Row
    {
        float rate, attackMs, releaseMs;
        float attackCoef, releaseCoef;
        const char* why;
    };
    // Each expected coefficient is exp(-2 / (ms * rate / 1000)): 20 ms at 44100 Hz is 882 samples,
    // 10 ms at 48000 Hz is 480 and 1000 ms is 48000; a 0 ms time gives exp(-inf), which is exactly
    // 0.
    const Row rows[] = {
        {44100, 20, 0, static_cast<float>(std::exp(-2.0 / 882.0)), 0.0f,
         "20 ms at 44.1 kHz is 882 samples: exp(-2/882); 0 ms is exp(-inf) = 0"},
        {48000, 10, 1000, static_cast<float>(std::exp(-2.0 / 480.0)), static_cast<float>(std::exp(-2.0 / 48000.0)),
         "10 ms and 1 s at 48 kHz"},
        {96000, 0, 0, 0.0f, 0.0f, "0 ms both ways"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        PeakDetector<float> d;
        d.setSampleRate(r.rate);
        d.setEnvelope(r.attackMs, r.releaseMs);
        // Exact equality: the detector's float coefficient must be the double-precision exp
        // rounded once to float, not merely close to it.
        EXPECT_EQ(d.attackCoef, r.attackCoef);
        EXPECT_EQ(d.releaseCoef, r.releaseCoef);
    }
    // Pins the bit pattern of the first row's expected value, so a change in how the standard exp
    // rounds would show up here rather than as a puzzling mismatch above.
    EXPECT_EQ(std::bit_cast<unsigned>(rows[0].attackCoef), 0x3f7f6b90u) << "exp(-2/882) rounded to float";
}

TEST(EnvelopeDetector, SampleRateAloneLeavesTheCoefficients)
{
    PeakDetector<float> d;
    d.setSampleRate(44100);
    d.setEnvelope(20, 20);
    const float before = d.attackCoef;
    // Changing only the rate keeps the 44.1 kHz coefficients; the next setEnvelope uses 96 kHz,
    // where 20 ms is 1920 samples.
    d.setSampleRate(96000);
    EXPECT_EQ(d.attackCoef, before) << "only setEnvelope may use the new rate";
    d.setEnvelope(20, 20);
    EXPECT_EQ(d.attackCoef, static_cast<float>(std::exp(-2.0 / 1920.0)));
}

TEST(EnvelopeDetector, UnsetDetectorReturnsZero)
{
    // A fresh detector for each input, so every detect call starts with NaN coefficients and an
    // envelope of 0.
    for (float x : {0.5f, -1.0f, 1e6f}) {
        PeakDetector<float> fresh; // no rate, no times: the coefficients are not-a-number
        EXPECT_EQ(fresh.detect(x), 0.0f) << "input " << x;
        EXPECT_EQ(fresh.getEnvelope(), 0.0f);
    }
    PeakDetector<float> rateOnly;
    rateOnly.setSampleRate(48000);
    EXPECT_EQ(rateOnly.detect(0.5f), 0.0f) << "a rate without times is still unset";
}

// A detector at 44.1 kHz whose attack is instantaneous, so one sample sets
// its envelope exactly.
class InstantAttack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d.setSampleRate(44100);
        // A 0 ms attack makes attackCoef 0, so a rising input sets the envelope to |x| in one
        // step; the 100 ms release keeps falls gradual.
        d.setEnvelope(0, 100);
    }
    PeakDetector<float> d;
};

TEST_F(InstantAttack, ZeroMillisecondsFollowsTheRectifiedInput)
{
    EXPECT_EQ(d.detect(-0.5f), 0.5f) << "a peak detector follows |x|";
    EXPECT_EQ(d.detect(0.75f), 0.75f);
    // With both coefficients 0, every sample sets the envelope to |x| whatever its direction.
    d.setEnvelope(0, 0);
    EXPECT_EQ(d.detect(0.25f), 0.25f) << "a 0 ms release drops to the input at once";
    EXPECT_EQ(d.detect(-0.0625f), 0.0625f);
}

TEST_F(InstantAttack, InputEqualToTheEnvelopeTakesTheRelease)
{
    // The instant attack makes the envelope exactly 0.5 before the release coefficient is
    // poisoned.
    d.detect(0.5f);
    d.releaseCoef = notANumber; // the release branch now yields not-a-number, hence 0
    EXPECT_EQ(d.detect(0.5f), 0.0f) << "an input equal to the envelope must use the release coefficient";
    // The envelope is now 0, so 0.5 is a rise and takes the attack, whose coefficient 0 gives
    // exactly 0.5.
    EXPECT_EQ(d.detect(0.5f), 0.5f) << "from 0 the same input rises by the (instant) attack";
}

TEST_F(InstantAttack, NonFiniteResultLeavesTheEnvelopeAtZero)
{
    for (float bad : {notANumber, infinity, -infinity}) {
        SCOPED_TRACE(bad);
        // Rebuilds a non-zero envelope each round so that clearing it to 0 can be seen.
        d.detect(0.5f);
        EXPECT_EQ(d.detect(bad), 0.0f) << "a non-finite input must not poison the envelope";
        EXPECT_EQ(d.getEnvelope(), 0.0f);
        EXPECT_EQ(d.detect(0.25f), 0.25f) << "the next finite sample is detected as from rest";
    }
}

TEST(EnvelopeDetector, AttackCoversAllButEToTheMinusTwoInItsTime)
{
    PeakDetector<float> d;
    d.setSampleRate(44100);
    d.setEnvelope(20, 20);
    const float first = d.detect(1);
    EXPECT_EQ(first, 1.0f - d.attackCoef) << "(1 - c) * 1 + 0 * c from an envelope of 0";
    // After n unit samples the envelope is 1 - c^n, and c^882 = exp(-2), so after 882 samples it
    // is about 0.8647.
    for (int n = 1; n < 882; ++n)
        d.detect(1);
    EXPECT_NEAR(d.getEnvelope(), 1.0 - std::exp(-2.0), 1e-4) << "after 20 ms of a step";
    // 882 samples of release multiply the envelope by exp(-2) once more: 0.8647 * 0.1353 is about
    // 0.117.
    for (int n = 0; n < 882; ++n)
        d.detect(0);
    EXPECT_NEAR(d.getEnvelope(), (1.0 - std::exp(-2.0)) * std::exp(-2.0), 1e-4) << "after 20 ms of release";
}

TEST(EnvelopeDetector, ResetClearsTheEnvelopeOnly)
{
    PeakDetector<float> d;
    d.setSampleRate(48000);
    d.setEnvelope(0, 50);
    // The instant attack gives reset a non-zero envelope of 0.5 to clear.
    d.detect(0.5f);
    const float attack = d.attackCoef, release = d.releaseCoef;
    d.reset();
    EXPECT_EQ(d.getEnvelope(), 0.0f);
    EXPECT_EQ(d.attackCoef, attack);
    EXPECT_EQ(d.releaseCoef, release);
}

} // namespace
