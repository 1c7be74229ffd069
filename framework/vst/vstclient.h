// VSTClient: the VST 2.4 adapter around a Client. It owns the effect record the
// host drives, answers the dispatcher, runs the process and parameter callbacks,
// and tells the host about editor gestures (it is the client's host command).
// Every call from the host runs under the plug-in's floating-point mode and gives
// the caller back its own.
//
//     VSTClient* adapter = mallocNew<VSTClient>(std::move(client), hostCallback);
//     return adapter->effect();          // the host closes it with effClose
//
// Resets. Whenever the host changes the sample rate, the block size or the
// channel arrangement, or switches processing off (and once at creation), the
// adapter queues the complete configuration; the audio thread applies the queued
// resets at the start of the next process call, before any audio is processed.
// The audio thread takes the queue's lock only when it is free, so it never waits;
// in the rare case that the very first reset is still being queued, that one
// process call outputs silence.
//
// Buffers. Host inputs are copied into the adapter's own buffers (so the client
// never sees input and output share memory, and a missing host buffer reads as
// silence); the client writes into the adapter's output buffers, which are then
// copied, converted or added to the host's. All of it is allocated at creation.
#pragma once

#include "framework/client/client.h"
#include "framework/core/lockedqueue.h"
#include "framework/vst/aeffect.h"

#include <cstdint>
#include <mutex>

class VSTClient final : public IHostCommand
{
public:
    /// Takes over `client` (made with makeClient); `hostCallback` is not null.
    VSTClient(Owned<Client> client, HostCallbackFunction hostCallback);
    ~VSTClient() override;

    VSTClient(const VSTClient&)            = delete;
    VSTClient& operator=(const VSTClient&) = delete;

    AEffect* effect() noexcept { return &effect_; }
    Client&  client() noexcept { return *client_; }

    // IHostCommand: editor gestures go out to the host on the calling thread.
    void beginParamEdit(int paramIndex) override;
    void paramAutomate(int paramIndex, float normalizedValue) override;
    void endParamEdit(int paramIndex) override;

private:
    struct ResetMessage
    {
        double sampleRate;
        int    maxFrames;
        int    numInputs;
        int    numOutputs;
    };

    // ---- host entry points (each sets and restores the floating-point mode) -------
    static std::intptr_t dispatcherCallback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                            std::intptr_t value, void* ptr, float opt);
    static void  processCallback(AEffect* effect, float** inputs, float** outputs, std::int32_t frames);
    static void  processReplacingCallback(AEffect* effect, float** inputs, float** outputs, std::int32_t frames);
    static void  processDoubleReplacingCallback(AEffect* effect, double** inputs, double** outputs,
                                                std::int32_t frames);
    static void  setParameterCallback(AEffect* effect, std::int32_t index, float value);
    static float getParameterCallback(AEffect* effect, std::int32_t index);

    static VSTClient* fromEffect(AEffect* effect) noexcept;

    // ---- dispatcher -----------------------------------------------------------------
    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);
    std::intptr_t setProgram(std::intptr_t number);
    std::intptr_t getProgramNameIndexed(std::int32_t index, char* text);
    std::intptr_t setSpeakerArrangement(const void* input, const void* output);
    std::intptr_t mainsChanged(bool on);
    std::intptr_t editGetRect(void* ptr);
    std::intptr_t editOpen(void* parentWindow);
    std::intptr_t editClose();
    std::intptr_t canDo(const char* text) const;
    void          queueReset();

    // ---- audio thread ---------------------------------------------------------------
    template <typename T>
    void     processBlock(T** inputs, T** outputs, int frames, bool accumulate);
    /// Applies every reset queued so far, never waiting for the queue's lock.
    /// False while no reset at all has been applied: the client is not prepared.
    bool     applyQueuedResets();
    TimeInfo hostTimeInfo();

    AEffect              effect_{};
    Owned<Client>        client_;
    HostCallbackFunction hostCallback_;

    // control thread: the configuration the host asked for
    std::recursive_mutex controlMutex_;      // program, configuration and processing opcodes
    std::mutex           editorWindowMutex_; // editor creation, size, opening and closing
    double               sampleRate_ = 44100.0;
    int                  blockSize_  = 512;
    LegalIO              layout_;
    ERect                editorRect_{};

    LockedQueue<ResetMessage, 16> resetQueue_;

    // audio thread: the configuration in force and the buffers
    bool              resetApplied_   = false;
    int               processInputs_  = 0;
    int               processOutputs_ = 0;
    int               chunkFrames_    = 0;
    Vec<float>        inputBuffers_;  // maxInputs x chunkFrames
    Vec<float>        outputBuffers_; // maxOutputs x chunkFrames
    Vec<const float*> inputPointers_;
    Vec<float*>       outputPointers_;
};
