// The plug-in's parameters: one row each in paramTable (index, host name, unit
// label, range, default, kind), and typed access to them for the processing
// and the editor. The client's list is built from the table, so changing a
// name, a range or a default is a change of one row.
//
//     FloatParameter& threshold = floatParameter(client, paramThreshold);
//     bool processing = boolParameter(client, paramOnOff).valueAtomic();   // audio thread: one load
//     float lowest = paramTable[paramThreshold].min;                        // -48 dB
//     client.setParameterFromHost(paramRatio, paramToNormalized(paramRatio, 8.0));
//
// floatParameter and boolParameter check the name against the table's kind (an
// assert that folds away for a constant name); MorvaneClient::buildParameters
// checks once that the list it builds has those kinds. Neither takes a lock
// or allocates.
#pragma once

#include "client/params.h"
#include "framework/client/client.h"

#include <cassert>

/// Parameter indices, shared by the processing, the editor and the tests. Where
/// the host's name does not say what a value means, the enumerator does.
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
    paramManualMakeup     = 10, ///< "Auto-Gain" to the host; true: manual makeup gain from Gain
    paramOnOff            = 11, ///< true: processing, false: bypass
    numMorvaneParams      = 12,
};

/// Which parameter class holds each parameter.
enum class ParamKind
{
    floating, ///< LinearFloatParameter
    boolean,  ///< BoolParameter
};

/// One parameter as the host sees it. The range and the default are 32-bit
/// floats, as the parameter classes take them; a switch runs from 0 to 1, has
/// no unit label and is on by default when `defaultValue` is 1.
struct ParamRow
{
    MorvaneParam index;
    const char*  name;
    const char*  label;
    float        min, max, defaultValue;
    ParamKind    kind;
};

/// Every parameter, in the order of the client's list.
inline constexpr ParamRow paramTable[numMorvaneParams] = {
    {paramThreshold,        "Threshold",         "dB", -48.0f, 0.0f,    -6.0f,    ParamKind::floating},
    {paramAttack,           "Attack",            "ms", 0.001f, 300.0f,  20.0f,    ParamKind::floating},
    {paramRelease,          "Release",           "ms", 20.0f,  5000.0f, 1000.0f,  ParamKind::floating},
    {paramRatio,            "Ratio",             "",   1.0f,   20.0f,   4.0f,     ParamKind::floating},
    {paramKnee,             "Knee",              "dB", 0.0f,   6.0f,    3.0f,     ParamKind::floating},
    {paramGain,             "Gain",              "dB", 0.0f,   24.0f,   0.0f,     ParamKind::floating},
    {paramDetectorHighpass, "Detector Highpass", "Hz", 0.0f,   150.0f,  0.0f,     ParamKind::floating},
    {paramDetectorInput,    "Detector Input",    "",   0.0f,   1.0f,    0.0f,     ParamKind::boolean},
    {paramDrive,            "Drive",             "",   0.0f,   10.0f,   0.0f,     ParamKind::floating},
    {paramWetDry,           "Wet/Dry",           "%",  0.0f,   100.0f,  100.0f,   ParamKind::floating},
    {paramManualMakeup,     "Auto-Gain",         "",   0.0f,   1.0f,    0.0f,     ParamKind::boolean},
    {paramOnOff,            "on/off",            "",   0.0f,   1.0f,    1.0f,     ParamKind::boolean},
};

/// True when every row sits at its own index, holds its default within its
/// range and, for a switch, is the plain 0-to-1 switch without a label.
consteval bool paramTableIsConsistent()
{
    for (int i = 0; i < numMorvaneParams; ++i) {
        const ParamRow& row = paramTable[i];
        if (row.index != i || !(row.min < row.max) || row.defaultValue < row.min || row.defaultValue > row.max)
            return false;
        if (row.kind == ParamKind::boolean &&
            (row.min != 0.0f || row.max != 1.0f || (row.defaultValue != 0.0f && row.defaultValue != 1.0f) ||
             row.label[0] != '\0'))
            return false;
    }
    return true;
}
static_assert(paramTableIsConsistent(), "a row out of place, a default out of range or an odd switch");

/// What a host sends to set parameter `index` to `value` in its own unit (a
/// switch: 0 or 1): the position of `value` in the row's range, not clamped.
constexpr double paramToNormalized(int index, double value)
{
    const ParamRow& row = paramTable[index];
    return (value - row.min) / (static_cast<double>(row.max) - row.min);
}

/// The value in its own unit that the host's `normalized` stands for, not clamped.
constexpr double paramFromNormalized(int index, double normalized)
{
    const ParamRow& row = paramTable[index];
    return (static_cast<double>(row.max) - row.min) * normalized + row.min;
}

/// The float parameter `name` of `client`'s list.
inline FloatParameter& floatParameter(const Client& client, MorvaneParam name)
{
    assert(name >= 0 && name < numMorvaneParams && paramTable[name].kind == ParamKind::floating);
    return *static_cast<FloatParameter*>(client.params()[name]);
}

/// The switch `name` of `client`'s list.
inline BoolParameter& boolParameter(const Client& client, MorvaneParam name)
{
    assert(name >= 0 && name < numMorvaneParams && paramTable[name].kind == ParamKind::boolean);
    return *static_cast<BoolParameter*>(client.params()[name]);
}

/// True when every entry of `params` is of the class paramTable names for it.
inline bool hasParamKinds(const Vec<Parameter*>& params)
{
    if (params.length() != numMorvaneParams)
        return false;
    for (int i = 0; i < numMorvaneParams; ++i) {
        const bool isFloat = dynamic_cast<const FloatParameter*>(params[i]) != nullptr;
        const bool isBool  = dynamic_cast<const BoolParameter*>(params[i]) != nullptr;
        if (paramTable[i].kind == ParamKind::floating ? !isFloat : !isBool)
            return false;
    }
    return true;
}
