// Pictures: RGBA pixels, a non-owning view (ImageRef) and an owning picture
// (OwnedImage), and loadOwnedImage, which decodes embedded PNG or JPEG bytes to
// 8-bit RGBA whatever the stored form.
//
//     OwnedImage* picture = loadOwnedImage(bytes, size);   // null when undecodable
//     RGBA& p = picture->toRef().pixel(x, y);
#pragma once

#include "framework/math/box.h"

#include <cstddef>
#include <cstdint>

struct RGBA
{
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr RGBA() = default;
    constexpr RGBA(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const RGBA&) const = default;
};
static_assert(sizeof(RGBA) == 4);

/// A view of RGBA pixels: width, height, row pitch in bytes, first pixel.
struct ImageRef
{
    int   w = 0, h = 0;
    long  pitch = 0; // bytes from one row to the next
    RGBA* pixels = nullptr;

    RGBA*       row(int y) { return reinterpret_cast<RGBA*>(reinterpret_cast<std::uint8_t*>(pixels) + pitch * y); }
    const RGBA* row(int y) const { return reinterpret_cast<const RGBA*>(reinterpret_cast<const std::uint8_t*>(pixels) + pitch * y); }
    RGBA&       pixel(int x, int y) { return row(y)[x]; }
    const RGBA& pixel(int x, int y) const { return row(y)[x]; }

    /// The part of this view inside `b` (which must lie within the view): same pitch,
    /// first pixel at (b.minX, b.minY).
    ImageRef cropImageRef(const Box& b) const
    {
        ImageRef r;
        r.w = b.width();
        r.h = b.height();
        r.pitch = pitch;
        r.pixels = const_cast<RGBA*>(row(b.minY)) + b.minX;
        return r;
    }
};

/// A view of 8-bit single-channel pixels (an opacity buffer).
struct ImageRefL8
{
    int           w = 0, h = 0;
    long          pitch = 0; // bytes from one row to the next
    std::uint8_t* pixels = nullptr;

    std::uint8_t*       row(int y) { return pixels + pitch * y; }
    const std::uint8_t* row(int y) const { return pixels + pitch * y; }
};

/// A picture that owns its pixels (tightly packed rows).
class OwnedImage
{
public:
    OwnedImage() = default;
    OwnedImage(int width, int height); // pixels zero-filled
    ~OwnedImage();

    OwnedImage(const OwnedImage&)            = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;

    void size(int width, int height); // reallocates, zero-filled

    int      width() const { return w_; }
    int      height() const { return h_; }
    ImageRef toRef() const { return ImageRef{w_, h_, static_cast<long>(w_) * 4, pixels_}; }
    RGBA&       pixel(int x, int y) { return pixels_[static_cast<long>(y) * w_ + x]; }
    const RGBA& pixel(int x, int y) const { return pixels_[static_cast<long>(y) * w_ + x]; }

private:
    int   w_ = 0, h_ = 0;
    RGBA* pixels_ = nullptr;
};

/// Decodes a PNG (any stored form) or baseline JPEG into a new OwnedImage of 8-bit
/// RGBA, allocated with mallocNew (free with destroyFree). Returns null for bytes
/// that are not a decodable picture.
OwnedImage* loadOwnedImage(const void* bytes, std::size_t size);
