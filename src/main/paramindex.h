// The plug-in's parameters by name: their indices in the client's list, the
// kind of each, and typed access to them for the processing and the editor.
//
//     FloatParameter& threshold = floatParameter(client, paramThreshold);
//     bool processing = boolParameter(client, paramOnOff).valueAtomic();   // audio thread: one load
//
// floatParameter and boolParameter check the name against paramKinds (an
// assert that folds away for a constant name); MorvaneClient::buildParameters
// checks once that the list it builds has those kinds. Neither takes a lock
// or allocates.
#pragma once

#include "client/params.h"
#include "framework/client/client.h"

#include <cassert>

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

/// Which parameter class holds each parameter.
enum class ParamKind
{
    floating, ///< FloatParameter
    boolean,  ///< BoolParameter
};

/// The kind of each parameter, by index.
inline constexpr ParamKind paramKinds[numMorvaneParams] = {
    ParamKind::floating, // Threshold
    ParamKind::floating, // Attack
    ParamKind::floating, // Release
    ParamKind::floating, // Ratio
    ParamKind::floating, // Knee
    ParamKind::floating, // Gain
    ParamKind::floating, // Detector Highpass
    ParamKind::boolean,  // Detector Input
    ParamKind::floating, // Drive
    ParamKind::floating, // Wet/Dry
    ParamKind::boolean,  // Auto-Gain
    ParamKind::boolean,  // on/off
};

/// The float parameter `name` of `client`'s list.
inline FloatParameter& floatParameter(const Client& client, MorvaneParam name)
{
    assert(name >= 0 && name < numMorvaneParams && paramKinds[name] == ParamKind::floating);
    return *static_cast<FloatParameter*>(client.params()[name]);
}

/// The switch `name` of `client`'s list.
inline BoolParameter& boolParameter(const Client& client, MorvaneParam name)
{
    assert(name >= 0 && name < numMorvaneParams && paramKinds[name] == ParamKind::boolean);
    return *static_cast<BoolParameter*>(client.params()[name]);
}

/// True when every entry of `params` is of the class paramKinds names for it.
inline bool hasParamKinds(const Vec<Parameter*>& params)
{
    if (params.length() != numMorvaneParams)
        return false;
    for (int i = 0; i < numMorvaneParams; ++i) {
        const bool isFloat = dynamic_cast<const FloatParameter*>(params[i]) != nullptr;
        const bool isBool  = dynamic_cast<const BoolParameter*>(params[i]) != nullptr;
        if (paramKinds[i] == ParamKind::floating ? !isFloat : !isBool)
            return false;
    }
    return true;
}
