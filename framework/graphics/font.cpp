#include "framework/graphics/font.h"

#include "framework/core/memory.h"
#include "framework/graphics/blend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#define STBTT_malloc(size, user) ((void)(user), mallocOrDie(size))
#define STBTT_free(p, user) ((void)(user), std::free(p))
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace {

/// One glyph rendered at one size: its ink, trimmed to the rows and columns that
/// have coverage, placed relative to the pen position on the baseline.
struct Glyph
{
    int           x0 = 0, y0 = 0; // top-left corner of the ink relative to the pen (y down)
    int           w = 0, h = 0;   // 0 × 0 for a glyph without ink
    float         advance = 0;    // in pixels
    std::uint8_t* coverage = nullptr;
};

std::uint64_t glyphKey(float size, int glyphIndex)
{
    std::uint32_t bits;
    std::memcpy(&bits, &size, sizeof bits);
    return (std::uint64_t{bits} << 32) | static_cast<std::uint32_t>(glyphIndex);
}

/// Reads one code point of UTF-8 at text[i] and moves i past it; malformed
/// bytes read as U+FFFD.
int nextCodePoint(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra, cp;
    if ((lead & 0xe0) == 0xc0) {
        extra = 1;
        cp = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        extra = 2;
        cp = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0xfffd;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
            return 0xfffd;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3f);
    }
    return cp;
}

} // namespace

struct Font::Impl
{
    unsigned char* data = nullptr;
    stbtt_fontinfo info{};
    bool           ok = false;
    int            ascent = 0, descent = 0; // font units; descent is negative

    std::mutex                               mutex; // guards glyphs
    std::unordered_map<std::uint64_t, Glyph> glyphs;

    ~Impl()
    {
        for (auto& entry : glyphs)
            std::free(entry.second.coverage);
        std::free(data);
    }

    /// The glyph at this size, rendered on first use. Entries never move or go away
    /// while the font lives, so the reference stays valid after the lock is left.
    const Glyph& glyph(float size, float scale, int glyphIndex)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const std::uint64_t key = glyphKey(size, glyphIndex);
        auto found = glyphs.find(key);
        if (found != glyphs.end())
            return found->second;
        return glyphs.emplace(key, render(scale, glyphIndex)).first->second;
    }

    Glyph render(float scale, int glyphIndex) const
    {
        Glyph g;
        int advance = 0, leftBearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyphIndex, &advance, &leftBearing);
        g.advance = static_cast<float>(advance) * scale;
        int bx0, by0, bx1, by1;
        stbtt_GetGlyphBitmapBox(&info, glyphIndex, scale, scale, &bx0, &by0, &bx1, &by1);
        const int w = bx1 - bx0, h = by1 - by0;
        if (w <= 0 || h <= 0)
            return g;
        auto* full = static_cast<std::uint8_t*>(mallocOrDie(static_cast<std::size_t>(w) * h));
        stbtt_MakeGlyphBitmap(&info, full, w, h, w, scale, scale, glyphIndex);

        int left = w, right = -1, top = h, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (full[y * w + x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right >= 0) {
            g.x0 = bx0 + left;
            g.y0 = by0 + top;
            g.w = right - left + 1;
            g.h = bottom - top + 1;
            g.coverage = static_cast<std::uint8_t*>(mallocOrDie(static_cast<std::size_t>(g.w) * g.h));
            for (int y = 0; y < g.h; ++y)
                std::memcpy(g.coverage + y * g.w, full + (top + y) * w + left, static_cast<std::size_t>(g.w));
        }
        std::free(full);
        return g;
    }
};

Font::Font(const void* ttfBytes, std::size_t size) : impl_(mallocOwned<Impl>())
{
    if (!ttfBytes || size == 0 || size > 0x7fffffff)
        return;
    impl_->data = static_cast<unsigned char*>(mallocOrDie(size));
    std::memcpy(impl_->data, ttfBytes, size);
    const int offset = stbtt_GetFontOffsetForIndex(impl_->data, 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, impl_->data, offset))
        return;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &lineGap);
    impl_->ok = true;
}

