#include "main/client.h"

#include "client/params.h"
#include "gui.h"
#include "main/compressor.h"
#include "taliso/util/envelope.h"
#include "tube.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The audio thread reads parameters with one load each, never taking their locks.
float floatValue(const Client& client, MorvaneParam name)
{
    return static_cast<float>(floatParameter(client, name).valueAtomic());
}

// What the auto-gain detector divides by when the compressed sample is zero.
constexpr float kSilentMagnitude = 0.0001f;

} // namespace

MorvaneClient::MorvaneClient()
{
    for (int c = 0; c < numChannels; ++c) {
        compressors_[c]         = mallocOwned<MorvaneCompressor<float>>();
        inputLevelDetectors_[c] = mallocOwned<PeakDetector<float>>();
        autoGainDetectors_[c]   = mallocOwned<PeakDetector<float>>();
        driveStages_[c]         = mallocOwned<Tube>();
    }
}

MorvaneClient::~MorvaneClient() = default;

PluginInfo MorvaneClient::buildPluginInfo() const
{
    PluginInfo info;
    info.vendorName          = "Velnora";
    std::memcpy(info.vendorUniqueID, "Vlnr", 4);
    info.vendorSupportEmail  = "";
    info.pluginName          = "Morvane";
    info.pluginHomepage      = "https://velnora.example/morvane";
    std::memcpy(info.pluginUniqueID, "Mrvn", 4);
    info.publicVersion       = PluginVersion{2, 0, 1};
    info.hasGUI              = true;
    info.isSynth             = false;
    info.receivesMIDI        = false;
    info.category            = effectDynamics;
    info.vstBundleIdentifier = "com.velnora.vst.morvane";
    info.auBundleIdentifier  = "com.velnora.audiounit.morvane";
    info.aaxBundleIdentifier = "com.velnora.aax.morvane";
    return info;
}

Vec<LegalIO> MorvaneClient::buildLegalIO() const
{
    Vec<LegalIO> layouts;
    for (LegalIO io : {LegalIO{1, 1}, LegalIO{1, 2}, LegalIO{2, 1}, LegalIO{2, 2}})
        layouts.pushBack(io);
    return layouts;
}

Vec<Parameter*> MorvaneClient::buildParameters()
{
    Vec<Parameter*> p;
    for (const ParamRow& r : paramTable) {
        if (r.kind == ParamKind::floating)
            p.pushBack(mallocNew<LinearFloatParameter>(r.index, r.name, r.label, r.min, r.max, r.defaultValue));
        else
            p.pushBack(mallocNew<BoolParameter>(r.index, r.name, r.defaultValue != 0.0f));
    }
    assert(hasParamKinds(p));
    return p;
}

int MorvaneClient::latencySamples(double) const { return 0; }

void MorvaneClient::reset(double sampleRate, int, int numInputs, int numOutputs)
{
    const float rate = static_cast<float>(sampleRate);
    for (int c = 0; c < numChannels; ++c) {
        // Provisional settings: the next sub-block replaces them.
        compressors_[c]->setSampleRate(rate);
        compressors_[c]->setParams(100.0f, 400.0f, 0.5f, 4.0f, 0.1f);
        inputLevelDetectors_[c]->setSampleRate(rate);
        autoGainDetectors_[c]->setSampleRate(rate);
        autoGainDetectors_[c]->setEnvelope(1000.0f, 1000.0f);
        driveStages_[c]->setSampleRate(rate);
    }
    compressors_[0]->linkStereo(compressors_[1].get());

    // A channel the new layout no longer processes would hold its detector
    // where the last block left it, and its linked partner would go on
    // averaging with that frozen level. Its detector starts again from
    // silence, as in a fresh instance of this layout.
    for (int c = std::max(0, std::min(numInputs, numOutputs)); c < numChannels; ++c)
        compressors_[c]->detector->reset();
}

