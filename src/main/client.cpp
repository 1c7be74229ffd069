#include "main/client.h"

#include "client/params.h"

#include <algorithm>
#include <cstring>

MorvaneClient::MorvaneClient() = default;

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

void MorvaneClient::reset(double, int, int, int) {}

void MorvaneClient::processAudio(const float* const* inputs, float** outputs, int frames, const TimeInfo&)
{
    const int n = std::min(numInputs(), numOutputs());
    for (int c = 0; c < n; ++c)
        std::copy(inputs[c], inputs[c] + frames, outputs[c]);
    for (int c = n; c < numOutputs(); ++c)
        std::fill(outputs[c], outputs[c] + frames, 0.0f);
}
