/*
 * Pins down the numeric helpers and the effect test harness by their observed results: the
 * linear/log scales with their clamping and their NaN state before initialisation, rounding,
 * decibel conversions in two namespaces, truncating integer interpolation, Lagrange interpolation,
 * the half-computed inverse cosine transform, and the text testEffect prints. Each test builds its
 * own inputs and checks exact values or values within a tolerance. The testEffect tests capture
 * stdout through gtest's internal hooks and compare the whole text, so any change to the printed
 * format or to the random input sequence shows up as a string mismatch.
 */
#include "fir.h"
#include "functions.h"
#include "taliso/effect/effect.h"
#include "taliso/filter/highpass.h"
#include "taliso/util/functions.h"
#include "taliso/util/scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

// Shared NaN input; results are checked with std::isnan because NaN never compares equal, not even
// to itself.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// ---- scales ----------------------------------------------------------------

TEST(Scale, LinearToLogEndPoints)
{
    LinearToLogScale s;
    // Worked trace: out.min over out.max is 1/100, whose log10 is -2, and the input span taken low
    // minus high is -1, so b = -2 / -1 = 2.
    s.initialize({0, 1}, {1, 100});
    EXPECT_EQ(s.getB(), 2.0f) << "log10(1/100) / (0 - 1)";
    EXPECT_EQ(s.getA(), 1.0f);
    EXPECT_EQ(s.convert(0), 1.0f) << "the low end maps onto out.min";
    // The expected values fit a·e^(b·x): x = 0 gives 1 and x = 1 gives e^2 ≈ 7.389, well short of
    // out.max = 100.
    EXPECT_NEAR(s.convert(1), std::exp(2.0), 1e-5) << "the high end gives e^2, not out.max";
    EXPECT_EQ(s.convert(-3), s.convert(0)) << "inputs are clamped below";
    EXPECT_EQ(s.convert(5), s.convert(1)) << "and above";
    EXPECT_TRUE(std::isnan(s.convert(notANumber))) << "a NaN passes the clamp";
}

TEST(Scale, LogToLinearUsesTheNaturalLogarithmForItsCoefficient)
{
    LogToLinearScale s;
    s.initialize({1, 10}, {1, 100});
    // b is ln(out.min/out.max) over (in.min - in.max): ln(0.01) / -9 ≈ 0.5117, and a = e^-b ≈
    // 0.5995, so a·e^(b·in.min) comes to 1 = out.min.
    EXPECT_NEAR(s.getB(), std::log(0.01) / -9.0, 1e-7);
    EXPECT_NEAR(s.getA(), std::exp(-s.getB()), 1e-7);
    // At in.min = out.min = 1: log10(e^b) / b = log10(e) whatever b is.
    EXPECT_NEAR(s.convert(1), std::numbers::log10e, 1e-6);
    // 0.5 lies below in.min = 1, so it is clamped to 1 and gives the same log10(e) ≈ 0.4343.
    EXPECT_EQ(s.convert(0.5f), s.convert(1)) << "inputs are clamped";
}

TEST(Scale, ConvertBeforeInitializeIsNotANumber)
{
    // Default-constructed scales have NaN range ends, as the self-comparison below shows, so every
    // conversion gives NaN instead of a number.
    LinearToLogScale up;
    LogToLinearScale down;
    for (float x : {0.0f, 0.5f, 1.0f}) {
        EXPECT_TRUE(std::isnan(up.convert(x))) << x;
        EXPECT_TRUE(std::isnan(down.convert(x))) << x;
    }
    // Range equality follows float comparison of the ends, so a NaN end makes a range unequal to
    // itself, while two finite ranges with the same ends still compare equal.
    EXPECT_FALSE(up.inputRange == up.inputRange) << "a range with a NaN end equals nothing, not even itself";
    EXPECT_TRUE((RealRange{0, 1} == RealRange{0, 1}));
}

// ---- numeric functions -------------------------------------------------------

