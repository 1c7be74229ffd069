// Block processing as a host sees it: the built Morvane.so driven through its
// entry point, dispatcher and process callbacks.
#include "pluginhost.h"

#include <cstdint>
#include <limits>

namespace {

/// Programme-like material: two tones and some noise whose level swings between
/// about -30 and 0 dBFS every quarter second, different on each channel.
std::vector<float> programme(double seconds, unsigned seed)
{
    const std::size_t  frames = framesOf(seconds);
    std::vector<float> s(frames);
    std::uint32_t      state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        const double t     = static_cast<double>(i) / kRate;
        const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
        const double level = (static_cast<long>(t * 4.0 + seed) % 2) ? 0.9 : 0.03;
        s[i] = static_cast<float>(level * (0.6 * std::sin(2 * M_PI * (220.0 + 110 * seed) * t) +
                                           0.3 * std::sin(2 * M_PI * 1870.0 * t) + 0.2 * noise));
    }
    return s;
}

Signal stereoProgramme(double seconds) { return {programme(seconds, 0), programme(seconds, 1)}; }

/// The plug-in's own settings that make the wet path differ from the input.
void busySettings(const HostedMorvane& p)
{
    p.set(paramThreshold, -30.0);
    p.set(paramRatio, 8.0);
    p.set(paramDrive, 6.0);
    p.set(paramDetectorHighpass, 80.0);
}

struct LayoutCase
{
    int         inputs, outputs;
    const char* why;
};

constexpr LayoutCase kLayouts[] = {
    {2, 2, "stereo"},
    {1, 1, "mono"},
    {1, 2, "mono in, stereo out: the second output has no input"},
    {2, 1, "stereo in, mono out: only the first input is used"},
};

} // namespace

TEST(BlockBypass, CopiesEveryProcessedChannelBitForBitAndSilencesTheRest)
{
    // Odd values that any arithmetic would change: a denormal, -0, beyond full scale.
    const std::vector<float> odd = {1e-40f, -0.0f, 3.5f, -2.0f, 0.1f, std::numeric_limits<float>::min()};
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.why);
        HostedMorvane p({.inputs = layout.inputs, .outputs = layout.outputs});
        ASSERT_TRUE(p.loaded());
        busySettings(p);
        Signal in = stereoProgramme(0.5);
        in.resize(layout.inputs);
        for (auto& channel : in)
            std::copy(odd.begin(), odd.end(), channel.begin() + 700);
        // Compress for a while, then switch off: bypass copies from the next block on.
        p.process(in, 512);
        p.set(paramOnOff, 0.0);
        const Signal out = p.process(in, 1000);

        const int processed = std::min(layout.inputs, layout.outputs);
        for (int c = 0; c < processed; ++c)
            EXPECT_EQ(firstBitDifference(out[c], in[c]), -1) << "bypassed output " << c << " is not the input";
        for (int c = processed; c < static_cast<int>(out.size()); ++c)
            EXPECT_EQ(peak(out[c], 0, out[c].size()), 0.0) << "output " << c << " has no input but is not silent";
    }
}