void MorvaneClient::processAudio(const float* const* inputs, float** outputs, int frames, const TimeInfo& timeInfo)
{
    if (frames > kMaxFrames) {
        // More than a sub-block (only a caller outside the base does this): one
        // sub-block at a time, each with its own settings.
        const float* in[numChannels]  = {};
        float*       out[numChannels] = {};
        for (int offset = 0; offset < frames; offset += kMaxFrames) {
            for (int c = 0; c < std::min(numInputs(), numChannels); ++c)
                in[c] = inputs[c] + offset;
            for (int c = 0; c < std::min(numOutputs(), numChannels); ++c)
                out[c] = outputs[c] + offset;
            processAudio(in, out, std::min(kMaxFrames, frames - offset), timeInfo);
        }
        return;
    }

    // 1. This sub-block's settings.
    const float threshold      = floatValue(*this, paramThreshold);
    const float attack         = floatValue(*this, paramAttack);
    const float release        = floatValue(*this, paramRelease);
    const float ratio          = floatValue(*this, paramRatio);
    const float knee           = floatValue(*this, paramKnee);
    const float gainDb         = floatValue(*this, paramGain);
    const float makeup         = static_cast<float>(std::pow(10.0L, static_cast<long double>(gainDb / 20.0f)));
    const float detectorCutoff = floatValue(*this, paramDetectorHighpass);
    const bool  feedForward    = boolParameter(*this, paramDetectorInput).valueAtomic();
    const double wetDry        = floatParameter(*this, paramWetDry).valueAtomic();
    const bool  manualMakeup   = boolParameter(*this, paramManualMakeup).valueAtomic();
    const bool  processing     = boolParameter(*this, paramOnOff).valueAtomic();

    // 2. Both channels follow the settings, whether they run or not.
    for (int c = 0; c < numChannels; ++c) {
        compressors_[c]->setParams(attack, release, threshold, ratio, knee);
        compressors_[c]->setDetectorHighpass(detectorCutoff);
        compressors_[c]->setDetectorMode(feedForward);
        inputLevelDetectors_[c]->setEnvelope(attack, release);
        // Drive alone is read again for each channel, on purpose: the host may
        // change it between the two channels' setup, and each channel's drive
        // stage takes the value at its own setup. Don't hoist it out of the loop.
        driveStages_[c]->setGainFactor(floatValue(*this, paramDrive));
    }

    // 3. Channels with both an input and an output.
    const int n = std::min({numInputs(), numOutputs(), numChannels});

    if (!processing) {
        bypass(inputs, outputs, frames, n);
    } else {
        const float mix = static_cast<float>(wetDry) / 100.0f;
        const Blend blend{manualMakeup, makeup, mix, 1.0f - mix};
        if (n == 2)
            feedForward ? runFeedForward<2>(inputs, outputs, frames, blend) : runFeedback<2>(inputs, outputs, frames, blend);
        else if (n == 1)
            feedForward ? runFeedForward<1>(inputs, outputs, frames, blend) : runFeedback<1>(inputs, outputs, frames, blend);
    }

    // 6. Outputs without an input are silent.
    for (int c = n; c < numOutputs(); ++c)
        std::fill(outputs[c], outputs[c] + frames, 0.0f);

    // 7. The meter, if the editor can be had right now.
    handOverMeterLevel();
}

void MorvaneClient::bypass(const float* const* inputs, float** outputs, int frames, int n)
{
    // 4. Bypass: the input unchanged; the level detectors hear silence.
    for (int c = 0; c < n; ++c) {
        EnvelopeDetector<float>::Run inputLevel = inputLevelDetectors_[c]->run();
        EnvelopeDetector<float>::Run autoGain   = autoGainDetectors_[c]->run();
        const float*                 in         = inputs[c];
        float*                       out        = outputs[c];
        for (int i = 0; i < frames; ++i) {
            inputLevel.feed(PeakDetector<float>::rectify(0.0f));
            autoGain.feed(PeakDetector<float>::rectify(0.0f));
            out[i] = in[i];
        }
        inputLevelDetectors_[c]->keep(inputLevel);
        autoGainDetectors_[c]->keep(autoGain);
    }
}

