// Not-a-number, infinite and absurdly large input in one block: nothing
// crashes, the output is finite once the input is normal again, and after a
// NaN or an infinity the plug-in compresses as before within a second. After
// 1e30 the detectors hold a huge level that only the release lets go of, so the
// gain may stay down that long; the output still stays finite.
#include "pluginhost.h"

#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct BadValue
{
    float       value;
    bool        recoversWithinASecond; ///< 1e30 may hold the gain down for as long as the release takes
    const char* name;
};

constexpr BadValue kBadValues[] = {
    {std::numeric_limits<float>::quiet_NaN(), true, "NaN"},
    {kInf, true, "+Inf"},
    {-kInf, true, "-Inf"},
    {1e30f, false, "1e30"},
    {-1e30f, false, "-1e30"},
};

struct Setting
{
    bool        feedForward, manualMakeup;
    double      cutoff, drive;
    const char* why;
};

constexpr Setting kSettings[] = {
    {false, false, 0, 0, "defaults: feedback detection, automatic makeup"},
    {true, true, 150, 5, "feed-forward through the 150 Hz high-pass, manual makeup, drive 5"},
    {false, true, 80, 0, "feedback through the 80 Hz high-pass, manual makeup"},
};

void apply(const HostedMorvane& p, const Setting& s)
{
    p.set(paramThreshold, -20.0);
    p.set(paramDetectorInput, s.feedForward);
    p.set(paramManualMakeup, s.manualMakeup);
    p.set(paramDetectorHighpass, s.cutoff);
    p.set(paramDrive, s.drive);
}

/// Output level relative to the input over 100 ms from `seconds`, in dB.
double gainDbAt(const Signal& in, const Signal& out, int channel, double seconds)
{
    const std::size_t from = framesOf(seconds), to = from + framesOf(0.1);
    return amplitudeToDb(rms(out[channel], from, to) / rms(in[channel], from, to));
}

} // namespace

TEST(NonFiniteInput, OneBadBlockDoesNotStopTheCompressor)
{
    const std::vector<float> settle = sine(1000, 0.9, 1.5);
    const Signal             after  = {sine(1000, 0.9, 2.5), sine(1000, 0.9, 2.5)};
    const std::vector<float> tone   = sine(1000, 0.9, 512.0 / kRate);

    for (const Setting& setting : kSettings) {
        for (const BadValue& bad : kBadValues) {
            SCOPED_TRACE(testing::Message() << bad.name << " with " << setting.why);
            HostedMorvane hit, reference;
            ASSERT_TRUE(hit.loaded());
            apply(hit, setting);
            apply(reference, setting);
            hit.process({settle, settle});
            reference.process({settle, settle});

            // A run of bad samples on the first channel, a single one on the second.
            Signal block = {tone, tone};
            std::fill(block[0].begin() + 100, block[0].begin() + 164, bad.value);
            block[1][300] = bad.value;
            hit.process(block);
            reference.process({tone, tone});

            const Signal out = hit.process(after), expected = reference.process(after);
            for (int c = 0; c < 2; ++c) {
                const auto firstBad = std::find_if(out[c].begin(), out[c].end(), [](float v) { return !std::isfinite(v); });
                EXPECT_EQ(firstBad, out[c].end()) << "output " << c << " is not finite "
                                                  << (firstBad - out[c].begin()) << " frames after the bad block";
                if (!bad.recoversWithinASecond)
                    continue;
                // The compressor itself is back at once. The automatic makeup starts
                // again from 0 (its detector clears a not-a-number ratio) and climbs
                // back with its one-second attack: within e^-2 (1.3 dB) after a second.
                const double soon = setting.manualMakeup ? 0.1 : 1.0, tolerance = setting.manualMakeup ? 0.2 : 1.5;
                EXPECT_NEAR(gainDbAt(after, out, c, soon), gainDbAt(after, expected, c, soon), tolerance)
                    << "output " << c << " is not compressed as before " << soon << " s later";
                EXPECT_NEAR(gainDbAt(after, out, c, 2.4), gainDbAt(after, expected, c, 2.4), 0.2)
                    << "output " << c << " has not come back to normal after 2.4 s";
            }
        }
    }
}
