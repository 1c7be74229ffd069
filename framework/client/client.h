// Client: the base of a plug-in's client, the one object per plug-in instance
// that a plug-in format adapter drives. The client says what the plug-in is,
// which layouts and parameters it has, and does the audio work; the base owns
// the parameters, the program bank and the editor, splits host blocks into
// sub-blocks, and hands the editor to the audio thread without ever waiting.
//
//     class MyClient : public Client { ... overrides ... };
//     MyClient* client = makeClient<MyClient>();   // construct, then initialize()
//     ...
//     destroyFree(client);
//
// Construction is two steps, because a base constructor cannot reach the derived
// class's overrides: the derived constructor, then initialize(), which asks, in
// this order, buildPluginInfo, buildLegalIO, buildParameters (and hands every
// parameter the client), buildPresets (and makes the program bank), then
// maxFramesInProcess. Their answers must be fixed data.
//
// Threads: the host's control thread builds and configures; the audio thread runs
// resetFromHost and processAudioFromHost (never both at once); the editor
// thread works through the parameters. The editor-available flag is the only
// link between the audio thread and editor creation and teardown: 0 while there
// is no editor or while a thread holds it, 1 when it may be taken.
#pragma once

#include "framework/client/hostcommand.h"
#include "framework/client/legalio.h"
#include "framework/client/plugininfo.h"
#include "framework/client/timeinfo.h"
#include "framework/core/memory.h"
#include "framework/core/vec.h"

#include <atomic>
#include <cstdint>

class IGraphics;
class Parameter;
class Preset;
class PresetBank;

class Client
{
public:
    Client();
    virtual ~Client();

    Client(const Client&)            = delete;
    Client& operator=(const Client&) = delete;

    /// Second construction step (see above). Called once, right after construction.
    void initialize();

    // ---- asked once by initialize(), in this order ------------------------------
    /// The plug-in description.
    virtual PluginInfo buildPluginInfo() const = 0;
    /// The accepted channel layouts, best first.
    virtual Vec<LegalIO> buildLegalIO() const = 0;
    /// The parameters in index order (each made with mallocNew); the base owns them.
    virtual Vec<Parameter*> buildParameters() = 0;
    /// The programs (each made with mallocNew); by default the one program "Default".
    virtual Vec<Preset*> buildPresets();
    /// Largest number of frames processAudio receives; 0 means no limit.
    virtual int maxFramesInProcess() const { return 0; }

    // ---- asked by the adapter on the host's control thread ----------------------
    /// Processing latency in samples at `sampleRate`.
    virtual int latencySamples(double sampleRate) const;
    /// How long the output rings on after the input stops.
    virtual float tailSizeInSeconds() const { return 0.8f; }
    /// The host sets parameter `index` to a normalised value; an invalid index is ignored.
    virtual void setParameterFromHost(int index, double value);

    // ---- audio thread -------------------------------------------------------------
    /// Prepares for a sample rate, a largest block and a channel layout.
    virtual void reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) = 0;
    /// Processes one sub-block of `frames` frames (1 to maxFramesInProcess). There are
    /// numInputs() input and numOutputs() output buffers, as set by the last reset.
    virtual void processAudio(const float* const* inputs, float** outputs, int frames,
                              const TimeInfo& timeInfo) = 0;

    // ---- editor -------------------------------------------------------------------
    /// Makes the editor (with mallocNew), or null for none. Asked at most once.
    virtual IGraphics* createGraphics() { return nullptr; }

    // ---- what the base offers -------------------------------------------------------
    const PluginInfo&      pluginInfo() const noexcept { return info_; }
    const Vec<LegalIO>&    legalIOs() const noexcept { return legalIOs_; }
    const Vec<Parameter*>& params() const noexcept { return params_; }
    int                    numParams() const noexcept { return params_.length(); }
    /// The parameter at `index`, or null when the index is out of range.
    Parameter*             param(int index) const noexcept;
    PresetBank&            presetBank() noexcept { return *presetBank_; }
    /// The cached maxFramesInProcess().
    int                    maxFramesInProcessCached() const noexcept { return maxFramesInProcess_; }
    /// Largest input and output counts over the accepted layouts.
    int                    maxInputs() const noexcept { return maxInputs_; }
    int                    maxOutputs() const noexcept { return maxOutputs_; }
    /// Channel counts of the last reset (audio thread).
    int                    numInputs() const noexcept { return numInputs_; }
    int                    numOutputs() const noexcept { return numOutputs_; }

    /// A new program "Default" holding every parameter's normalised default.
    Preset* makeDefaultPreset() const;

    /// Where parameters send gesture brackets and automation. Never null: until an
    /// adapter installs its own, commands go nowhere.
    IHostCommand& hostCommand() const noexcept { return *hostCommand_.load(std::memory_order_acquire); }
    /// Installs the adapter's host command (null restores the silent one).
    void setHostCommand(IHostCommand* command) noexcept;

    /// Control thread: the editor, made by createGraphics() on the first call when
    /// the plug-in has one; null when there is none. Once made, the editor-available
    /// flag becomes 1.
    IGraphics* graphics();
    /// The editor if it has been made, without making it.
    IGraphics* graphicsIfCreated() const noexcept { return graphics_.get(); }

    /// Any thread: takes the editor when it is available (flag 1 -> 0), never waits;
    /// null when there is no editor or another thread holds it.
    IGraphics* graphicsAcquire() noexcept;
    /// Gives the editor back (flag -> 1). Only after a successful graphicsAcquire().
    void graphicsRelease() noexcept;

    /// Audio thread: clamps `maxFrames` to maxFramesInProcess, records the channel
    /// counts and calls reset().
    void resetFromHost(double sampleRate, int maxFrames, int numInputs, int numOutputs);
    /// Audio thread: calls processAudio() on consecutive sub-blocks of at most
    /// maxFramesInProcess frames, each with its own position. Buffer counts are
    /// those of the last resetFromHost().
    void processAudioFromHost(const float* const* inputs, float** outputs, int frames, const TimeInfo& timeInfo);

private:
    PluginInfo        info_;
    Vec<LegalIO>      legalIOs_;
    Vec<Parameter*>   params_;
    Owned<PresetBank> presetBank_;
    int               maxFramesInProcess_ = 0;
    int               maxInputs_          = 0;
    int               maxOutputs_         = 0;
    int               numInputs_          = 0;
    int               numOutputs_         = 0;
    std::atomic<IHostCommand*> hostCommand_; // read by the editor thread while the adapter may replace it
    Owned<IGraphics>  graphics_;
    bool              graphicsRequested_  = false;
    std::atomic<std::uint8_t> graphicsAvailable_{0};
    Vec<const float*> subInputs_;  // sub-block buffer pointers, sized at initialize()
    Vec<float*>       subOutputs_;
};

/// Makes a client of type C on the C heap and runs its second construction step.
/// The caller owns it: destroyFree, or an Owned<Client> (the VST adapter holds one).
template <typename C>
C* makeClient()
{
    C* client = mallocNew<C>();
    client->initialize();
    return client;
}
