// Reading how an embedded picture is stored, from its bytes: the PNG header and
// chunk list, the JPEG frame header. Also a decoded picture that frees itself.
#pragma once

#include "embeddedpicture.h"
#include "framework/core/memory.h"
#include "framework/graphics/image.h"
#include "resources/embedded.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct FreeImage
{
    void operator()(OwnedImage* image) const noexcept { destroyFree(image); }
};
using Picture = std::unique_ptr<OwnedImage, FreeImage>;

/// The embedded resource `name` decoded by the editor's picture loader, which ends
/// the program when it cannot.
inline Picture decodeResource(std::string_view name) { return Picture(loadEmbeddedPicture(name)); }

inline std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

inline std::uint16_t bigEndian16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }

struct PngForm
{
    std::uint32_t            width = 0, height = 0;
    int                      bitDepth = 0;
    int                      colourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    bool                     interlaced = false;
    std::vector<std::string> chunks;         // chunk types in file order

    bool hasChunk(std::string_view type) const
    {
        for (const std::string& c : chunks)
            if (c == type)
                return true;
        return false;
    }
};

/// The header and chunk list of a PNG file; nothing when the bytes are not a well-formed PNG.
inline std::optional<PngForm> readPngForm(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (bytes.size() < 33 || !std::equal(signature, signature + 8, bytes.begin()))
        return std::nullopt;
    PngForm form;
    std::size_t at = 8;
    while (at + 12 <= bytes.size())
    {
        const std::uint32_t length = bigEndian32(&bytes[at]);
        const std::string   type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        if (at + 12 + std::size_t(length) > bytes.size())
            return std::nullopt;
        if (type == "IHDR")
        {
            const std::uint8_t* h = &bytes[at + 8];
            form.width = bigEndian32(h);
            form.height = bigEndian32(h + 4);
            form.bitDepth = h[8];
            form.colourType = h[9];
            form.interlaced = h[12] != 0;
        }
        form.chunks.push_back(type);
        at += 12 + length;
        if (type == "IEND")
            return form;
    }
    return std::nullopt;
}

struct JpegForm
{
    int  frameMarker = 0; // 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ...
    int  precision = 0;
    int  width = 0, height = 0;
    std::vector<int> samplingFactors; // per component, horizontal << 4 | vertical
};

/// The frame header of a JPEG file; nothing when none is found before the scan.
inline std::optional<JpegForm> readJpegForm(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xff || bytes[1] != 0xd8)
        return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xff)
    {
        const int marker = bytes[at + 1];
        const std::size_t length = bigEndian16(&bytes[at + 2]);
        if (at + 2 + length > bytes.size())
            return std::nullopt;
        const bool isFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (isFrame)
        {
            const std::uint8_t* f = &bytes[at + 4];
            JpegForm form;
            form.frameMarker = marker;
            form.precision = f[0];
            form.height = bigEndian16(f + 1);
            form.width = bigEndian16(f + 3);
            for (int c = 0; c < f[5]; ++c)
                form.samplingFactors.push_back(f[6 + 3 * c + 1]);
            return form;
        }
        if (marker == 0xda)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}
