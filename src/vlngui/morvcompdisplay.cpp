#include "vlngui/morvcompdisplay.h"

#include "vlngui/draw.h"
#include "vlngui/shared.h"

#include <climits>
#include <cmath>
#include <optional>

namespace {

/// A position rounded half away from zero. Not-a-number has no position;
/// infinite and huge values saturate at 2^24 pixels, far outside any box.
std::optional<int> pixelPosition(float v)
{
    constexpr float limit = 16777216.0f;
    if (std::isnan(v))
        return std::nullopt;
    return static_cast<int>(std::roundf(std::fmax(-limit, std::fmin(v, limit))));
}

} // namespace

MorvCompDisplay::MorvCompDisplay(UIContext* context, FloatParameter* threshold, FloatParameter* knee,
                                 FloatParameter* ratio)
    : UIElement(context, flagRaw), threshold_(threshold), knee_(knee), ratio_(ratio)
{
    threshold_->addListener(this);
    knee_->addListener(this);
    ratio_->addListener(this);
}

MorvCompDisplay::~MorvCompDisplay()
{
    threshold_->removeListener(this);
    knee_->removeListener(this);
    ratio_->removeListener(this);
}

void MorvCompDisplay::onParameterChanged(Parameter*) { setDirtyWhole(); }
void MorvCompDisplay::onBeginParameterEdit(Parameter*) {}
void MorvCompDisplay::onEndParameterEdit(Parameter*) {}

void MorvCompDisplay::setInput(float level)
{
    input_.store(level);
    setDirtyWhole();
}

void MorvCompDisplay::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    const int   W = rawMap.w, H = rawMap.h;
    const float w1 = static_cast<float>(W - 1), h1 = static_cast<float>(H - 1);

    const double T = threshold_->value();
    const float  lin = static_cast<float>(std::pow(10.0, T / 20.0));
    const std::optional<int> tx = pixelPosition(w1 * lin);
    const std::optional<int> ty = pixelPosition(h1 - lin * h1);
    if (!tx || !ty)
        return; // no threshold point, no curve

    const float inv = static_cast<float>(1.0 / ratio_->value());
    const int   k = truncToPixel(static_cast<double>(W) * knee_->getNormalized());
    const int   halfK = k / 2;

    // An input that is not a number fills nothing.
    const int inX = pixelPosition(w1 * input_.load()).value_or(INT_MIN);

    // A ratio of 0 makes 1/R infinite: the rows then saturate far above the box,
    // or are not a number where an infinite slope meets a zero distance; the
    // pieces without an end row are left out.
    const std::optional<int> e = pixelPosition(static_cast<float>((W - 1) - *tx) * inv + static_cast<float>(*tx));
    const std::optional<int> m = pixelPosition(static_cast<float>(halfK) * inv + static_cast<float>(*tx));

    for (const Box& clip : dirtyRects) {
        if (clip.empty())
            continue;
        fillUnderLine(rawMap, 0, H - 1, *tx - halfK, *ty + halfK, lineColour, fillColour, inX, clip);
        if (k > 0 && m)
            quadCurve(rawMap, *tx - halfK, *ty + halfK, *tx, *ty, *tx + halfK, H - 2 - *m, kneeColour, fillColour, inX,
                      clip);
        if (*tx + halfK < W - 2 && m && e)
            fillUnderLine(rawMap, *tx + halfK, H - 2 - *m, W - 1, H - 3 - *e, lineColour, fillColour, inX, clip);
    }
}
