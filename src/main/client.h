// MorvaneClient: the plug-in's client. It describes the plug-in, accepts the
// layouts 1-1, 1-2, 2-1 and 2-2, publishes the twelve parameters, reports no
// latency and processes at most 512 frames per call.
//
// Audio: every channel runs
//
//     input-level detector <- x
//     x -> drive stage -> compressor -> y
//     auto-gain detector  <- |x| / |y|          (its envelope: the automatic makeup)
//     out = x * dry + (makeup * y) * mix
//
// with two channels' objects always present, whatever the layout. The two
// compressors are linked, so each hears the mean of both detectors. "on/off"
// false copies the input and lets the level detectors hear silence. Once per
// sub-block the mean input level goes to the editor's meter, when the editor
// can be taken without waiting.
//
// A sub-block runs as a few passes over whole buffers (see runFeedForward and
// runFeedback), with every object's state in locals; the output is what the
// per-sample chain gives, bit for bit. An output buffer may be its own
// channel's input buffer, but must not overlap another channel's.
#pragma once

#include "framework/client/client.h"
#include "main/paramindex.h"

template <typename T> class MorvaneCompressor;
template <typename T> class PeakDetector;
class Tube;

class MorvaneClient : public Client
{
public:
    /// Makes both channels' objects; the first reset configures them.
    MorvaneClient();
    ~MorvaneClient() override;

    PluginInfo      buildPluginInfo() const override;
    Vec<LegalIO>    buildLegalIO() const override;
    Vec<Parameter*> buildParameters() override;
    int             maxFramesInProcess() const override { return kMaxFrames; }
    int             latencySamples(double sampleRate) const override;

    /// Sets every object's sample rate and links the compressors. Envelopes,
    /// and filter states at an unchanged rate, survive; only a channel the
    /// layout leaves unprocessed has its compressor's detector cleared.
    void reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) override;
    /// One sub-block: parameters read without locks at its start, once each
    /// except Drive, which each channel's setup reads for itself.
    void processAudio(const float* const* inputs, float** outputs, int frames, const TimeInfo& timeInfo) override;

    /// The editor, a MorvaneGUI made on the C heap.
    IGraphics* createGraphics() override;

protected:
    /// Audio thread, once per sub-block while the editor is held: hands it the
    /// mean input level (linear amplitude). The editor's meter update goes here.
    virtual void sendMeterLevel(IGraphics& editor, float level);

private:
    static constexpr int numChannels = 2;
    static constexpr int kMaxFrames  = 512;

    /// The wet path's makeup and the mix, fixed for a sub-block.
    struct Blend
    {
        bool  manualMakeup;
        float makeup, mix, dry;
    };

    void bypass(const float* const* inputs, float** outputs, int frames, int n);
    template <int N>
    struct ChannelRuns;
    /// The chain on channels 0 .. N-1, the detectors hearing the input.
    template <int N>
    void runFeedForward(const float* const* inputs, float** outputs, int frames, const Blend& blend);
    /// The chain on channels 0 .. N-1, the detectors hearing the output.
    template <int N>
    void runFeedback(const float* const* inputs, float** outputs, int frames, const Blend& blend);
    void handOverMeterLevel();

    // One entry per channel, made in the constructor, never replaced.
    Owned<MorvaneCompressor<float>> compressors_[numChannels];
    Owned<PeakDetector<float>>      inputLevelDetectors_[numChannels];
    Owned<PeakDetector<float>>      autoGainDetectors_[numChannels];
    Owned<Tube>                     driveStages_[numChannels];

    // Scratch of one sub-block: the drive stages' output (feedback: channel
    // 1's only), the detectors' envelopes and the gains (feed-forward), and
    // channel 0's compressed signal (feedback, stereo).
    alignas(64) float driven_[numChannels][kMaxFrames];
    alignas(64) float envelopes_[numChannels][kMaxFrames];
    alignas(64) float gains_[numChannels][kMaxFrames];
    alignas(64) float compressed_[kMaxFrames];

    /// Feedback, stereo: the compressors worked (were at or above their unity
    /// bound) on most steps of the last sub-block. It only picks where channel
    /// 1's drive stage runs (see runFeedback); the output is the same.
    bool compressorsBusy_ = false;
};
