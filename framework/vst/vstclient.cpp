/*
 * Adapts a Client to the VST 2.4 C callback interface. Each static entry point recovers the
 * adapter from the effect record's object pointer, holds the plug-in's floating-point mode for the
 * call, and forwards to a member. Control-thread opcodes record the sample rate, block size and
 * layout under controlMutex_ and push a complete ResetMessage into resetQueue_. processBlock
 * drains that queue, so the client is both reset and run on the audio thread. It then runs host
 * blocks in chunks no longer than chunkFrames_ through preallocated float buffers. Editor opcodes
 * take a separate mutex.
 */
#include "framework/vst/vstclient.h"

#include "client/params.h"
#include "client/preset.h"
#include "framework/core/fpmode.h"
#include "framework/graphics/igraphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

/// Writes at most maxChars characters of `text` into the host's buffer, then a zero.
void copyToHost(char* buffer, std::string_view text, std::size_t maxChars)
{
    // The buffer must hold maxChars + 1 bytes, which is why callers pass the host limit minus one.
    // For a 10-character text and maxChars 7, seven bytes are copied and buffer[7] gets the zero.
    const std::size_t n = std::min(text.size(), maxChars);
    // An empty view may carry a null data pointer, and memcpy from null is undefined even for zero
    // bytes, so the copy is skipped.
    if (n)
        std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Chunk length used when the client reports no cached maximum frame count.
constexpr int kDefaultChunkFrames = 512;

} // namespace

// ---- creation and end -------------------------------------------------------------

VSTClient::VSTClient(Owned<Client> client, HostCallbackFunction hostCallback)
    : client_(std::move(client)), hostCallback_(hostCallback)
{
    const PluginInfo& info = client_->pluginInfo();

    effect_.magic                  = kEffectMagic;
    effect_.dispatcher             = &dispatcherCallback;
    effect_.process                = &processCallback;
    effect_.setParameter           = &setParameterCallback;
    effect_.getParameter           = &getParameterCallback;
    // Read once at creation, so presets and parameters added later are not announced to the host.
    effect_.numPrograms            = client_->presetBank().numPresets();
    effect_.numParams              = client_->numParams();
    effect_.numInputs              = client_->maxInputs();
    effect_.numOutputs             = client_->maxOutputs();
    effect_.flags                  = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    if (info.hasGUI)
        effect_.flags |= effFlagsHasEditor;
    if (info.isSynth)
        effect_.flags |= effFlagsIsSynth;
    // This uses the default 44100 Hz, because the host has not sent a rate yet; mainsChanged
    // recomputes it when processing is switched on.
    effect_.initialDelay           = client_->latencySamples(sampleRate_);
    effect_.ioRatio                = 1.0f;
    // fromEffect relies on this pointer to turn every host call back into the adapter.
    effect_.object                 = this;
    effect_.uniqueID               = fourCharCode(info.pluginUniqueID);
    effect_.version                = info.publicVersion.toVSTVersion();
    effect_.processReplacing       = &processReplacingCallback;
    effect_.processDoubleReplacing = &processDoubleReplacingCallback;

    // Start with the accepted layout closest to the largest counts.
    const int best = bestLegalIO(client_->legalIOs(), client_->maxInputs(), client_->maxOutputs());
    // With no legal layout, layout_ keeps its default value and the first reset carries that.
    if (best >= 0)
        layout_ = client_->legalIOs()[best];

    const int maxFrames = client_->maxFramesInProcessCached();
    chunkFrames_ = maxFrames > 0 ? maxFrames : kDefaultChunkFrames;
    // One block of chunkFrames_ floats per channel, allocated here so the audio thread never
    // allocates.
    inputBuffers_.resize(client_->maxInputs() * chunkFrames_);
    outputBuffers_.resize(client_->maxOutputs() * chunkFrames_);
    inputPointers_.resize(client_->maxInputs());
    outputPointers_.resize(client_->maxOutputs());
    // Each pointer is fixed at its channel's slice. With 512-frame chunks, channel 2 starts at
    // element 1024.
    for (int c = 0; c < client_->maxInputs(); ++c)
        inputPointers_[c] = inputBuffers_.ptr() + c * chunkFrames_;
    for (int c = 0; c < client_->maxOutputs(); ++c)
        outputPointers_[c] = outputBuffers_.ptr() + c * chunkFrames_;

    client_->setHostCommand(this);
    // This first queued reset is what lets the first process call prepare the client.
    queueReset();
}

