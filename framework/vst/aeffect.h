// The VST 2.4 binary interface between a host and a plug-in on x86-64, as the
// documented ABI lays it out: the effect record the plug-in hands to the host,
// the function types on both sides, the dispatcher and host opcode numbers, the
// flags, and the few records passed through pointers (editor rectangle, time
// information, speaker arrangement header). Every offset is pinned below, so a
// change in layout fails to compile.
#pragma once

#include <cstddef>
#include <cstdint>

struct AEffect;

/// The host's callback: (effect, opcode, index, value, ptr, opt) -> answer.
using HostCallbackFunction = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                               std::intptr_t value, void* ptr, float opt);
using AEffectDispatcherProc = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                                std::intptr_t value, void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          std::int32_t sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, std::int32_t index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, std::int32_t index);

/// The plug-in entry point's type: VSTPluginMain(hostCallback) -> effect record or null.
using VSTPluginMainProc = AEffect* (*)(HostCallbackFunction hostCallback);

/// 'VstP', the effect record's magic number.
constexpr std::int32_t kEffectMagic = 0x56737450;

/// The effect record.
struct AEffect
{
    std::int32_t             magic;            ///< kEffectMagic
    AEffectDispatcherProc    dispatcher;
    AEffectProcessProc       process;          ///< accumulating process, kept for old hosts
    AEffectSetParameterProc  setParameter;
    AEffectGetParameterProc  getParameter;
    std::int32_t             numPrograms;
    std::int32_t             numParams;
    std::int32_t             numInputs;
    std::int32_t             numOutputs;
    std::int32_t             flags;            ///< VstAEffectFlags
    std::intptr_t            resvd1;           ///< reserved for the host, 0
    std::intptr_t            resvd2;           ///< reserved for the host, 0
    std::int32_t             initialDelay;     ///< latency in samples
    std::int32_t             realQualities;    ///< unused
    std::int32_t             offQualities;     ///< unused
    float                    ioRatio;          ///< unused, 1
    void*                    object;           ///< the plug-in's own object
    void*                    user;             ///< for the host
    std::int32_t             uniqueID;
    std::int32_t             version;
    AEffectProcessProc       processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char                     future[56];       ///< reserved, zero
};

static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);

