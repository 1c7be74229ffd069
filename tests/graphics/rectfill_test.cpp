/*
 * Checks aaFillRectFloat against a reference computed here. Each pixel of a 10×10 image filled
 * with `background` must become `color` blended by a weight, which is the global alpha (capped at
 * one) times the exact share of that pixel the rectangle covers. The cases cover fractional edges,
 * corners given in reverse order, a rectangle inside one pixel, one past every edge, and an alpha
 * above one. A global alpha of zero must leave the image unchanged.
 */
#include "framework/graphics/rectfill.h"
#include "pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr RGBA background{0, 100, 200, 255};
constexpr RGBA color{255, 0, 50, 0};

/// The pixel a fill with weight w (0..1) should leave over `background`.
RGBA blended(double w)
{
    // The weight is rounded to 0..255 and each channel is mixed with truncating division. For
    // example, w = 0.5 gives k = 128, so red = (255 × 128 + 0 × 127) / 255 = 128 and green = (0 ×
    // 128 + 100 × 127) / 255 = 49.
    const int k = static_cast<int>(w * 255.0 + 0.5);
    auto mix = [k](int c, int p) { return static_cast<std::uint8_t>((c * k + p * (255 - k)) / 255); };
    return RGBA(mix(color.r, background.r), mix(color.g, background.g), mix(color.b, background.b),
                mix(color.a, background.a));
}

} // namespace

TEST(RectFill, CoveredPixelsMoveTowardsTheColourByGlobalAlphaTimesCoverage)
{
    struct Case
    {
        const char* why;
        float       x0, y0, x1, y1, alpha;
    };
    const Case cases[] = {
        {"fractional edges", 1.25f, 2.5f, 7.75f, 6.125f, 1.0f},
        {"corners given the other way round", 7.75f, 6.125f, 1.25f, 2.5f, 1.0f},
        {"half global alpha", 1.25f, 2.5f, 7.75f, 6.125f, 0.5f},
        {"inside one pixel", 3.2f, 3.3f, 3.7f, 3.9f, 0.8f},
        {"past every edge of the image", -4.5f, -3, 14, 12.5f, 0.6f},
        {"global alpha above one counts as one", 0.5f, 0.5f, 9.5f, 9.5f, 3.0f},
    };
    for (const Case& c : cases) {
        OwnedImage image(10, 10);
        fillImage(image.toRef(), background);
        aaFillRectFloat(image.toRef(), c.x0, c.y0, c.x1, c.y1, color, c.alpha);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // The expected weight caps alpha at one, so the case with alpha 3.0 must match a
                // plain full fill. pixelOverlap accepts either corner order, so the reversed case
                // expects the same picture as the first.
                const double w = std::min(c.alpha, 1.0f) * pixelOverlap(x, y, c.x0, c.y0, c.x1, c.y1);
                ASSERT_EQ(image.pixel(x, y), blended(w)) << c.why << ": pixel (" << x << ", " << y << ")";
            }
    }
}

TEST(RectFill, GlobalAlphaZeroDrawsNothing)
{
    OwnedImage image(10, 10), untouched(10, 10);
    fillImage(image.toRef(), background);
    fillImage(untouched.toRef(), background);
    aaFillRectFloat(image.toRef(), 0, 0, 10, 10, color, 0.0f);
    EXPECT_TRUE(sameImage(image.toRef(), untouched.toRef()));
}
