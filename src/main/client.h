// MorvaneClient: the plug-in's client. It describes the plug-in, accepts the
// layouts 1-1, 1-2, 2-1 and 2-2, publishes the twelve parameters, reports no
// latency and processes at most 512 frames per call.
//
// Audio: for now processAudio copies each input to its output and zeroes the
// outputs that have no input; the compressor chain replaces it.
#pragma once

#include "framework/client/client.h"

/// Parameter indices, shared by the processing and the editor.
enum MorvaneParam : int
{
    paramThreshold        = 0,
    paramAttack           = 1,
    paramRelease          = 2,
    paramRatio            = 3,
    paramKnee             = 4,
    paramGain             = 5,
    paramDetectorHighpass = 6,
    paramDetectorInput    = 7, ///< true: feed-forward detection
    paramDrive            = 8,
    paramWetDry           = 9,
    paramAutoGain         = 10, ///< true: manual makeup gain from Gain
    paramOnOff            = 11, ///< true: processing, false: bypass
    numMorvaneParams      = 12,
};

class MorvaneClient : public Client
{
public:
    MorvaneClient();
    ~MorvaneClient() override;

    PluginInfo      buildPluginInfo() const override;
    Vec<LegalIO>    buildLegalIO() const override;
    Vec<Parameter*> buildParameters() override;
    int             maxFramesInProcess() const override { return 512; }
    int             latencySamples(double sampleRate) const override;

    void reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) override;
    void processAudio(const float* const* inputs, float** outputs, int frames, const TimeInfo& timeInfo) override;
};
