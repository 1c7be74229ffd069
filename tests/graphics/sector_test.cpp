#include "framework/graphics/sector.h"
#include "pixels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float pi = 3.14159265358979f;
constexpr RGBA  background{10, 20, 30, 255};
constexpr RGBA  ringColor{255, 101, 101, 255};

/// A 100 × 100 image with a ring of radii 30 to 40 around (50, 50) drawn on it.
struct Ring
{
    OwnedImage image{100, 100};

    Ring(float a0, float a1, RGBA color = ringColor, float r0 = 30, float r1 = 40)
    {
        fillImage(image.toRef(), background);
        aaFillSector(image.toRef(), 50, 50, r0, r1, a0, a1, color);
    }

    /// The pixel at distance r in direction `angle` (radians from +x, clockwise on screen).
    RGBA at(float angle, float r) const
    {
        const int x = static_cast<int>(std::lround(50 + r * std::cos(angle)));
        const int y = static_cast<int>(std::lround(50 + r * std::sin(angle)));
        return image.pixel(x, y);
    }
};

} // namespace

TEST(Sector, EqualAnglesDrawNothing)
{
    Ring ring(3 * pi / 4, 3 * pi / 4);
    OwnedImage untouched(100, 100);
    fillImage(untouched.toRef(), background);
    EXPECT_TRUE(sameImage(ring.image.toRef(), untouched.toRef()));
}

TEST(Sector, RunsClockwiseFromTheFirstAngleToTheSecond)
{
    // The knob ring's track: from 7:30 clockwise over 12 o'clock to 4:30.
    const Ring ring(3 * pi / 4, 9 * pi / 4);
    struct Probe
    {
        const char* where;
        float       angle;
        bool        lit;
    };
    const Probe probes[] = {
        {"9 o'clock", pi, true},           {"12 o'clock", 3 * pi / 2, true}, {"3 o'clock", 0, true},
        {"6 o'clock", pi / 2, false},      {"5 o'clock", pi / 3, false},     {"7 o'clock", 2 * pi / 3, false},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(ring.at(p.angle, 35) == ringColor, p.lit) << p.where;
        EXPECT_EQ(ring.at(p.angle, 35) == background, !p.lit) << p.where;
    }
}

TEST(Sector, SecondAngleBelowTheFirstIsTakenOneTurnFurther)
{
    const Ring wrapped(3 * pi / 2, 0);       // 12 o'clock to 3 o'clock
    const Ring unwrapped(3 * pi / 2, 2 * pi); // the same quarter
    EXPECT_TRUE(sameImage(wrapped.image.toRef(), unwrapped.image.toRef()));
    EXPECT_EQ(wrapped.at(7 * pi / 4, 35), ringColor) << "half past one lies in the quarter";
    EXPECT_EQ(wrapped.at(pi, 35), background) << "9 o'clock does not";
}

TEST(Sector, EdgesAreSoftOverOnePixel)
{
    // Quarter from 3 o'clock to 6 o'clock; probes on the +x ray (the first angular
    // edge) and along 45° (radial edges). A pixel is sampled at its integer position.
    OwnedImage image(100, 100);
    fillImage(image.toRef(), RGBA(0, 0, 0, 0));
    aaFillSector(image.toRef(), 50, 50, 20, 30, 0, pi / 2, RGBA(255, 255, 255, 255));
    struct Probe
    {
        const char* where;
        int         x, y;
        int         lo, hi;
    };
    const Probe probes[] = {
        {"on the first angle's ray: half covered", 75, 50, 126, 129},
        {"one pixel past the ray, inside", 75, 51, 255, 255},
        {"one pixel before the ray, outside", 75, 49, 0, 0},
        {"on the second angle's ray", 50, 75, 126, 129},
        {"0.30 pixel inside the outer radius (d = 29.70)", 71, 71, 202, 206},
        {"0.41 pixel outside the outer radius (d = 30.41)", 72, 71, 20, 24},
        {"more than half a pixel outside it (d = 31.11)", 72, 72, 0, 0},
        {"0.20 pixel inside the inner radius (d = 19.80)", 64, 64, 74, 78},
        {"more than half a pixel inside it (d = 18.38)", 63, 63, 0, 0},
    };
    for (const Probe& p : probes) {
        const int got = image.pixel(p.x, p.y).r;
        EXPECT_GE(got, p.lo) << p.where;
        EXPECT_LE(got, p.hi) << p.where;
    }
}

TEST(Sector, BlendsByCoverageAloneWithAlphaAsAChannel)
{
    const RGBA disabled{124, 30, 30, 100};
    const Ring ring(3 * pi / 4, 9 * pi / 4, disabled);
    EXPECT_EQ(ring.at(3 * pi / 2, 35), disabled) << "full coverage copies every channel, alpha too";

    // Half coverage on the outer soft edge: (c × w + p × (255 − w)) / 255 per channel.
    OwnedImage image(100, 100);
    fillImage(image.toRef(), background);
    aaFillSector(image.toRef(), 50, 50, 30, 40.0f, 0, pi, disabled);
    const RGBA edge = image.pixel(50, 90); // distance 40 straight down: coverage 0.5
    const int  w = 128;
    EXPECT_EQ(edge, RGBA((124 * w + 10 * (255 - w)) / 255, (30 * w + 20 * (255 - w)) / 255,
                         (30 * w + 30 * (255 - w)) / 255, (100 * w + 255 * (255 - w)) / 255));
}

TEST(Sector, ClippedDrawEqualsTheSameRegionOfAFullDraw)
{
    // Drawn in a sub-image with the centre moved by the sub-image's origin, as a
    // ring draws per dirty rectangle.
    const Ring full(3 * pi / 4, 2.1f * pi);
    OwnedImage pieces(100, 100);
    fillImage(pieces.toRef(), background);
    for (const Box& dirty : {Box(0, 0, 37, 100), Box(37, 0, 100, 61), Box(37, 61, 100, 100)}) {
        ImageRef sub = pieces.toRef().cropImageRef(dirty);
        aaFillSector(sub, 50.0f - dirty.minX, 50.0f - dirty.minY, 30, 40, 3 * pi / 4, 2.1f * pi, ringColor);
    }
    EXPECT_TRUE(sameImage(full.image.toRef(), pieces.toRef()));
}
