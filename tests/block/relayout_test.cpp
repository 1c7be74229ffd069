// Through the built plug-in: a host that switches a stereo instance to a layout
// with one processed channel (suspend, new speaker arrangement, resume) gets
// what a fresh instance of that layout gives once the loud past has been
// released. The channel that no longer runs must not leave its last detector
// level behind for the stereo link.
#include "pluginhost.h"

namespace {

/// Compressing from -24 dB, feed-forward, manual makeup at 0 dB.
void compressFromMinus24(const HostedMorvane& plugin)
{
    plugin.set(paramThreshold, -24);
    plugin.set(paramDetectorInput, 1);
    plugin.set(paramManualMakeup, 1);
    plugin.set(paramGain, 0);
}

} // namespace

TEST(Relayout, OneProcessedChannelAfterStereoMatchesAFreshInstanceOfThatLayout)
{
    struct Case { int inputs, outputs; };
    for (const Case layout : {Case{1, 1}, Case{2, 1}, Case{1, 2}}) {
        SCOPED_TRACE(testing::Message() << "2 -> 2, then " << layout.inputs << " -> " << layout.outputs);

        HostedMorvane replayed({.inputs = 2, .outputs = 2});
        compressFromMinus24(replayed);
        const std::vector<float> loud = sine(1000, dbToAmplitude(-3), 1.0);
        replayed.process({loud, loud});

        replayed.dispatch(effMainsChanged, 0, 0);
        ASSERT_EQ(replayed.arrange(layout.inputs, layout.outputs), 1);
        replayed.dispatch(effMainsChanged, 0, 1);

        HostedMorvane fresh({.inputs = layout.inputs, .outputs = layout.outputs});
        compressFromMinus24(fresh);

        // -30 dBFS, under the threshold: a fresh instance passes it unchanged.
        const std::vector<float> quiet = sine(1000, dbToAmplitude(-30), 4.0);
        const Signal             in(layout.inputs, quiet);
        const Signal             a = replayed.process(in);
        const Signal             b = fresh.process(in);

        // After the release time (1 s) the loud past is gone.
        const std::size_t from = framesOf(2.0), to = framesOf(4.0);
        const double      db   = amplitudeToDb(rms(a[0], from, to) / rms(b[0], from, to));
        EXPECT_LT(std::fabs(db), 0.1) << "after the relayout the channel is " << db << " dB off a fresh instance";
        EXPECT_LT(std::fabs(amplitudeToDb(rms(b[0], from, to) / rms(quiet, from, to))), 0.1)
            << "a fresh instance should pass a tone under the threshold";
    }
}

TEST(Relayout, BackToStereoStartsTheSecondChannelFromSilenceToo)
{
    // Stereo, then mono, then stereo again: the second channel's detector
    // begins where a fresh stereo instance's would, so both channels of a
    // steady tone come out alike once the first channel's past is released.
    HostedMorvane plugin({.inputs = 2, .outputs = 2});
    compressFromMinus24(plugin);
    const std::vector<float> loud = sine(1000, dbToAmplitude(-3), 1.0);
    plugin.process({loud, loud});
    for (const int channels : {1, 2}) {
        plugin.dispatch(effMainsChanged, 0, 0);
        plugin.arrange(channels, channels);
        plugin.dispatch(effMainsChanged, 0, 1);
    }
    const std::vector<float> quiet = sine(1000, dbToAmplitude(-30), 4.0);
    const Signal             out   = plugin.process({quiet, quiet});
    const std::size_t        from = framesOf(2.0), to = framesOf(4.0);
    EXPECT_LT(std::fabs(amplitudeToDb(rms(out[1], from, to) / rms(quiet, from, to))), 0.1);
    EXPECT_LT(std::fabs(amplitudeToDb(rms(out[0], from, to) / rms(quiet, from, to))), 0.1);
}