TEST(BlockMix, WetDryZeroGivesTheInputWhateverTheWetPathDoes)
{
    struct Case
    {
        bool        feedForward, manualMakeup;
        double      gainDb;
        const char* why;
    } const cases[] = {
        {false, false, 0.0, "feedback detection, automatic makeup"},
        {true, true, 24.0, "feed-forward detection, 24 dB of manual makeup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        HostedMorvane p;
        ASSERT_TRUE(p.loaded());
        busySettings(p);
        p.set(paramDetectorInput, c.feedForward);
        p.set(paramManualMakeup, c.manualMakeup);
        p.set(paramGain, c.gainDb);
        p.set(paramWetDry, 0.0);
        const Signal in  = stereoProgramme(1.0);
        const Signal out = p.process(in, 700);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(firstBitDifference(out[ch], in[ch]), -1) << "dry-only output " << ch << " is not the input";
    }
}

TEST(BlockMakeup, ManualMakeupMultipliesByExactlyTheGainFactor)
{
    // Far below the threshold the compressor's gain is exactly 1 and Drive 0 passes
    // the input, so the output is the input times the makeup factor, bit for bit.
    struct Case
    {
        double gainDb;
        float  factor;
    } const cases[] = {{0.0, 1.0f}, {24.0, 15.848933219909668f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Gain " << c.gainDb << " dB");
        HostedMorvane p;
        ASSERT_TRUE(p.loaded());
        p.set(paramManualMakeup, 1.0);
        p.set(paramGain, c.gainDb);
        const Signal in  = {sine(440, 0.01, 0.5), sine(1000, 0.005, 0.5)};
        const Signal out = p.process(in);
        for (int ch = 0; ch < 2; ++ch) {
            std::vector<float> expected(in[ch].size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                expected[i] = in[ch][i] * c.factor;
            EXPECT_EQ(firstBitDifference(out[ch], expected), -1)
                << "output " << ch << " is not the input times " << c.factor;
        }
    }
}

TEST(BlockMakeup, AutomaticMakeupStartsNearSilenceAndGrowsOverAboutASecond)
{
    // Below the threshold the compressor leaves the signal alone, so the automatic
    // makeup factor heads for 1 with its one-second attack.
    HostedMorvane p;
    ASSERT_TRUE(p.loaded());
    const Signal in  = {sine(1000, 0.1, 2.0), sine(1000, 0.1, 2.0)};
    const Signal out = p.process(in);

    auto gainAround = [&](double seconds) {
        const std::size_t from = framesOf(seconds), to = from + framesOf(0.01);
        return rms(out[0], from, to) / rms(in[0], from, to);
    };
    EXPECT_LT(gainAround(0.0), 0.03) << "the wet path should start near silence";
    double previous = 0.0;
    for (double t = 0.1; t < 2.0; t += 0.1) {
        const double g = gainAround(t);
        EXPECT_GT(g, previous) << "the makeup should keep growing at " << t << " s";
        previous = g;
    }
    // One second of attack closes all but e^-2 of the distance.
    EXPECT_NEAR(gainAround(0.995), 1.0 - std::exp(-2.0), 0.03) << "after one second";
    EXPECT_GT(gainAround(1.98), 0.97) << "after two seconds the makeup should be nearly 1";
}

TEST(BlockSilence, SilenceInGivesSilenceOutInEverySetting)
{
    struct Case
    {
        int         param;
        double      value;
        const char* why;
    } const cases[] = {
        {paramOnOff, 1.0, "defaults"},
        {paramDetectorInput, 1.0, "feed-forward detection"},
        {paramDrive, 10.0, "full drive"},
        {paramDetectorHighpass, 150.0, "detector high-pass at 150 Hz"},
        {paramManualMakeup, 1.0, "manual makeup"},
        {paramGain, 24.0, "24 dB of makeup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        HostedMorvane p;
        ASSERT_TRUE(p.loaded());
        p.set(c.param, c.value);
        // Silence from the start, and silence after a loud passage.
        const std::vector<float> quiet(framesOf(1.0), 0.0f);
        const Signal out = p.process({concat(quiet, sine(300, 0.9, 0.5)), concat(quiet, sine(500, 0.9, 0.5))});
        const Signal after = p.process({quiet, quiet});
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(peak(out[ch], 0, quiet.size()), 0.0) << "silence became sound on output " << ch;
            EXPECT_EQ(peak(after[ch], 0, quiet.size()), 0.0) << "silence after a loud passage is not silent";
        }
    }
}

TEST(BlockLayout, EveryLayoutIsAcceptedAndOneInputTwoOutputsLeavesTheSecondSilent)
{
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.why);
        HostedMorvane p({.inputs = layout.inputs, .outputs = layout.outputs});
        ASSERT_TRUE(p.loaded());
        EXPECT_EQ(p.arrange(layout.inputs, layout.outputs), 1) << "the layout should be accepted as it is";
        busySettings(p);
        Signal in = stereoProgramme(1.0);
        in.resize(layout.inputs);
        const Signal out = p.process(in, 333);
        for (int c = std::min(layout.inputs, layout.outputs); c < static_cast<int>(out.size()); ++c)
            EXPECT_EQ(peak(out[c], 0, out[c].size()), 0.0) << "output " << c << " has no input but is not silent";
        EXPECT_GT(peak(out[0], 0, out[0].size()), 0.0) << "the first output is silent";
    }
}

TEST(BlockLayout, LayoutsWithOneProcessedChannelAgreeOnTheFirstOutput)
{
    // With one processed channel the partner channel never runs: 1-1, 1-2 and 2-1
    // give the same first output; running the second channel changes it (the
    // compressors are linked).
    const Signal in = stereoProgramme(1.5);
    auto firstOutput = [&](int inputs, int outputs) {
        HostedMorvane p({.inputs = inputs, .outputs = outputs});
        busySettings(p);
        Signal used = in;
        used.resize(inputs);
        return p.process(used, 512)[0];
    };
    const std::vector<float> mono = firstOutput(1, 1);
    EXPECT_EQ(firstBitDifference(firstOutput(1, 2), mono), -1) << "1 in 2 out differs from mono";
    EXPECT_EQ(firstBitDifference(firstOutput(2, 1), mono), -1) << "2 in 1 out differs from mono";
    EXPECT_NE(firstBitDifference(firstOutput(2, 2), mono), -1) << "the linked second channel changed nothing";
}

TEST(BlockSplitting, AHostBlockOf1000FramesRunsAs512Then488)
{
    // The linked compressors make the output depend on where sub-blocks end: the
    // first channel sees the second's envelope as it was at the end of the
    // previous sub-block.
    const Signal in = stereoProgramme(1.0);
    auto render = [&](std::initializer_list<int> pattern) {
        HostedMorvane p;
        busySettings(p);
        p.set(paramDetectorHighpass, 0.0);
        Signal      out(2);
        std::size_t offset = 0;
        while (offset < in[0].size()) {
            for (int block : pattern) {
                const std::size_t n = std::min<std::size_t>(block, in[0].size() - offset);
                if (n == 0)
                    break;
                Signal part = {{in[0].begin() + offset, in[0].begin() + offset + n},
                               {in[1].begin() + offset, in[1].begin() + offset + n}};
                Signal result = p.process(part, static_cast<int>(n));
                for (int c = 0; c < 2; ++c)
                    out[c].insert(out[c].end(), result[c].begin(), result[c].end());
                offset += n;
            }
        }
        return out;
    };
    const Signal whole  = render({1000});
    const Signal split  = render({512, 488});
    const Signal halves = render({500, 500});
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(firstBitDifference(whole[c], split[c]), -1)
            << "a 1000-frame block should give what 512 + 488 frames give (output " << c << ")";
    }
    EXPECT_NE(firstBitDifference(whole[0], halves[0]), -1)
        << "blocks of 500 gave the same output, so the split point is not visible to this test";
}

