/*
 * Draws two kinds of level bar. FFTDisplay keeps eight atomic values and, on each raw draw, turns
 * each value into a bar top and paints the dirty part of its area pixel by pixel. When it is built
 * with a float parameter, bar 0 is refreshed from that parameter at draw time, and parameter
 * changes only trigger redraws. SingleDisplay stores a log-scaled level and a reduction. Its
 * buffered draw builds the shaded bar, the darker section and the marker, lays a picture over
 * them, and writes both colour and coverage. Every setter marks the element dirty.
 */
#include "vlngui/fftdisplay.h"

#include "blend/pictureblend.h"
#include "taliso/util/scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// ---- FFTDisplay --------------------------------------------------------------

FFTDisplay::FFTDisplay(UIContext* context) : UIElement(context, flagRaw) {}

FFTDisplay::FFTDisplay(UIContext* context, FloatParameter* parameter) : UIElement(context, flagRaw)
{
    parameter_ = parameter;
    parameter_->addListener(this);
    // Only this constructor sets the flag, so update reads the parameter only when parameter_ is
    // non-null.
    followsParameter_ = true;
}

FFTDisplay::~FFTDisplay()
{
    // Unregistering keeps the parameter from calling into a destroyed display.
    if (parameter_)
        parameter_->removeListener(this);
}

void FFTDisplay::initialize(int width, int height, RGBA colour)
{
    width_.store(width);
    height_.store(height);
    barColour_.store(colour);
    setDirtyWhole();
}

void FFTDisplay::setValues(std::span<const float> values)
{
    // Values beyond the eighth are ignored, and with fewer values the remaining bars keep their
    // old values.
    const std::size_t count = std::min<std::size_t>(values.size(), barCount);
    for (std::size_t i = 0; i < count; ++i)
        values_[i].store(values[i]);
    setDirtyWhole();
}

void FFTDisplay::setValue(int index, float value)
{
    // Out-of-range indices return early instead of writing past the array.
    if (index < 0 || index >= barCount)
        return;
    values_[index].store(value);
    setDirtyWhole();
}

void FFTDisplay::update()
{
    if (followsParameter_)
        values_[0].store(static_cast<float>(parameter_->valueAtomic()));
}

void FFTDisplay::onParameterChanged(Parameter*) { setDirtyWhole(); }
void FFTDisplay::onBeginParameterEdit(Parameter*) {}
void FFTDisplay::onEndParameterEdit(Parameter*) {}

void FFTDisplay::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    // Bar 0 picks up the parameter's latest value at each draw, which onParameterChanged triggers
    // by marking dirty.
    update();
    const int  width = width_.load(), height = height_.load();
    const RGBA bar = barColour_.load();
    // Clipping the area to the image keeps every write below in bounds, even when initialize asked
    // for a larger area.
    const Box  area = Box(0, 0, width, height).intersection(Box(0, 0, rawMap.w, rawMap.h));
    if (area.empty())
        return;

    int top[barCount];
    for (int i = 0; i < barCount; ++i)
        top[i] = height - truncToPixel(static_cast<float>(height) * values_[i].load());
    const float barWidth = static_cast<float>(width) * 0.125f;

    for (const Box& dirty : dirtyRects) {
        const Box r = dirty.intersection(area);
        for (int y = r.minY; y < r.maxY; ++y) {
            RGBA* row = rawMap.row(y);
            for (int x = r.minX; x < r.maxX; ++x) {
                // Each bar is an eighth of the width wide: a width of 80 gives 10-pixel bars, so x
                // = 35 falls in bar 3. The clamp keeps rounding at the right edge within bar 7.
                const int i = std::min(static_cast<int>(static_cast<float>(x) / barWidth), barCount - 1);
                row[x] = y < top[i] ? backgroundColour : bar;
            }
        }
    }
}

// ---- SingleDisplay -------------------------------------------------------------

namespace {

/// The level scale that every SingleDisplay shares. Every initialize of a display
/// gives it the same ranges, so it is set up once, on first use, and from then on
/// only read: setValue on one thread never meets a rewrite from another.
LogToLinearScale& levelScale()
{
    // A function-local static is initialised once, even when several threads reach it.
    static LogToLinearScale scale = [] {
        LogToLinearScale s;
        s.initialize({0.00001f, 1.0f}, {0.00001f, 1.0f});
        return s;
    }();
    return scale;
}

} // namespace