VSTClient::~VSTClient()
{
    // Detaches the adapter as the client's host command before the client is destroyed.
    client_->setHostCommand(nullptr);
    // The client, and with it the editor and its window's thread, goes before
    // the adapter's own members that thread may still reach.
    client_.reset();
}

VSTClient* VSTClient::fromEffect(AEffect* effect) noexcept
{
    // A null record gives null, and every caller checks for that before use.
    return effect ? static_cast<VSTClient*>(effect->object) : nullptr;
}

// ---- host entry points --------------------------------------------------------------

std::intptr_t VSTClient::dispatcherCallback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                            std::intptr_t value, void* ptr, float opt)
{
    // RAII guard: the plug-in's floating-point mode holds until return, then the host's is
    // restored.
    FPControl  fpControl;
    VSTClient* self = fromEffect(effect);
    if (!self)
        return 0;
    if (opcode == effClose) {
        // This pairs with mallocNew in the entry point. Nothing may touch self afterwards, hence
        // the immediate return.
        destroyFree(self);
        return 0;
    }
    return self->dispatch(opcode, index, value, ptr, opt);
}

void VSTClient::processCallback(AEffect* effect, float** inputs, float** outputs, std::int32_t frames)
{
    FPControl fpControl;
    if (VSTClient* self = fromEffect(effect))
        self->processBlock(inputs, outputs, frames, true);
}

void VSTClient::processReplacingCallback(AEffect* effect, float** inputs, float** outputs, std::int32_t frames)
{
    FPControl fpControl;
    if (VSTClient* self = fromEffect(effect))
        self->processBlock(inputs, outputs, frames, false);
}

void VSTClient::processDoubleReplacingCallback(AEffect* effect, double** inputs, double** outputs,
                                               std::int32_t frames)
{
    FPControl fpControl;
    if (VSTClient* self = fromEffect(effect))
        self->processBlock(inputs, outputs, frames, false);
}

void VSTClient::setParameterCallback(AEffect* effect, std::int32_t index, float value)
{
    FPControl fpControl;
    if (VSTClient* self = fromEffect(effect))
        self->client_->setParameterFromHost(index, value);
}

float VSTClient::getParameterCallback(AEffect* effect, std::int32_t index)
{
    FPControl  fpControl;
    VSTClient* self = fromEffect(effect);
    if (!self)
        return 0.0f;
    const Parameter* p = self->client_->param(index);
    // An index with no parameter reads as 0.
    return p ? static_cast<float>(p->getForHost()) : 0.0f;
}

// ---- dispatcher ---------------------------------------------------------------------