/// f(0), ..., f(N - 1), written out, so that each channel's locals stay in
/// registers instead of in an array indexed at run time.
template <int N, class F>
[[gnu::always_inline]] inline void forEachChannel(F&& f)
{
    [&]<int... c>(std::integer_sequence<int, c...>) { (f(c), ...); }(std::make_integer_sequence<int, N>{});
}

// 5. The chain. Per channel and sample it is
//
//     inputLevel.detect(x);  t = drive.getNextSample(x);  y = compressor.getNextSample(t);
//     autoGain.detect(|x| / |y|);  out = x * dry + wet(y) * mix
//
// run here in a few loops over the sub-block with every object's state in
// locals (ChannelRuns), each loop carrying several independent chains of
// steps so that the processor overlaps them. Only the compressors meet: in
// the per-channel order, channel 0 hears channel 1's envelope as the previous
// sub-block left it, and channel 1 hears channel 0's as this sub-block leaves
// it.

/// The input-level and auto-gain detectors and the drive stages of channels
/// 0 .. N-1 in locals for one sub-block, with the steps around the compressor
/// that every layout shares. keep writes their state back.
template <int N>
struct MorvaneClient::ChannelRuns
{
    ChannelRuns(MorvaneClient& client, const float* const* in, float** out, const Blend& blend)
        : client(client), in(in), out(out), blend(blend)
    {
        for (int c = 0; c < N; ++c) {
            level[c]    = client.inputLevelDetectors_[c]->run();
            autoGain[c] = client.autoGainDetectors_[c]->run();
            drive[c]    = client.driveStages_[c]->run();
        }
    }
    void keep()
    {
        for (int c = 0; c < N; ++c) {
            client.inputLevelDetectors_[c]->keep(level[c]);
            client.autoGainDetectors_[c]->keep(autoGain[c]);
            client.driveStages_[c]->keep(drive[c]);
        }
    }

    /// The input-level detector hears frame i.
    [[gnu::always_inline]] void hearInput(int c, int i) { level[c].feed(PeakDetector<float>::rectify(in[c][i])); }
    /// The drive stage shapes frame i.
    [[gnu::always_inline]] float shaped(int c, int i) { return drive[c].step(in[c][i]); }
    /// Frame i leaves the compressor as y: the auto-gain detector hears
    /// |x| / |y|, and the output is the dry input plus the wet signal.
    [[gnu::always_inline]] void back(int c, int i, float y)
    {
        const float x = in[c][i];
        const float d = y == 0.0f ? kSilentMagnitude : std::fabs(y);
        autoGain[c].feed(PeakDetector<float>::rectify(std::fabs(x) / d));
        const float wet = blend.manualMakeup ? y * blend.makeup : autoGain[c].envelope * y;
        out[c][i] = x * blend.dry + wet * blend.mix;
    }

    MorvaneClient&               client;
    const float* const*          in;
    float**                      out;
    const Blend&                 blend;
    EnvelopeDetector<float>::Run level[N], autoGain[N];
    Tube::Run                    drive[N];
};