TEST(BlockPrecision, DoublePrecisionProcessingEqualsTheFloatPath)
{
    struct Case
    {
        bool        feedForward, manualMakeup, processing;
        const char* why;
    } const cases[] = {
        {false, false, true, "defaults"},
        {true, true, true, "feed-forward, manual makeup"},
        {true, false, false, "bypass"},
    };
    const Signal in = stereoProgramme(1.0);
    std::vector<std::vector<double>> inDouble(2);
    for (int c = 0; c < 2; ++c)
        inDouble[c].assign(in[c].begin(), in[c].end());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        HostedMorvane single, wide;
        for (const HostedMorvane* p : {&single, &wide}) {
            busySettings(*p);
            p->set(paramDetectorInput, c.feedForward);
            p->set(paramManualMakeup, c.manualMakeup);
            p->set(paramGain, 6.0);
            p->set(paramOnOff, c.processing);
        }
        const Signal out     = single.process(in, 1000);
        const auto   outWide = wide.processDouble(inDouble, 1000);
        for (int ch = 0; ch < 2; ++ch) {
            std::vector<float> narrowed(outWide[ch].begin(), outWide[ch].end());
            EXPECT_EQ(firstBitDifference(narrowed, out[ch]), -1) << "output " << ch << " differs from the float path";
            bool exact = true;
            for (std::size_t i = 0; i < narrowed.size(); ++i)
                exact = exact && static_cast<double>(narrowed[i]) == outWide[ch][i];
            EXPECT_TRUE(exact) << "double output " << ch << " is not a float value widened";
        }
    }
}

TEST(BlockReset, AResetAtTheSameSampleRateClearsNoState)
{
    // Two instances hear the same thing; one is reset halfway at its own rate (the
    // host switches processing off and on and sets the rate and block size again).
    // The high-pass filters, the detectors and the automatic makeup carry on, so
    // the outputs stay identical. A reset at another rate does clear the filters.
    const Signal first = stereoProgramme(1.0), second = stereoProgramme(1.0);
    auto run = [&](auto resetBetween) {
        HostedMorvane p;
        p.set(paramDetectorHighpass, 150.0);
        p.set(paramThreshold, -30.0);
        p.set(paramDetectorInput, 1.0);
        p.process(first);
        resetBetween(p);
        return p.process(second);
    };
    const Signal untouched = run([](HostedMorvane&) {});
    const Signal sameRate  = run([](HostedMorvane& p) {
        p.dispatch(effMainsChanged, 0, 0);
        p.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        p.dispatch(effSetBlockSize, 0, 512);
        p.arrange(2, 2);
        p.dispatch(effMainsChanged, 0, 1);
    });
    const Signal otherRate = run([](HostedMorvane& p) {
        p.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        p.process({std::vector<float>(1, 0.0f), std::vector<float>(1, 0.0f)});
        p.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    });
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(firstBitDifference(sameRate[c], untouched[c]), -1)
            << "a reset at the same rate changed output " << c;
    EXPECT_NE(firstBitDifference(otherRate[0], untouched[0]), -1)
        << "a reset at another rate changed nothing, so this test cannot see a reset";
}