std::intptr_t VSTClient::dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                  float opt)
{
    const PluginInfo& info = client_->pluginInfo();
    // Only the text opcodes read ptr as a character buffer; the others ignore this pointer or cast
    // ptr themselves.
    char*             text = static_cast<char*>(ptr);

    switch (opcode) {
    case effSetProgram:
        return setProgram(value);

    case effGetProgram: {
        std::lock_guard<std::recursive_mutex> lock(controlMutex_);
        return client_->presetBank().currentPresetIndex();
    }

    case effSetProgramName: {
        std::lock_guard<std::recursive_mutex> lock(controlMutex_);
        if (Preset* current = client_->presetBank().currentPreset(); current && text)
            current->setName(text);
        return 0;
    }

    case effGetProgramName: {
        std::lock_guard<std::recursive_mutex> lock(controlMutex_);
        if (const Preset* current = client_->presetBank().currentPreset(); current && text)
            copyToHost(text, current->name(), kVstMaxProgNameLen - 1);
        return 0;
    }

    case effGetProgramNameIndexed:
        return getProgramNameIndexed(index, text);

    case effGetParamLabel:
    case effGetParamName:
        if (text) {
            const Parameter* p = client_->param(index);
            if (opcode == effGetParamLabel)
                copyToHost(text, p ? p->label() : "", kVstMaxParamStrLen - 1);
            else
                copyToHost(text, p ? p->name() : "", kVstMaxParamNameLen - 1);
        }
        return 0;

    case effGetParamDisplay:
        if (text) {
            // Zero-filled, so an unknown index yields an empty string, and toDisplayN is bounded
            // by the array size.
            char display[kVstMaxParamStrLen] = {};
            if (const Parameter* p = client_->param(index))
                p->toDisplayN(display, sizeof display);
            copyToHost(text, display, kVstMaxParamStrLen - 1);
        }
        return 0;

    case effCanBeAutomated: {
        const Parameter* p = client_->param(index);
        return p && p->isAutomatable() ? 1 : 0;
    }

    case effString2Parameter: {
        Parameter* p = client_->param(index);
        if (!p || !text)
            return 0;
        // Deliberately atof of a normalised value, not the parameter's own
        // normalizedValueFromString: hosts send this opcode the normalised
        // value as text. The parameters' parsers read display text in the
        // parameter's unit, which no host request carries; routing this text
        // through them would misread it.
        p->setFromHost(std::atof(text));
        return 1;
    }

    case effSetSampleRate: {
        // Rejects NaN, infinity, zero and negatives without queuing a reset.
        if (!(std::isfinite(opt) && opt > 0.0f))
            return 0;
        std::lock_guard<std::recursive_mutex> lock(controlMutex_);
        sampleRate_ = opt;
        queueReset();
        return 0;
    }

    case effSetBlockSize: {
        if (value <= 0)
            return 0;
        std::lock_guard<std::recursive_mutex> lock(controlMutex_);
        // On 64-bit hosts intptr_t can exceed int, so the size is clamped rather than truncated.
        blockSize_ = static_cast<int>(std::min<std::intptr_t>(value, INT_MAX));
        queueReset();
        return 0;
    }

    case effMainsChanged:
        return mainsChanged(value != 0);

    case effSetSpeakerArrangement:
        // For this opcode, value carries the input arrangement's address and ptr the output's.
        return setSpeakerArrangement(reinterpret_cast<const void*>(value), ptr);

    case effEditGetRect:
        return editGetRect(ptr);
    case effEditOpen:
        return editOpen(ptr);
    case effEditClose:
        return editClose();

    case effGetPlugCategory:
        return info.isSynth ? kPlugCategSynth : kPlugCategEffect;

    case effGetEffectName:
        if (!text)
            return 0;
        copyToHost(text, info.pluginName, kVstMaxEffectNameLen - 1);
        return 1;

    case effGetVendorString:
        if (!text)
            return 0;
        copyToHost(text, info.vendorName, kVstMaxVendorStrLen - 1);
        return 1;

    case effGetProductString: {
        if (!text)
            return 0;
        // Twice the host limit, so snprintf seldom truncates; copyToHost then cuts the text to the
        // limit.
        char product[kVstMaxProductStrLen * 2];
        std::snprintf(product, sizeof product, "%s %s", info.vendorName, info.pluginName);
        copyToHost(text, product, kVstMaxProductStrLen - 1);
        return 1;
    }

    case effGetVendorVersion:
        return info.publicVersion.toVSTVersion();

    case effCanDo:
        return canDo(text);

    case effGetVstVersion:
        return kVstVersion;

    default:
        // effOpen, effStartProcess, effStopProcess, effEditIdle, effGetTailSize and
        // everything the plug-in does not offer (chunks, MIDI, offline, ...).
        return 0;
    }
}

std::intptr_t VSTClient::setProgram(std::intptr_t number)
{
    std::lock_guard<std::recursive_mutex> lock(controlMutex_);
    PresetBank& bank = client_->presetBank();
    // Out-of-range numbers are ignored, and the result is 0 either way.
    if (number >= 0 && number < bank.numPresets())
        bank.loadPresetFromHost(static_cast<int>(number));
    return 0;
}

std::intptr_t VSTClient::getProgramNameIndexed(std::int32_t index, char* text)
{
    std::lock_guard<std::recursive_mutex> lock(controlMutex_);
    PresetBank& bank = client_->presetBank();
    if (!text || !bank.isValidPresetIndex(index))
        return 0;
    const std::string_view name = bank.preset(index)->name();
    copyToHost(text, name, kVstMaxProgNameLen - 1);
    // The buffer is written even for an empty name, but 0 tells the host nothing useful came back.
    return name.empty() ? 0 : 1;
}