Font::~Font() = default;

bool Font::valid() const { return impl_->ok; }

namespace {

/// Walks the glyphs of a text with the pen starting at 0, glyphs on whole pixels:
/// visit(glyph, penPixel) for each, and returns the pen position after the last.
template <typename Visit>
float layOut(Font::Impl& font, std::string_view text, float size, float scale, float letterSpacing, Visit&& visit)
{
    float pen = 0;
    int   previous = -1;
    for (std::size_t i = 0; i < text.size();) {
        const int index = stbtt_FindGlyphIndex(&font.info, nextCodePoint(text, i));
        if (previous >= 0)
            pen += letterSpacing + static_cast<float>(stbtt_GetGlyphKernAdvance(&font.info, previous, index)) * scale;
        const Glyph& g = font.glyph(size, scale, index);
        visit(g, static_cast<int>(std::floor(pen + 0.5f)));
        pen += g.advance;
        previous = index;
    }
    return pen;
}

int roundToInt(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

} // namespace

void fillText(ImageRef image, Font& font, std::string_view text, float fontSizePx, float letterSpacingPx, RGBA color,
              float positionX, float positionY, HorizontalAlignment horizontalAlignment,
              VerticalAlignment verticalAlignment)
{
    Font::Impl& f = *font.impl_;
    constexpr float far = 1e8f; // beyond any image; also rejects not-a-number
    if (!f.ok || text.empty() || !(fontSizePx > 0.0f) || !(std::fabs(positionX) < far) ||
        !(std::fabs(positionY) < far) || !(std::fabs(letterSpacingPx) < far))
        return;
    const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, fontSizePx);

    // Whole and fractional pixels apart: everything below depends on the
    // fractions only, and the whole pixels are added last.
    const float wholeX = std::floor(positionX), wholeY = std::floor(positionY);
    const float fracX = positionX - wholeX, fracY = positionY - wholeY;

    // The pen's travel over the whole text, blanks and letter spacing included.
    const float penEnd = layOut(f, text, fontSizePx, scale, letterSpacingPx, [](const Glyph&, int) {});

    int originX = 0;
    switch (horizontalAlignment) {
    case HorizontalAlignment::left:   originX = roundToInt(fracX); break;
    case HorizontalAlignment::center: originX = roundToInt(fracX - penEnd * 0.5f); break;
    case HorizontalAlignment::right:  originX = roundToInt(fracX - penEnd); break;
    }
    // The font's line metrics alone place the baseline: it never depends on the text.
    const float ascent = static_cast<float>(f.ascent) * scale, descent = static_cast<float>(f.descent) * scale;
    int originY = 0;
    switch (verticalAlignment) {
    case VerticalAlignment::baseline: originY = roundToInt(fracY); break;
    case VerticalAlignment::top:      originY = roundToInt(fracY + ascent); break;
    case VerticalAlignment::center:   originY = roundToInt(fracY + (ascent + descent) * 0.5f); break;
    case VerticalAlignment::bottom:   originY = roundToInt(fracY + descent); break;
    }
    originX += static_cast<int>(wholeX);
    originY += static_cast<int>(wholeY);

    layOut(f, text, fontSizePx, scale, letterSpacingPx, [&](const Glyph& g, int pen) {
        const int left = originX + pen + g.x0, top = originY + g.y0;
        const int firstX = std::max(left, 0), endX = std::min(left + g.w, image.w);
        const int firstY = std::max(top, 0), endY = std::min(top + g.h, image.h);
        for (int y = firstY; y < endY; ++y) {
            const std::uint8_t* coverage = g.coverage + (y - top) * g.w - left;
            RGBA*               row = image.row(y);
            for (int x = firstX; x < endX; ++x)
                if (coverage[x])
                    blendOver(row[x], color, (coverage[x] * color.a + 127) / 255);
        }
    });
}
