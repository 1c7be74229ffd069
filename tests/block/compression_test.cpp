// What the compressor does to steady tones, measured through the built plug-in:
// output level against input level once the detector has settled.
#include "pluginhost.h"

#include <algorithm>

namespace {

/// The value a float parameter holds after the host sets `value`: the host's
/// normalised 32-bit value mapped back onto the range.
double heldValue(int index, double value)
{
    const float n = static_cast<float>(paramToNormalized(index, value));
    return paramFromNormalized(index, n);
}

struct Curve
{
    double threshold, ratio, knee;

    /// Gain in dB for a detected level in dB: above the threshold the level rises
    /// by 1/ratio dB per dB; within the knee the slope ramps up from 0 at
    /// threshold - knee/2 to full at threshold + knee/2 (at most 0 dB).
    double gainDb(double level) const
    {
        double slope = 1.0 - 1.0 / ratio;
        const double lo = threshold - knee / 2, hi = std::clamp(threshold + knee / 2, -96.0, 0.0);
        if (knee > 0 && lo < level && level < threshold + knee / 2)
            slope *= (level - lo) / (hi - lo);
        return std::clamp((threshold - level) * slope, -96.0, 0.0);
    }

    /// Feed-forward: the detector hears the input, `drop` dB below its peak.
    double feedForwardOut(double in, double drop = 0.0) const { return in + gainDb(in - drop); }

    /// Feedback: the detector hears the output, so out = in + gainDb(out - drop).
    double feedbackOut(double in, double drop = 0.0) const
    {
        double lo = in - 96.0, hi = in;
        for (int i = 0; i < 100; ++i) {
            const double mid = (lo + hi) / 2;
            (mid - in - gainDb(mid - drop) < 0 ? lo : hi) = mid;
        }
        return (lo + hi) / 2;
    }
};

struct Measured
{
    double inDb, outDb;
};

/// A 1 kHz sine on both channels, stepped from -48 dBFS to 0 dBFS in 3 dB
/// steps of `hold` seconds; each step measured over its last 100 ms.
std::vector<Measured> sweep(const HostedMorvane& p, double hold = 0.6)
{
    std::vector<Measured> result;
    for (double db = -48.0; db <= 0.0; db += 3.0) {
        const std::vector<float> tone = sine(1000.0, dbToAmplitude(db), hold);
        const Signal             out  = p.process({tone, tone});
        const std::size_t        from = tone.size() - framesOf(0.1);
        result.push_back({amplitudeToDb(peak(tone, from, tone.size())), amplitudeToDb(peak(out[0], from, tone.size()))});
    }
    return result;
}

/// Settings that leave the compressor alone in the path: no drive, all wet,
/// 0 dB of manual makeup.
void plainCompressor(const HostedMorvane& p, const Curve& c, bool feedForward)
{
    p.set(paramThreshold, c.threshold);
    p.set(paramRatio, c.ratio);
    p.set(paramKnee, c.knee);
    p.set(paramDetectorInput, feedForward);
    p.set(paramManualMakeup, 1.0);
    p.set(paramGain, 0.0);
}

Curve held(const Curve& c)
{
    return {heldValue(paramThreshold, c.threshold), heldValue(paramRatio, c.ratio), heldValue(paramKnee, c.knee)};
}

struct CurveCase
{
    Curve       curve;
    const char* why;
};

constexpr CurveCase kCurves[] = {
    {{-6, 4, 3}, "the defaults: -6 dB, 4:1, 3 dB knee"},
    {{-24, 8, 6}, "-24 dB, 8:1, the widest knee"},
    {{-36, 20, 0}, "-36 dB, 20:1, hard knee"},
};

// On a steady sine the peak detector settles a little below the peak (never
// above it): with 20 ms attack and 1 s release about 0.4 dB at 1 kHz. So the
// output level lies between the curve at the peak level and the curve at a
// level up to this much lower, give or take the measurement's own error.
constexpr double kDetectorDropDb = 0.6;
constexpr double kMeasurementDb  = 0.05;

/// Expects `out` within the band that a detector reading from `drop` = 0 to
/// kDetectorDropDb below the peak gives.
template <typename Out>
void expectOnCurve(double in, double out, Out curveOut)
{
    const double steepest = curveOut(in, 0.0), gentlest = curveOut(in, kDetectorDropDb);
    EXPECT_GE(out, steepest - kMeasurementDb) << "at an input of " << in << " dBFS the output is below the curve";
    EXPECT_LE(out, gentlest + kMeasurementDb) << "at an input of " << in << " dBFS the output is above the curve";
}

} // namespace

TEST(Compression, FeedForwardFollowsTheStaticCurve)
{
    for (const CurveCase& c : kCurves) {
        SCOPED_TRACE(c.why);
        HostedMorvane p;
        ASSERT_TRUE(p.loaded());
        plainCompressor(p, c.curve, true);
        const Curve curve = held(c.curve);
        for (const Measured& m : sweep(p))
            expectOnCurve(m.inDb, m.outDb, [&](double in, double drop) { return curve.feedForwardOut(in, drop); });
    }
}

TEST(Compression, FeedbackFollowsItsOwnCurveAndCompressesLessSteeply)
{
    for (const CurveCase& c : kCurves) {
        SCOPED_TRACE(c.why);
        HostedMorvane feedback, feedForward;
        ASSERT_TRUE(feedback.loaded());
        plainCompressor(feedback, c.curve, false);
        plainCompressor(feedForward, c.curve, true);
        const Curve                 curve = held(c.curve);
        const std::vector<Measured> fb = sweep(feedback), ff = sweep(feedForward);
        for (std::size_t i = 0; i < fb.size(); ++i) {
            expectOnCurve(fb[i].inDb, fb[i].outDb, [&](double in, double drop) { return curve.feedbackOut(in, drop); });
            if (fb[i].inDb > c.curve.threshold + c.curve.knee / 2 + 1) {
                EXPECT_GT(fb[i].outDb, ff[i].outDb + 0.5)
                    << "at " << fb[i].inDb << " dBFS feedback should compress less than feed-forward";
            }
        }
    }
}

TEST(Compression, TheDetectorHighpassIgnoresLowTones)
{
    // A full-scale tone; the defaults would take 4.5 dB off it.
    struct Case
    {
        double      cutoff, hz;
        bool        compresses;
        const char* why;
    } const cases[] = {
        {150, 30, false, "30 Hz is 56 dB down in the detector at a 150 Hz cutoff"},
        {150, 1000, true, "1 kHz passes the detector's high-pass"},
        {0, 30, true, "without the high-pass 30 Hz is heard"},
    };
    const Curve curve = held({-6, 4, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        HostedMorvane p;
        ASSERT_TRUE(p.loaded());
        plainCompressor(p, {-6, 4, 3}, true);
        p.set(paramDetectorHighpass, c.cutoff);
        const std::vector<float> tone = sine(c.hz, 1.0, 3.0);
        const Signal             out  = p.process({tone, tone});
        const std::size_t        from = framesOf(2.0);
        const double reductionDb = amplitudeToDb(peak(tone, from, tone.size())) -
                                   amplitudeToDb(peak(out[0], from, tone.size()));
        if (c.compresses)
            EXPECT_NEAR(reductionDb, -curve.gainDb(-kDetectorDropDb / 2), kDetectorDropDb) << "the tone should be compressed";
        else
            EXPECT_LT(reductionDb, 0.1) << "the tone should barely move the gain";
    }
}