SingleDisplay::SingleDisplay(UIContext* context, const OwnedImage* picture, Parameter* parameter, Font* font)
    : UIBufferedElementRaw(context, flagRaw), picture_(picture), parameter_(parameter), font_(font)
{
}

void SingleDisplay::initialize(int width, int height, RGBA colour)
{
    // Setting the scale up here means setValue never pays for the first-time initialisation.
    levelScale();
    width_.store(width);
    height_.store(height);
    barColour_.store(colour);
    // The subtraction saturates: a channel of 40 becomes 0 and 224 becomes 124, while alpha is
    // kept.
    auto darker = [](std::uint8_t c) { return static_cast<std::uint8_t>(std::max<int>(c, 100) - 100); };
    reductionColour_.store(RGBA(darker(colour.r), darker(colour.g), darker(colour.b), colour.a));
    setDirtyWhole();
}

void SingleDisplay::setValue(float value, float reduction)
{
    level_.store(levelScale().convert(value));
    reduction_.store(reduction);
    setDirtyWhole();
}

std::string_view SingleDisplay::greductionString()
{
    const float reduction = reduction_.load();
    if (reduction != 0.0f)
        std::snprintf(reductionText_, 5, "-%.0fdb", static_cast<double>(std::fabs(reduction)));
    return std::string_view(reductionText_);
}

void SingleDisplay::onDrawBufferedRaw(ImageRef colorBuffer, ImageRefL8 opacityBuffer)
{
    const int W = width_.load(), H = height_.load();
    if (H <= 0 || W <= 0)
        return;
    const int half = W / 2;

    const RGBA  bar = barColour_.load(), reductionColour = reductionColour_.load();
    const float level = level_.load(), reduction = reduction_.load();
    // With H = 200 and a level of 0.25, top = 150, so the bar covers rows 150 to 199.
    const int   top = H - truncToPixel(static_cast<float>(H) * level);
    // The marker row is measured from the top: a normalised value of 0.75 with H = 200 gives m =
    // 50.
    const int   m = truncToPixel((1.0 - parameter_->getNormalized()) * static_cast<double>(H));
    const float topF = static_cast<float>(top);
    // r = top × (1 + reduction): with top = 150 and a reduction of 0.1, r = 165, so rows 150 to
    // 164 take the darker colour.
    const int   r = truncToPixel(topF * reduction + topF);

    const int endX = std::min(W, colorBuffer.w), endY = std::min(H, colorBuffer.h);
    for (int y = 0; y < endY; ++y) {
        RGBA*         out = colorBuffer.row(y);
        std::uint8_t* opacity = opacityBuffer.row(y);
        // The marker spans rows m − 1 to m + 1, drawn full width on row m and only at the first
        // and last columns on the other two rows.
        const bool    markerRow = m - 1 <= y && y <= m + 1;
        for (int x = 0; x < endX; ++x) {
            // Outside the picture, a default RGBA is used.
            const RGBA p = x < picture_->width() && y < picture_->height() ? picture_->pixel(x, y) : RGBA();
            RGBA       b;
            if (y < top) {
                b = backgroundColour;
            } else {
                const RGBA S = y < r ? reductionColour : bar;
                // Channels darken with distance from the centre column: for W = 20, column 0 loses
                // 10 from each of red, green and blue, so red 40 becomes 30.
                const int  shade = std::abs(x - half);
                auto       channel = [shade](std::uint8_t c) { return static_cast<std::uint8_t>(std::max(c - shade, 0)); };
                b = RGBA(channel(S.r), channel(S.g), channel(S.b), S.a);
            }
            const bool marker = markerRow && (x == 0 || x == W - 1 || y == m);
            const RGBA base = marker ? markerColour : b;
            // The picture keeps weight p.a, so an opaque picture pixel replaces the base and a
            // transparent one leaves the base.
            out[x] = blendPixel(p, base, p.a);
            // The picture laid over the base covers what the base covers and, by
            // its own alpha, the rest: p.a + base.a (255 - p.a) / 255.
            opacity[x] = blendChannel(255, base.a, p.a);
        }
    }
}