/// AEffect::flags.
enum VstAEffectFlags : std::int32_t
{
    effFlagsHasEditor          = 1 << 0,
    effFlagsCanReplacing       = 1 << 4,
    effFlagsProgramChunks      = 1 << 5,
    effFlagsIsSynth            = 1 << 8,
    effFlagsNoSoundInStop      = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

/// Dispatcher opcodes, host to plug-in. Numbers that VST 2.4 retired keep their
/// place so that the numbering stays right; a plug-in answers them 0.
enum AEffectOpcodes : std::int32_t
{
    effOpen                      = 0,
    effClose                     = 1,
    effSetProgram                = 2,
    effGetProgram                = 3,
    effSetProgramName            = 4,
    effGetProgramName            = 5,
    effGetParamLabel             = 6,
    effGetParamDisplay           = 7,
    effGetParamName              = 8,
    effGetVu                     = 9,  // retired
    effSetSampleRate             = 10,
    effSetBlockSize              = 11,
    effMainsChanged              = 12,
    effEditGetRect               = 13,
    effEditOpen                  = 14,
    effEditClose                 = 15,
    effEditDraw                  = 16, // retired
    effEditMouse                 = 17, // retired
    effEditKey                   = 18, // retired
    effEditIdle                  = 19,
    effEditTop                   = 20, // retired
    effEditSleep                 = 21, // retired
    effIdentify                  = 22, // retired
    effGetChunk                  = 23,
    effSetChunk                  = 24,
    effProcessEvents             = 25,
    effCanBeAutomated            = 26,
    effString2Parameter          = 27,
    effGetNumProgramCategories   = 28, // retired
    effGetProgramNameIndexed     = 29,
    effCopyProgram               = 30, // retired
    effConnectInput              = 31, // retired
    effConnectOutput             = 32, // retired
    effGetInputProperties        = 33,
    effGetOutputProperties       = 34,
    effGetPlugCategory           = 35,
    effGetCurrentPosition        = 36, // retired
    effGetDestinationBuffer      = 37, // retired
    effOfflineNotify             = 38,
    effOfflinePrepare            = 39,
    effOfflineRun                = 40,
    effProcessVarIo              = 41,
    effSetSpeakerArrangement     = 42,
    effSetBlockSizeAndSampleRate = 43, // retired
    effSetBypass                 = 44,
    effGetEffectName             = 45,
    effGetErrorText              = 46, // retired
    effGetVendorString           = 47,
    effGetProductString          = 48,
    effGetVendorVersion          = 49,
    effVendorSpecific            = 50,
    effCanDo                     = 51,
    effGetTailSize               = 52,
    effIdle                      = 53, // retired
    effGetIcon                   = 54, // retired
    effSetViewPosition           = 55, // retired
    effGetParameterProperties    = 56,
    effKeysRequired              = 57, // retired
    effGetVstVersion             = 58,
    effEditKeyDown               = 59,
    effEditKeyUp                 = 60,
    effSetEditKnobMode           = 61,
    effGetMidiProgramName        = 62,
    effGetCurrentMidiProgram     = 63,
    effGetMidiProgramCategory    = 64,
    effHasMidiProgramsChanged    = 65,
    effGetMidiKeyName            = 66,
    effBeginSetProgram           = 67,
    effEndSetProgram             = 68,
    effGetSpeakerArrangement     = 69,
    effShellGetNextPlugin        = 70,
    effStartProcess              = 71,
    effStopProcess               = 72,
    effSetTotalSampleToProcess   = 73,
    effSetPanLaw                 = 74,
    effBeginLoadBank             = 75,
    effBeginLoadProgram          = 76,
    effSetProcessPrecision       = 77,
    effGetNumMidiInputChannels   = 78,
    effGetNumMidiOutputChannels  = 79,
};

/// Host opcodes, plug-in to host (the ones this code base uses or answers).
enum AudioMasterOpcodes : std::int32_t
{
    audioMasterAutomate         = 0,
    audioMasterVersion          = 1,
    audioMasterCurrentId        = 2,
    audioMasterIdle             = 3,
    audioMasterGetTime          = 7,
    audioMasterProcessEvents    = 8,
    audioMasterIOChanged        = 13,
    audioMasterSizeWindow       = 15,
    audioMasterGetSampleRate    = 16,
    audioMasterGetBlockSize     = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState     = 24,
    audioMasterGetVendorString  = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo            = 37,
    audioMasterGetLanguage      = 38,
    audioMasterUpdateDisplay    = 42,
    audioMasterBeginEdit        = 43,
    audioMasterEndEdit          = 44,
};

/// Answers of effGetPlugCategory.
enum VstPlugCategory : std::int32_t
{
    kPlugCategUnknown = 0,
    kPlugCategEffect  = 1,
    kPlugCategSynth   = 2,
};

/// Text buffer sizes the host provides, terminator included.
constexpr int kVstMaxProgNameLen   = 24;
constexpr int kVstMaxParamStrLen   = 8;
constexpr int kVstMaxParamNameLen  = 32; // what hosts provide for names in practice
constexpr int kVstMaxVendorStrLen  = 64;
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxEffectNameLen = 32;

/// The VST version a 2.4 plug-in reports.
constexpr std::int32_t kVstVersion = 2400;

/// The editor's rectangle, answered through effEditGetRect.
struct ERect
{
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};
static_assert(sizeof(ERect) == 8);

/// The host's transport, answered by audioMasterGetTime.
struct VstTimeInfo
{
    double       samplePos;
    double       sampleRate;
    double       nanoSeconds;
    double       ppqPos;
    double       tempo;
    double       barStartPos;
    double       cycleStartPos;
    double       cycleEndPos;
    std::int32_t timeSigNumerator;
    std::int32_t timeSigDenominator;
    std::int32_t smpteOffset;
    std::int32_t smpteFrameRate;
    std::int32_t samplesToNextClock;
    std::int32_t flags; ///< VstTimeInfoFlags
};
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(VstTimeInfo) == 88);

enum VstTimeInfoFlags : std::int32_t
{
    kVstTransportChanged   = 1 << 0,
    kVstTransportPlaying   = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstNanosValid         = 1 << 8,
    kVstPpqPosValid        = 1 << 9,
    kVstTempoValid         = 1 << 10,
    kVstBarsValid          = 1 << 11,
    kVstCyclePosValid      = 1 << 12,
    kVstTimeSigValid       = 1 << 13,
    kVstSmpteValid         = 1 << 14,
    kVstClockValid         = 1 << 15,
};

/// The head of a speaker arrangement: its type and channel count. The speaker
/// records that follow are not read.
struct VstSpeakerArrangementHead
{
    std::int32_t type;
    std::int32_t numChannels;
};
static_assert(sizeof(VstSpeakerArrangementHead) == 8);