TEST(TalisoFunctions, RoundToInt)
{
    // `why` is the note printed on a failure; it is left empty where the expected value speaks for
    // itself.
    struct Row
    {
        float x;
        int   expected;
        const char* why;
    };
    // Positive halves round up, while negatives truncate toward zero, so -2.5 gives -2 and -0.7
    // gives 0 rather than -1.
    const Row rows[] = {
        {2.5f, 3, "half rounds up"},
        {2.4999f, 2, "just below half rounds down"},
        {0.5f, 1, ""},
        {-0.7f, 0, "negative values truncate toward zero"},
        {-2.7f, -2, "negative values truncate toward zero"},
        {-2.5f, -2, ""},
        {0.0f, 0, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(roundToInt(r.x), r.expected) << r.x << ": " << r.why;
}

TEST(TalisoFunctions, DecibelConversionsInBothWidths)
{
    EXPECT_EQ(floatToDecibel(1.0f), 0.0f);
    EXPECT_EQ(floatToDecibel(10.0f), 20.0f);
    EXPECT_EQ(floatToDecibel(10.0), 20.0);
    EXPECT_NEAR(floatToDecibel(0.5), -6.020599913279624, 1e-14);
    EXPECT_EQ(decibelToFloat(20.0f), 10.0f);
    EXPECT_EQ(decibelToFloat(0.0), 1.0);
    EXPECT_NEAR(decibelToFloat(-6.0), 0.5011872336272722, 1e-15);
    // The float overload must give exactly 10^-0.3 computed in long double and rounded once to
    // float, so any intermediate rounding that moves the last bit fails this check.
    EXPECT_EQ(decibelToFloat(-6.0f), static_cast<float>(std::pow(10.0L, -0.3L)));
}

TEST(Functions, NaturalLogDecibelsAndTheirNonInverse)
{
    EXPECT_EQ(functions::floatToDecibel(1), 0.0f);
    // Worked number: 20 × ln(10) = 20 × 2.302585 = 46.0517, so this floatToDecibel uses the
    // natural logarithm.
    EXPECT_NEAR(functions::floatToDecibel(10), 46.0517, 1e-4) << "20 ln(10), not 20 dB";
    for (float db : {-96.0f, -6.0f, 0.0f, 24.0f})
        EXPECT_EQ(functions::dedibelToFloat(db), decibelToFloat(db)) << db << " dB";
    EXPECT_NE(functions::floatToDecibel(functions::dedibelToFloat(20)), 20.0f);
}

TEST(Functions, MillisecondsAndSamples)
{
    EXPECT_EQ(functions::msToSamples(2, 500), 1.0f);
    // Chained: msToSamples(2, 500) is 1, and samplesToMs(1, 500) is 0.5, so the round trip does
    // not return 2.
    EXPECT_EQ(functions::samplesToMs(1, 500), 0.5f) << "samples * rate / 1000, not the inverse of msToSamples";
    EXPECT_EQ(functions::msToSamples(10, 48000), 480.0f);
}

TEST(TalisoFunctions, LinearInterpTruncates)
{
    // The argument order read off the rows is x0, x1, y0, y1, x: 0 + (100 - 0)·3/10 = 30.
    EXPECT_EQ(linearInterp(0, 10, 0, 100, 3), 30);
    EXPECT_EQ(linearInterp(0, 3, 0, 10, 1), 3) << "10 / 3 truncated";
    EXPECT_EQ(linearInterp(0, 3, 0, -10, 1), -3) << "truncated toward zero";
    // Trace: 5 + (15 - 5)·2/3 = 5 + 20/3, and 20/3 truncates to 6, giving 11.
    EXPECT_EQ(linearInterp(0, 3, 5, 15, 2), 11) << "the product is taken before the division";
}

TEST(TalisoFunctions, LagrangePolynomial)
{
    // The count argument picks how many leading points are used, so the same arrays give the
    // empty, constant, line and parabola cases.
    const float xs[] = {0, 1, 2};
    const float ys[] = {0, 1, 4}; // x^2
    EXPECT_EQ(lagrpol(xs, ys, 0, 5.0f), 0.0f) << "no points: 0";
    EXPECT_EQ(lagrpol(xs + 1, ys + 1, 1, 5.0f), 1.0f) << "one point: a constant";
    // Through (0,0) and (1,1) the line is y = x, so 0.25 gives 0.25 and not the parabola's 0.0625.
    EXPECT_EQ(lagrpol(xs, ys, 2, 0.25f), 0.25f) << "two points: the line";
    // Three points fix x^2 exactly, so 3, outside the points, yields 9, and 0.5 yields 0.25.
    EXPECT_EQ(lagrpol(xs, ys, 3, 3.0f), 9.0f) << "three points: the parabola, extrapolated";
    EXPECT_EQ(lagrpol(xs, ys, 3, 0.5f), 0.25f);
}

// ---- the cosine transform ---------------------------------------------------

TEST(Fir, InverseCosineTransformComputesTheFirstHalfOnly)
{
    const float x[] = {1, 2, 3};
    // For N = 3 inputs the result has M = 2N = 6 samples; only j < N is computed, and the test
    // expects the rest to read NaN.
    const Vec<float> h = inverseDiscreteCosineTransformReal(x, 3);
    ASSERT_EQ(h.length(), 6);
    for (int j = 0; j < 3; ++j) {
        // The reference centres sample j at t = j - (M - 1)/2 with M = 6, so j = 0 gives t = -2.5.
        const double t = j - 2.5;
        double s = 0;
        for (int k = 1; k < 3; ++k)
            s += std::abs(std::cos(2 * std::numbers::pi * k * t / 6) * x[k]);
        EXPECT_NEAR(h[j], (2 * s + x[0]) / 6, 1e-6) << "sample " << j;
    }
    for (int j = 3; j < 6; ++j)
        EXPECT_TRUE(std::isnan(h[j])) << "sample " << j << " of the second half must be left untouched";
}

TEST(Fir, InverseCosineTransformEdgeSizes)
{
    const float dc[] = {4, 0, 0, 0};
    // With only X[0] = 4 and M = 8, every cosine term is zero and each sample is 4/8 = 0.5.
    const Vec<float> flat = inverseDiscreteCosineTransformReal(dc, 4);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(flat[j], 0.5f) << "a lone X[0] spreads evenly: X[0] / M";

    const float one[] = {3};
    const Vec<float> single = inverseDiscreteCosineTransformReal(one, 1);
    ASSERT_EQ(single.length(), 2);
    EXPECT_EQ(single[0], 1.5f) << "N = 1: X[0] * 0.5";
    EXPECT_TRUE(std::isnan(single[1]));

    // N = 0 yields an empty vector, since M = 2·0.
    EXPECT_EQ(inverseDiscreteCosineTransformReal(one, 0).length(), 0);
}

// ---- testEffect ---------------------------------------------------------------

/// Returns how many samples it has seen, and keeps its inputs.
struct SampleCounter : AudioEffect<float>
{
    // Returns the zero-based index of the call, so each printed output equals its sample index.
    float getNextSample(float x) override
    {
        inputs.push_back(x);
        return static_cast<float>(inputs.size() - 1);
    }
    void reset() override { inputs.clear(); }
    std::vector<float> inputs;
};

/// Returns its input.
struct Identity : AudioEffect<float>
{
    float getNextSample(float x) override { return x; }
    void  reset() override {}
};

// Runs testEffect with stdout captured and returns the printed text; CaptureStdout and
// GetCapturedStdout must pair up with no other capture in between.
std::string captured(AudioEffect<float>& effect, const char* name, int count, bool verbose)
{
    ::testing::internal::CaptureStdout();
    testEffect(effect, name, count, verbose);
    return ::testing::internal::GetCapturedStdout();
}

TEST(TestEffect, NoSamplesPrintsOnlyTheFrame)
{
    SampleCounter counter;
    EXPECT_EQ(captured(counter, "counter", 0, true),
              "Testing counter..\n"
              "Initial State: SampleCounter\n"
              "End counter test..\n");
    EXPECT_TRUE(counter.inputs.empty());

    HighpassO2<float> hp;
    EXPECT_EQ(captured(hp, "hp", 0, true), "Testing hp..\nInitial State: HighpassO2<float>\nEnd hp test..\n")
        << "the class is named as its full C++ type";
}

TEST(TestEffect, RecordsEveryThousandthOutput)
{
    SampleCounter counter;
    // Of 2500 samples, the outputs at indices 0, 1000 and 2000 are printed, which gives three
    // lines, and the counter's output is exactly that index.
    EXPECT_EQ(captured(counter, "counter", 2500, true),
              "Testing counter..\n"
              "Initial State: SampleCounter\n"
              "Output: 0 ||| String: SampleCounter    \n"
              "Output: 1000 ||| String: SampleCounter    \n"
              "Output: 2000 ||| String: SampleCounter    \n"
              "End counter test..\n");
    ASSERT_EQ(counter.inputs.size(), 2500u);
    for (float x : counter.inputs)
        ASSERT_TRUE(x >= 0.0f && x <= 1.0f) << "inputs are drawn from [0, 1)";
}

TEST(TestEffect, InputsAreTheDefaultMersenneTwisterSequenceEveryTime)
{
    // A default-constructed std::mt19937 uses seed 5489, so the reference replays the inputs
    // testEffect is expected to draw.
    std::mt19937 reference;
    std::vector<std::string> values;
    for (int i = 0; i < 2001; ++i) {
        // Dividing the 32-bit draw by 2^32 in long double keeps every bit of the draw, so the
        // value is rounded to float only once and lies in [0, 1).
        const float x = static_cast<float>(static_cast<long double>(reference()) / 4294967296.0L);
        // Identity echoes its input, so the printed outputs are the draws at indices 0, 1000 and
        // 2000, formatted with %g to six significant digits.
        if (i % 1000 == 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", x);
            values.push_back(text);
        }
    }
    EXPECT_EQ(values[0], "0.814724") << "the first draw of MT19937 with seed 5489";
    const std::string expected = "Testing id..\nInitial State: Identity\n"
                                 "Output: " + values[0] + " ||| String: Identity    \n"
                                 "Output: " + values[1] + " ||| String: Identity    \n"
                                 "Output: " + values[2] + " ||| String: Identity    \n"
                                 "End id test..\n";
    Identity id;
    EXPECT_EQ(captured(id, "id", 2001, true), expected);
    // The same text must come out again: the input sequence starts over from the default seed on
    // each call instead of carrying on.
    EXPECT_EQ(captured(id, "id", 2001, true), expected) << "a second call must start from the same state";
}

TEST(TestEffect, QuietRunPrintsNothing)
{
    SampleCounter counter;
    // With verbose false every line is suppressed, header and footer included, yet all 1500
    // samples still reach the effect.
    EXPECT_EQ(captured(counter, "counter", 1500, false), "");
    EXPECT_EQ(counter.inputs.size(), 1500u) << "the effect still runs";
}
