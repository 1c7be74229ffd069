// Through the built plug-in: a detector high-pass cutoff too low for the
// filter's float design must act like 0 Hz, never mute the channel. A steady
// tone under the threshold passes at its own level, whatever the cutoff, the
// sample rate and the detector mode, also while the cutoff is swept through
// the low cutoffs and out again.
#include "pluginhost.h"
#include "taliso/filter/highpass.h"

#include <numbers>
#include <utility>

namespace {

/// A 1 kHz sine at -20 dBFS, `seconds` long at `rate`.
std::vector<float> quietTone(double rate, double seconds)
{
    const auto         frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = static_cast<float>(0.1 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / rate));
    return s;
}

/// The cutoff the plug-in hands its filter for a host's normalised value.
float cutoffFor(float normalized)
{
    return static_cast<float>(paramFromNormalized(paramDetectorHighpass, normalized));
}

/// The host's normalised value for a cutoff of `hz`.
float normalizedFor(double hz) { return static_cast<float>(paramToNormalized(paramDetectorHighpass, hz)); }

/// Whether both sections of the detector's fourth-order design at `cutoff`
/// are strictly stable as their float coefficients stand.
bool designIsStable(float rate, float cutoff)
{
    for (int i = 0; i < 2; ++i) {
        HighpassO2<float> s;
        s.setSampleRate(rate);
        s.setFrequency(cutoff);
        s.setQualityFactor(butterworthQualityFactor<float>(i, 4));
        const double b1 = s.b1, b2 = s.b2;
        if (!(std::fabs(b2) < 1.0 && std::fabs(b1) < 1.0 + b2))
            return false;
    }
    return true;
}

/// Host values around the top of the dead zone at `rate`: the highest one whose
/// design is unstable and the lowest stable one above it. Coarse steps down
/// from a cutoff that is stable at every rate, then float steps.
std::pair<float, float> boundaryAt(float rate)
{
    constexpr float coarse = 1e-6f;
    float           v      = normalizedFor(16.0 * rate / 48000.0);
    while (v > coarse && designIsStable(rate, cutoffFor(v)))
        v -= coarse;
    if (v <= coarse)
        return {0.0f, 0.0f};
    float live = v + coarse; // stable; walk down to the first unstable float below it
    while (designIsStable(rate, cutoffFor(std::nextafter(live, 0.0f))))
        live = std::nextafter(live, 0.0f);
    return {std::nextafter(live, 0.0f), live};
}

/// The plug-in at `rate`, compressing nothing a -20 dBFS tone does: defaults
/// (threshold -6 dB) but manual makeup at 0 dB, so the output is the input
/// while the detector works.
struct QuietSetting
{
    explicit QuietSetting(double rate, bool feedForward)
        : plugin({.inputs = 1, .outputs = 1, .sampleRate = rate, .blockSize = 512})
    {
        plugin.set(paramManualMakeup, 1);
        plugin.set(paramGain, 0);
        plugin.set(paramDetectorInput, feedForward ? 1 : 0);
    }
    HostedMorvane plugin;
};

/// Largest deviation in dB of any one-second RMS of `out` from that of `in`.
double worstSecondDb(const std::vector<float>& in, const std::vector<float>& out, double rate)
{
    const auto second = static_cast<std::size_t>(rate);
    double     worst  = 0;
    for (std::size_t from = 0; from + second <= in.size(); from += second)
        worst = std::max(worst, std::fabs(amplitudeToDb(rms(out, from, from + second) / rms(in, from, from + second))));
    return worst;
}

} // namespace

TEST(LowDetectorCutoff, AToneUnderTheThresholdKeepsItsLevelAtEveryCutoffRateAndMode)
{
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        const auto [dead, live] = boundaryAt(static_cast<float>(rate));
        ASSERT_GT(dead, 0.0f) << "no unstable cutoff found at " << rate << " Hz";
        struct Case { float normalized; const char* where; };
        const Case cases[] = {
            {normalizedFor(1.0), "1 Hz"},
            {dead * 0.5f, "half the dead zone's top"},
            {dead, "the highest unstable cutoff"},
            {live, "the lowest stable cutoff above it"},
            {std::nextafter(live, 1.0f), "one step above that"},
            {live * 2.0f, "twice that"},
        };
        const std::vector<float> in = quietTone(rate, 8.0);
        for (const Case& c : cases)
            for (const bool feedForward : {true, false}) {
                SCOPED_TRACE(testing::Message() << rate << " Hz, " << c.where << " (" << cutoffFor(c.normalized)
                                                << " Hz), " << (feedForward ? "feed-forward" : "feedback"));
                QuietSetting s(rate, feedForward);
                s.plugin.setNormalized(paramDetectorHighpass, c.normalized);
                const Signal out = s.plugin.process({in});
                EXPECT_LT(worstSecondDb(in, out[0], rate), 0.1) << "a tone under the threshold lost its level";
            }
    }
}

TEST(LowDetectorCutoff, SweepingTheCutoffThroughTheLowEndAndBackNeverMutesTheChannel)
{
    for (const bool feedForward : {true, false}) {
        SCOPED_TRACE(feedForward ? "feed-forward" : "feedback");
        QuietSetting s(kRate, feedForward);
        // 0 to 4 Hz and back over 24 s, a new cutoff every block of 512.
        const std::vector<float> in     = quietTone(kRate, 24.0);
        const int                blocks = static_cast<int>(in.size() / 512);
        std::vector<float>       out;
        for (int b = 0; b < blocks; ++b) {
            const double phase = static_cast<double>(b) / blocks; // 0..1
            const double hz    = 4.0 * (phase < 0.5 ? 2 * phase : 2 - 2 * phase);
            s.plugin.set(paramDetectorHighpass, hz);
            const std::vector<float> block(in.begin() + b * 512, in.begin() + (b + 1) * 512);
            const Signal             o = s.plugin.process({block});
            out.insert(out.end(), o[0].begin(), o[0].end());
        }
        // Every tenth of a second keeps the input's level.
        const std::size_t window = framesOf(0.1);
        for (std::size_t from = 0; from + window <= out.size(); from += window) {
            const double db = amplitudeToDb(rms(out, from, from + window) / rms(in, from, from + window));
            ASSERT_LT(std::fabs(db), 0.1) << "at " << static_cast<double>(from) / kRate << " s the level moved by "
                                          << db << " dB";
        }
    }
}