std::intptr_t VSTClient::setSpeakerArrangement(const void* input, const void* output)
{
    if (!input || !output)
        return 0;
    VstSpeakerArrangementHead in, out;
    // Only the header is copied, into aligned locals, so the host's pointers need no particular
    // alignment.
    std::memcpy(&in, input, sizeof in);
    std::memcpy(&out, output, sizeof out);

    std::lock_guard<std::recursive_mutex> lock(controlMutex_);
    const Vec<LegalIO>& layouts = client_->legalIOs();
    const int           best    = bestLegalIO(layouts, in.numChannels, out.numChannels);
    if (best < 0)
        return 0;
    layout_ = layouts[best];
    // The nearest layout is adopted and queued even when it differs from the request.
    queueReset();
    // Reports success only on an exact match. For example, if the host asks for 2 in and 6 out and
    // the best legal layout is 2/2, layout_ becomes 2/2, a reset is queued, and 0 is returned.
    return layout_.numInputChannels == in.numChannels && layout_.numOutputChannels == out.numChannels ? 1 : 0;
}

std::intptr_t VSTClient::mainsChanged(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(controlMutex_);
    if (!on) {
        // Switching off queues a reset, so processing resumes from a freshly reset client.
        queueReset();
        return 0;
    }
    const int latency = client_->latencySamples(sampleRate_);
    // The host is told about I/O changes only when the latency actually moved, avoiding needless
    // audioMasterIOChanged calls.
    if (latency != effect_.initialDelay) {
        effect_.initialDelay = latency;
        hostCallback_(&effect_, audioMasterIOChanged, 0, 0, nullptr, 0.0f);
    }
    return 0;
}

