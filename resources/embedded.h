// The editor's pictures and read-out font, built into the plug-in as byte arrays.
// resources/CMakeLists.txt turns the committed files into one generated source at
// build time; nothing is read from disk at run time.
//
//     std::span<const std::uint8_t> bytes = embeddedResource(resourceReadoutFont);
//     Font font(bytes.data(), bytes.size());
//
// The pictures are decoded with loadEmbeddedPicture (src/embeddedpicture.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct EmbeddedResource
{
    std::string_view              name;  // file name, e.g. "background.jpg"
    std::span<const std::uint8_t> bytes; // the file's bytes, unchanged
};

/// Every embedded resource, in a fixed order.
std::span<const EmbeddedResource> embeddedResources();

/// The bytes of the resource called `name`; empty when there is no such resource.
std::span<const std::uint8_t> embeddedResource(std::string_view name);

// The names, by what each resource is for.
inline constexpr std::string_view resourceBackground     = "background.jpg";     // JPEG, 1241 x 671
inline constexpr std::string_view resourceReadoutFont    = "Manrope-Medium.ttf"; // TrueType
inline constexpr std::string_view resourceSwitchOn       = "switch-on.png";      // 132 x 51, ON lit
inline constexpr std::string_view resourceSwitchOff      = "switch-off.png";     // 132 x 51, OFF lit
inline constexpr std::string_view resourceKnobCaps       = "knob-caps.png";      // 1241 x 671 overlay
inline constexpr std::string_view resourceKnobFilmstrip  = "knob-filmstrip.png"; // 260 frames of 84 x 84
inline constexpr std::string_view resourceFBLit          = "fb-lit.png";         // 14 x 11
inline constexpr std::string_view resourceFBUnlit        = "fb-unlit.png";       // 14 x 11
inline constexpr std::string_view resourceFFLit          = "ff-lit.png";         // 13 x 11
inline constexpr std::string_view resourceFFUnlit        = "ff-unlit.png";       // 13 x 11
inline constexpr std::string_view resourceSliderHandle   = "slider-handle.png";  // 41 x 84
