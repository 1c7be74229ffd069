#include "main/client.h"

#include "client/params.h"
#include "gui.h"
#include "main/compressor.h"
#include "taliso/util/envelope.h"
#include "tube.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The audio thread reads parameters with one load each, never taking their locks.
float floatValue(const Client& client, int index)
{
    return static_cast<float>(static_cast<const FloatParameter*>(client.params()[index])->valueAtomic());
}

double doubleValue(const Client& client, int index)
{
    return static_cast<const FloatParameter*>(client.params()[index])->valueAtomic();
}

bool boolValue(const Client& client, int index)
{
    return static_cast<const BoolParameter*>(client.params()[index])->valueAtomic();
}

// What the auto-gain detector divides by when the compressed sample is zero.
constexpr float kSilentMagnitude = 0.0001f;

} // namespace

MorvaneClient::MorvaneClient()
{
    for (int c = 0; c < numChannels; ++c) {
        compressors_.pushBack(mallocNew<MorvaneCompressor<float>>());
        inputLevelDetectors_.pushBack(mallocNew<PeakDetector<float>>());
        autoGainDetectors_.pushBack(mallocNew<PeakDetector<float>>());
        driveStages_.pushBack(mallocNew<Tube>());
    }
}

MorvaneClient::~MorvaneClient()
{
    for (MorvaneCompressor<float>* compressor : compressors_)
        destroyFree(compressor);
    for (PeakDetector<float>* detector : inputLevelDetectors_)
        destroyFree(detector);
    for (PeakDetector<float>* detector : autoGainDetectors_)
        destroyFree(detector);
    for (Tube* stage : driveStages_)
        destroyFree(stage);
}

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
    p.pushBack(mallocNew<LinearFloatParameter>(paramThreshold, "Threshold", "dB", -48.0f, 0.0f, -6.0f));
    p.pushBack(mallocNew<LinearFloatParameter>(paramAttack, "Attack", "ms", 0.001f, 300.0f, 20.0f));
    p.pushBack(mallocNew<LinearFloatParameter>(paramRelease, "Release", "ms", 20.0f, 5000.0f, 1000.0f));
    p.pushBack(mallocNew<LinearFloatParameter>(paramRatio, "Ratio", "", 1.0f, 20.0f, 4.0f));
    p.pushBack(mallocNew<LinearFloatParameter>(paramKnee, "Knee", "dB", 0.0f, 6.0f, 3.0f));
    p.pushBack(mallocNew<LinearFloatParameter>(paramGain, "Gain", "dB", 0.0f, 24.0f, 0.0f));
    p.pushBack(mallocNew<LinearFloatParameter>(paramDetectorHighpass, "Detector Highpass", "Hz", 0.0f, 150.0f, 0.0f));
    p.pushBack(mallocNew<BoolParameter>(paramDetectorInput, "Detector Input", false));
    p.pushBack(mallocNew<LinearFloatParameter>(paramDrive, "Drive", "", 0.0f, 10.0f, 0.0f));
    p.pushBack(mallocNew<LinearFloatParameter>(paramWetDry, "Wet/Dry", "%", 0.0f, 100.0f, 100.0f));
    p.pushBack(mallocNew<BoolParameter>(paramAutoGain, "Auto-Gain", false));
    p.pushBack(mallocNew<BoolParameter>(paramOnOff, "on/off", true));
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
    compressors_[0]->linkStereo(compressors_[1]);

    // A channel the new layout no longer processes would hold its detector
    // where the last block left it, and its linked partner would go on
    // averaging with that frozen level. Its detector starts again from
    // silence, as in a fresh instance of this layout.
    for (int c = std::max(0, std::min(numInputs, numOutputs)); c < numChannels; ++c)
        compressors_[c]->detector->reset();
}