/// Feed-forward: the input levels and drive stages; then the detector paths
/// (in stereo both in the lanes of one vector); then each channel's gains over
/// the sub-block; then makeup and mix.
template <int N>
void MorvaneClient::runFeedForward(const float* const* in, float** out, int frames, const Blend& blend)
{
    ChannelRuns<N> runs(*this, in, out, blend);
    const PeakDetector<float>* partnerOf0   = compressors_[0]->linkedDetector;
    const float                partnerLevel = partnerOf0 ? partnerOf0->envelope : 0.0f;
    for (int i = 0; i < frames; ++i)
        forEachChannel<N>([&](int c) {
            runs.hearInput(c, i);
            driven_[c][i] = runs.shaped(c, i);
        });
    MorvaneCompressor<float>* compressors[N];
    for (int c = 0; c < N; ++c)
        compressors[c] = compressors_[c].get();
    if (N == 2 && MorvaneCompressor<float>::canShareDetectorRun(compressors, N)) {
        // Both detector paths side by side in the lanes of one vector: their
        // states stay in registers, and each step serves both channels.
        auto both = MorvaneCompressor<float>::detectorRun<lanes::F4>(compressors, N);
        for (int i = 0; i < frames; ++i) {
            const lanes::F4 e = both.hear(lanes::F4{driven_[0][i], driven_[N - 1][i], 0, 0});
            envelopes_[0][i]     = e[0];
            envelopes_[N - 1][i] = e[1];
        }
        MorvaneCompressor<float>::keep(compressors, N, both);
    } else {
        MorvaneCompressor<float>::DetectorRun path[N];
        for (int c = 0; c < N; ++c)
            path[c] = compressors_[c]->detectorRun();
        for (int i = 0; i < frames; ++i)
            forEachChannel<N>([&](int c) { envelopes_[c][i] = path[c].hear(driven_[c][i]); });
        for (int c = 0; c < N; ++c)
            compressors_[c]->keep(path[c]);
    }
    for (int c = 0; c < N; ++c) {
        const PeakDetector<float>* partner = compressors_[c]->linkedDetector;
        const float partnerEnvelope = c == 0 ? partnerLevel : (partner ? partner->envelope : 0.0f);
        compressors_[c]->calcCompressorGains(envelopes_[c], partnerEnvelope, gains_[c], frames);
    }
    for (int i = 0; i < frames; ++i)
        forEachChannel<N>([&](int c) { runs.back(c, i, gains_[c][i] * driven_[c][i]); });
    runs.keep();
}

/// Feedback: channel 0's drive stage and compressor over the whole sub-block
/// (channel 1's compressor must hear the envelope channel 0's ends with); then
/// channel 1's compressor, with the input levels, makeup and mix of both
/// channels. In mono the first loop does it all. Channel 1's drive stage runs
/// in the first loop while the compressors mostly idle below their unity
/// bound, so that both drive stages' chains overlap there, and in the second
/// while they mostly work: their chains are then the long ones, and each loop
/// carries one drive stage beside its compressor. Either way the output is
/// the same.
template <int N>
void MorvaneClient::runFeedback(const float* const* in, float** out, int frames, const Blend& blend)
{
    ChannelRuns<N> runs(*this, in, out, blend);
    const bool driveAlong = N == 2 && compressorsBusy_;
    MorvaneCompressor<float>::FeedbackRun first(*compressors_[0]);
    for (int i = 0; i < frames; ++i) {
        const float y0 = first.step(runs.shaped(0, i));
        if constexpr (N == 2) {
            if (!driveAlong)
                driven_[1][i] = runs.shaped(1, i);
            compressed_[i] = y0;
        } else {
            runs.hearInput(0, i);
            runs.back(0, i, y0);
        }
    }
    first.keep();
    if constexpr (N == 2) {
        MorvaneCompressor<float>::FeedbackRun second(*compressors_[1]);
        for (int i = 0; i < frames; ++i) {
            const float y1 = second.step(driveAlong ? runs.shaped(1, i) : driven_[1][i]);
            runs.hearInput(0, i);
            runs.hearInput(1, i);
            runs.back(0, i, compressed_[i]);
            runs.back(1, i, y1);
        }
        second.keep();
        compressorsBusy_ = first.worked() + second.worked() > frames;
    }
    runs.keep();
}

void MorvaneClient::handOverMeterLevel()
{
    IGraphics* editor = graphicsAcquire();
    if (!editor)
        return;
    float sum = 0.0f;
    for (const Owned<PeakDetector<float>>& detector : inputLevelDetectors_)
        sum = sum + detector->getEnvelope();
    const float level = sum / static_cast<float>(numChannels);
    sendMeterLevel(*editor, level);
    graphicsRelease();
}

void MorvaneClient::sendMeterLevel(IGraphics& editor, float level)
{
    static_cast<MorvaneGUI&>(editor).updateMeter(level);
}

IGraphics* MorvaneClient::createGraphics() { return mallocNew<MorvaneGUI>(this); }
