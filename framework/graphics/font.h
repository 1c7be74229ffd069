// Font and fillText: text drawn from a TrueType font.
//
//     Font font(ttfBytes, ttfSize);
//     fillText(image, font, "-24 dB", 19, 0.5f, RGBA(233, 233, 233, 255), w * 0.5f, h * 0.5f,
//              HorizontalAlignment::center, VerticalAlignment::center);
//
// The font size is the em size in pixels. Glyphs are placed on whole pixels, and
// a position is split into whole and fractional pixels before anything else is
// computed, so drawing at a position moved by whole pixels gives the same pixels
// moved by as much: a text drawn piecewise into sub-images of several dirty
// rectangles (each with the position moved by the sub-image's origin) joins into
// exactly the text of one full draw.
//
// Glyph coverage is rendered once per (size, glyph) and cached in the font; after
// the first draw of a text at a size, drawing it again allocates nothing. The
// cache is shared safely by threads drawing with the same font at the same time.
#pragma once

#include "framework/core/memory.h"
#include "framework/graphics/image.h"

#include <cstddef>
#include <string_view>

// Every alignment places the text by the pen's travel and the font's line
// metrics, never by the ink: blanks count like any other character, and the
// baseline lies where the font, the size and the position put it, whatever the
// characters. A read-out whose digits change keeps its baseline.
enum class HorizontalAlignment
{
    left,   // the pen starts at x
    center, // the middle of the pen's travel (every advance, blanks included) lies at x
    right,  // the pen ends at x
};

enum class VerticalAlignment
{
    baseline, // the baseline lies at y
    top,      // the font's ascent lies at y
    center,   // the middle between the font's ascent and descent lies at y
    bottom,   // the font's descent lies at y
};

class Font
{
public:
    /// Reads a TrueType font from `size` bytes, which are copied. Bytes that are no
    /// usable font give a font that draws nothing.
    Font(const void* ttfBytes, std::size_t size);
    ~Font();
    Font(const Font&)            = delete;
    Font& operator=(const Font&) = delete;

    bool valid() const;

    struct Impl;

private:
    friend void fillText(ImageRef, Font&, std::string_view, float, float, RGBA, float, float, HorizontalAlignment,
                         VerticalAlignment);
    Owned<Impl> impl_;
};

/// Draws UTF-8 `text` in `color` (blended by glyph coverage and the colour's
/// alpha), clipped to the image. `letterSpacingPx` is added between glyphs.
void fillText(ImageRef image, Font& font, std::string_view text, float fontSizePx, float letterSpacingPx, RGBA color,
              float positionX, float positionY, HorizontalAlignment horizontalAlignment,
              VerticalAlignment verticalAlignment);