void MorvaneClient::processAudio(const float* const* inputs, float** outputs, int frames, const TimeInfo&)
{
    // 1. This sub-block's settings.
    const float threshold      = floatValue(*this, paramThreshold);
    const float attack         = floatValue(*this, paramAttack);
    const float release        = floatValue(*this, paramRelease);
    const float ratio          = floatValue(*this, paramRatio);
    const float knee           = floatValue(*this, paramKnee);
    const float gainDb         = floatValue(*this, paramGain);
    const float makeup         = static_cast<float>(std::pow(10.0L, static_cast<long double>(gainDb / 20.0f)));
    const float detectorCutoff = floatValue(*this, paramDetectorHighpass);
    const bool  feedForward    = boolValue(*this, paramDetectorInput);
    const double wetDry        = doubleValue(*this, paramWetDry);
    const bool  manualMakeup   = boolValue(*this, paramAutoGain);
    const bool  processing     = boolValue(*this, paramOnOff);

    // 2. Both channels follow the settings, whether they run or not.
    for (int c = 0; c < numChannels; ++c) {
        compressors_[c]->setParams(attack, release, threshold, ratio, knee);
        compressors_[c]->setDetectorHighpass(detectorCutoff);
        compressors_[c]->setDetectorMode(feedForward);
        inputLevelDetectors_[c]->setEnvelope(attack, release);
        driveStages_[c]->setGainFactor(floatValue(*this, paramDrive));
    }

    // 3. Channels with both an input and an output.
    const int n = std::min(numInputs(), numOutputs());

    if (!processing) {
        // 4. Bypass: the input unchanged; the level detectors hear silence.
        for (int c = 0; c < n; ++c) {
            PeakDetector<float>& inputLevel = *inputLevelDetectors_[c];
            PeakDetector<float>& autoGain   = *autoGainDetectors_[c];
            const float*         in         = inputs[c];
            float*               out        = outputs[c];
            for (int i = 0; i < frames; ++i) {
                inputLevel.detect(0.0f);
                autoGain.detect(0.0f);
                out[i] = in[i];
            }
        }
    } else {
        // 5. The chain, a whole channel at a time.
        const float mix = static_cast<float>(wetDry) / 100.0f;
        const float dry = 1.0f - mix;
        for (int c = 0; c < n; ++c) {
            PeakDetector<float>&      inputLevel = *inputLevelDetectors_[c];
            PeakDetector<float>&      autoGain   = *autoGainDetectors_[c];
            Tube&                     drive      = *driveStages_[c];
            MorvaneCompressor<float>& compressor = *compressors_[c];
            const float*              in         = inputs[c];
            float*                    out        = outputs[c];
            for (int i = 0; i < frames; ++i) {
                const float x = in[i];
                inputLevel.detect(x);
                const float t = drive.getNextSample(x);
                const float y = compressor.getNextSample(t);
                const float d = y == 0.0f ? kSilentMagnitude : std::fabs(y);
                autoGain.detect(std::fabs(x) / d);
                const float wet = manualMakeup ? y * makeup : autoGain.getEnvelope() * y;
                out[i] = x * dry + wet * mix;
            }
        }
    }

    // 6. Outputs without an input are silent.
    for (int c = n; c < numOutputs(); ++c)
        std::fill(outputs[c], outputs[c] + frames, 0.0f);

    // 7. The meter, if the editor can be had right now.
    handOverMeterLevel();
}

void MorvaneClient::handOverMeterLevel()
{
    IGraphics* editor = graphicsAcquire();
    if (!editor)
        return;
    float sum = 0.0f;
    for (PeakDetector<float>* detector : inputLevelDetectors_)
        sum = sum + detector->getEnvelope();
    const float level = sum / static_cast<float>(inputLevelDetectors_.length());
    sendMeterLevel(*editor, level);
    graphicsRelease();
}

void MorvaneClient::sendMeterLevel(IGraphics& editor, float level)
{
    static_cast<MorvaneGUI&>(editor).updateMeter(level);
}

IGraphics* MorvaneClient::createGraphics() { return mallocNew<MorvaneGUI>(this); }
