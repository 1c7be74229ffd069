// PluginInfo: what a plug-in is, as its client describes it once at construction.
#pragma once

#include <cstdint>

/// The plug-in's category as the client states it (not every plug-in format reports it).
enum PluginCategory : std::int32_t
{
    effectAnalysisAndMetering = 0,
    effectDelay               = 1,
    effectDistortion          = 2,
    effectDynamics            = 3,
    effectEQ                  = 4,
    effectReverb              = 5,
    effectOther               = 6,
    instrumentSynthesizer     = 7,
    instrumentOther           = 8,
};

struct PluginVersion
{
    std::int32_t major = 1;
    std::int32_t minor = 0;
    std::int32_t patch = 0;

    /// The plug-in version as a VST host sees it: 1000 major + 100 minor + 10 patch.
    constexpr std::int32_t toVSTVersion() const { return 1000 * major + 100 * minor + 10 * patch; }
};

/// Four characters as one 32-bit integer, the first character in the most significant byte.
constexpr std::int32_t fourCharCode(const char (&id)[4])
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(id[0])) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(id[1])) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(id[2])) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(id[3])));
}

/// The plug-in description. Texts are zero-terminated constants kept by reference.
struct PluginInfo
{
    const char*    vendorName          = "";
    char           vendorUniqueID[4]   = {'N', 'o', 'n', 'e'};
    const char*    vendorSupportEmail  = "";
    const char*    pluginName          = "";
    const char*    pluginHomepage      = "";
    char           pluginUniqueID[4]   = {'N', 'o', 'n', 'e'};
    PluginVersion  publicVersion;
    bool           hasGUI              = false;
    bool           isSynth             = false;
    bool           receivesMIDI        = false;
    PluginCategory category            = effectOther;
    const char*    vstBundleIdentifier = "";
    const char*    auBundleIdentifier  = "";
    const char*    aaxBundleIdentifier = "";
};