std::intptr_t VSTClient::editGetRect(void* ptr)
{
    if (!ptr)
        return 0;
    std::lock_guard<std::mutex> lock(editorWindowMutex_);
    IGraphics* graphics = client_->graphics();
    if (!graphics)
        return 0;
    int width = 0, height = 0;
    graphics->getGUISize(&width, &height);
    // ERect's field order is top, left, bottom, right, so height comes before width.
    editorRect_ = ERect{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
    *static_cast<ERect**>(ptr) = &editorRect_;
    return 1;
}

std::intptr_t VSTClient::editOpen(void* parentWindow)
{
    if (!parentWindow)
        return 0;
    // Opening and closing wait for the editor's own thread; they take a lock of their
    // own, so a host that answers an editor callback by calling the dispatcher from
    // that thread cannot deadlock against them.
    std::lock_guard<std::mutex> lock(editorWindowMutex_);
    IGraphics* graphics = client_->graphics();
    return graphics && graphics->openUI(parentWindow) ? 1 : 0;
}

std::intptr_t VSTClient::editClose()
{
    std::lock_guard<std::mutex> lock(editorWindowMutex_);
    IGraphics* graphics = client_->graphicsIfCreated();
    if (!graphics)
        return 0;
    graphics->closeUI();
    return 1;
}

std::intptr_t VSTClient::canDo(const char* text) const
{
    if (!text)
        return 0;
    const std::string_view what = text;
    // Replies follow the canDo convention: 1 yes, -1 no, 0 unknown.
    if (what == "receiveVstTimeInfo")
        return 1;
    if (what == "receiveVstEvents" || what == "receiveVstMidiEvent" || what == "sendVstEvents" ||
        what == "sendVstMidiEvent")
        return client_->pluginInfo().receivesMIDI && what.substr(0, 7) == "receive" ? 1 : -1;
    return 0;
}

void VSTClient::queueReset()
{
    // Each message is a full snapshot, so applying messages in order always ends at the latest
    // configuration.
    resetQueue_.pushBack(ResetMessage{sampleRate_, blockSize_, layout_.numInputChannels, layout_.numOutputChannels});
}

// ---- editor gestures ----------------------------------------------------------------

void VSTClient::beginParamEdit(int paramIndex)
{
    hostCallback_(&effect_, audioMasterBeginEdit, paramIndex, 0, nullptr, 0.0f);
}

void VSTClient::paramAutomate(int paramIndex, float normalizedValue)
{
    hostCallback_(&effect_, audioMasterAutomate, paramIndex, 0, nullptr, normalizedValue);
}

void VSTClient::endParamEdit(int paramIndex)
{
    hostCallback_(&effect_, audioMasterEndEdit, paramIndex, 0, nullptr, 0.0f);
}

// ---- audio thread -------------------------------------------------------------------

bool VSTClient::applyQueuedResets()
{
    ResetMessage message;
    // Every queued message is applied in order. The client is reset once per message, and the last
    // message sets the channel counts in force.
    while (resetQueue_.tryPopFront(message)) {
        // Sticky: once any reset has run, later calls succeed even with an empty queue.
        resetApplied_   = true;
        processInputs_  = message.numInputs;
        processOutputs_ = message.numOutputs;
        client_->resetFromHost(message.sampleRate, message.maxFrames, message.numInputs, message.numOutputs);
    }
    return resetApplied_;
}

TimeInfo VSTClient::hostTimeInfo()
{
    TimeInfo info;
    const std::intptr_t answer =
        hostCallback_(&effect_, audioMasterGetTime, 0, kVstTempoValid | kVstPpqPosValid, nullptr, 0.0f);
    const auto* time = reinterpret_cast<const VstTimeInfo*>(answer);
    // The host may answer 0, leaving every field of TimeInfo at its default.
    if (!time)
        return info;
    // Tempo is taken only when flagged valid, finite and positive.
    if ((time->flags & kVstTempoValid) && std::isfinite(time->tempo) && time->tempo > 0.0)
        info.tempo = time->tempo;
    // The 9e18 bound keeps the value inside int64_t's range (about 9.22e18) before the cast.
    if (std::isfinite(time->samplePos) && std::fabs(time->samplePos) < 9.0e18)
        info.timeInSamples = static_cast<std::int64_t>(time->samplePos);
    info.hostIsPlaying = (time->flags & kVstTransportPlaying) != 0;
    return info;
}

template <typename T>
void VSTClient::processBlock(T** inputs, T** outputs, int frames, bool accumulate)
{
    if (frames <= 0)
        return;
    if (!applyQueuedResets()) {
        // The first reset is still being queued by the control thread (its lock is
        // busy): rather than wait for it, this one block stays silent.
        for (int c = 0; outputs && !accumulate && c < effect_.numOutputs; ++c)
            if (outputs[c])
                std::fill(outputs[c], outputs[c] + frames, T(0));
        return;
    }
    // Queried once per host block; the loop below advances the position for each chunk.
    TimeInfo info = hostTimeInfo();

    // Host blocks are split to fit the buffers. For example, 1300 frames with 512-frame chunks run
    // as 512, 512 and 276.
    for (int offset = 0; offset < frames; offset += chunkFrames_) {
        const int n = std::min(chunkFrames_, frames - offset);

        // Only the channels of the applied layout are copied, converted to float. A missing host
        // array or channel is fed zeros.
        for (int c = 0; c < processInputs_; ++c) {
            float*   to   = inputBuffers_.ptr() + c * chunkFrames_;
            const T* from = inputs && inputs[c] ? inputs[c] + offset : nullptr;
            if (from)
                for (int i = 0; i < n; ++i)
                    to[i] = static_cast<float>(from[i]);
            else
                std::fill(to, to + n, 0.0f);
        }

        // The client sees only the adapter's buffers, never the host's memory.
        client_->processAudioFromHost(inputPointers_.ptr(), outputPointers_.ptr(), n, info);

        // This walks every host output the record announces. Channels beyond the applied layout
        // are zeroed in replacing mode and left untouched when accumulating.
        for (int c = 0; outputs && c < effect_.numOutputs; ++c) {
            T* to = outputs[c] ? outputs[c] + offset : nullptr;
            if (!to)
                continue;
            if (c >= processOutputs_) {
                if (!accumulate)
                    std::fill(to, to + n, T(0));
                continue;
            }
            const float* from = outputBuffers_.ptr() + c * chunkFrames_;
            if (accumulate)
                for (int i = 0; i < n; ++i)
                    to[i] += from[i];
            else
                for (int i = 0; i < n; ++i)
                    to[i] = static_cast<T>(from[i]);
        }
        // Advances the position so the next chunk is stamped with its own start sample.
        info.timeInSamples += n;
    }
}
