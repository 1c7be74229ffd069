/*
 * Formats a number with its unit into a shared fixed-size text that any thread can set, and draws
 * that text centred in the box for each dirty rectangle.
 */
#include "vlngui/floatlabel.h"

#include "framework/graphics/font.h"

#include <cstdio>
#include <limits>

FloatLabel::FloatLabel(UIContext* context, Font* font, const char* unit, RGBA colour)
    : UIElement(context, flagRaw), font_(font), colour_(colour), unit_(unit)
{
}

void FloatLabel::setFloat(float value)
{
    // Infinity prints through "%4.2f" as " inf", padded to four characters.
    const float v = value < -96.0f ? std::numeric_limits<float>::infinity() : value;
    char buffer[maxLength + 1];
    const int written = std::snprintf(buffer, sizeof buffer, "%4.2f %s", static_cast<double>(v), unit_);
    // snprintf reports the untruncated length, so the length is clamped to the nine bytes the
    // buffer kept, and a negative error result becomes an empty text. For example, "-12.50 dB" is
    // exactly nine characters.
    const int length = written < 0 ? 0 : (written < maxLength ? written : maxLength);
    text_.store(std::string_view(buffer, static_cast<std::size_t>(length)));
    setDirtyWhole();
}

std::string FloatLabel::text() const
{
    char buffer[maxLength];
    return std::string(buffer, static_cast<std::size_t>(text_.load(buffer)));
}

void FloatLabel::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    char buffer[maxLength];
    const std::string_view text(buffer, static_cast<std::size_t>(text_.load(buffer)));
    if (text.empty())
        return;
    const Box   box = position();
    // The anchor is the box centre in element coordinates, and the crop's corner is subtracted
    // below.
    const float anchorX = static_cast<float>(box.width()) * 0.5f;
    const float anchorY = static_cast<float>(box.height()) * 0.5f;
    for (const Box& r : dirtyRects) {
        if (r.empty())
            continue;
        fillText(rawMap.cropImageRef(r), *font_, text, textSize_, letterSpacing_, colour_,
                 anchorX - static_cast<float>(r.minX), anchorY - static_cast<float>(r.minY), HorizontalAlignment::center,
                 VerticalAlignment::center);
    }
}
