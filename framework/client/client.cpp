/*
 * Builds a client's fixed data in initialize(), in an order that matters: parameters before
 * programs, then channel maxima that size the sub-block pointer arrays. One atomic byte passes the
 * editor between threads: graphics() sets it to 1 once the editor exists, graphicsAcquire() takes
 * it to 0 in a single try, graphicsRelease() puts it back, and the destructor spins until it can
 * take it. processAudioFromHost cuts each host block into sub-blocks, using the channel counts
 * that resetFromHost last clamped.
 */
#include "framework/client/client.h"

#include "client/params.h"
#include "client/preset.h"
#include "framework/graphics/igraphics.h"

#include <algorithm>
#include <thread>

namespace {

// The host command in force until an adapter installs its own.
class SilentHostCommand final : public IHostCommand
{
public:
    void beginParamEdit(int) override {}
    void paramAutomate(int, float) override {}
    void endParamEdit(int) override {}
};

// The shared fallback that lets hostCommand() never yield null.
SilentHostCommand gSilentHostCommand;

} // namespace

Client::Client() : hostCommand_(&gSilentHostCommand) {}

void Client::initialize()
{
    info_     = buildPluginInfo();
    legalIOs_ = buildLegalIO();

    // Parameters must exist before buildPresets, because the default program reads every
    // parameter's default.
    params_ = buildParameters();
    for (Parameter* p : params_)
        p->setClientReference(this);

    presetBank_ = mallocOwned<PresetBank>(this, buildPresets());

    maxFramesInProcess_ = maxFramesInProcess();

    // With layouts (2, 2) and (1, 2) both maxima are 2; an empty list leaves both at 0.
    for (const LegalIO& io : legalIOs_) {
        maxInputs_  = std::max(maxInputs_, static_cast<int>(io.numInputChannels));
        maxOutputs_ = std::max(maxOutputs_, static_cast<int>(io.numOutputChannels));
    }
    numInputs_  = maxInputs_;
    numOutputs_ = maxOutputs_;
    subInputs_.resize(maxInputs_);
    subOutputs_.resize(maxOutputs_);
}

Client::~Client()
{
    if (graphics_) {
        // Wait until no thread holds the editor, then keep it.
        std::uint8_t expected = 1;
        // A weak exchange may fail even when the flag is 1, and any failure writes the current
        // value into expected, so expected is set back to 1 before yielding and trying again.
        while (!graphicsAvailable_.compare_exchange_weak(expected, 0, std::memory_order_acquire)) {
            expected = 1;
            std::this_thread::yield();
        }
        // The editor goes before the parameters its widgets listen to.
        graphics_.reset();
    }
    presetBank_.reset();
    for (Parameter* p : params_)
        destroyFree(p);
}

Vec<Preset*> Client::buildPresets()
{
    Vec<Preset*> presets;
    presets.pushBack(makeDefaultPreset());
    return presets;
}

int Client::latencySamples(double) const { return 0; }

void Client::setParameterFromHost(int index, double value)
{
    if (Parameter* p = param(index))
        p->setFromHost(value);
}

Parameter* Client::param(int index) const noexcept
{
    return index >= 0 && index < params_.length() ? params_[index] : nullptr;
}

Preset* Client::makeDefaultPreset() const
{
    Vec<float> values;
    for (const Parameter* p : params_)
        values.pushBack(static_cast<float>(p->getNormalizedDefault()));
    return mallocNew<Preset>("Default", values);
}

void Client::setHostCommand(IHostCommand* command) noexcept
{
    hostCommand_.store(command ? command : &gSilentHostCommand, std::memory_order_release);
}

IGraphics* Client::graphics()
{
    if (!graphicsRequested_ && info_.hasGUI) {
        // Set before creating, so an editor that comes back null is not asked for again.
        graphicsRequested_ = true;
        graphics_.reset(createGraphics());
        if (graphics_)
            graphicsAvailable_.store(1, std::memory_order_release);
    }
    return graphics_.get();
}

IGraphics* Client::graphicsAcquire() noexcept
{
    std::uint8_t expected = 1;
    // One strong exchange only: a flag of 0 returns null at once instead of waiting.
    if (graphicsAvailable_.compare_exchange_strong(expected, 0, std::memory_order_acquire))
        return graphics_.get();
    return nullptr;
}

void Client::graphicsRelease() noexcept { graphicsAvailable_.exchange(1, std::memory_order_release); }

void Client::resetFromHost(double sampleRate, int maxFrames, int numInputs, int numOutputs)
{
    // With a limit of 512 and a host block of 1024, reset() is told 512; a limit of 0 passes
    // maxFrames through unchanged.
    if (maxFramesInProcess_ > 0 && maxFrames > maxFramesInProcess_)
        maxFrames = maxFramesInProcess_;
    numInputs_  = std::clamp(numInputs, 0, maxInputs_);
    numOutputs_ = std::clamp(numOutputs, 0, maxOutputs_);
    reset(sampleRate, maxFrames, numInputs_, numOutputs_);
}

void Client::processAudioFromHost(const float* const* inputs, float** outputs, int frames, const TimeInfo& timeInfo)
{
    // For example, 1000 frames with a limit of 256 give sub-blocks of 256, 256, 256 and 232 at
    // offsets 0, 256, 512 and 768, and each sub-block's timeInSamples is advanced by its offset.
    const int chunk = maxFramesInProcess_ > 0 ? maxFramesInProcess_ : frames;
    TimeInfo  info  = timeInfo;
    for (int offset = 0; offset < frames; offset += chunk) {
        const int n = std::min(chunk, frames - offset);
        for (int c = 0; c < numInputs_; ++c)
            subInputs_[c] = inputs[c] + offset;
        for (int c = 0; c < numOutputs_; ++c)
            subOutputs_[c] = outputs[c] + offset;
        info.timeInSamples = timeInfo.timeInSamples + offset;
        processAudio(subInputs_.ptr(), subOutputs_.ptr(), n, info);
    }
}
