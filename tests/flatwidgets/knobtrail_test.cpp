// The knob value ring: its square, radius and centre, its angles, the lit
// sector at 0, 1 and 0.5 (disabled), and that it takes no mouse input.
#include "fixtures.h"

#include "knobtrail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace widgets_test;

namespace {

// The tests expect drawn pixels to equal these colours exactly, alpha included, over the opaque
// beneath colour, so the ring's pixels replace the layer's rather than blend with them.
constexpr RGBA lit(255, 101, 101, 255);
constexpr RGBA dark(124, 30, 30, 100);
constexpr RGBA beneath(10, 20, 30, 255);

/// A ring on Threshold in a box of w × h at (50, 179), as the editor places the first one.
struct Ring
{
    Ring(int w = 137, int h = 99)
    {
        param = params.floatParam(paramThreshold);
        // The ring is declared after params and context, so it is destroyed before the parameter
        // and the context it uses.
        ring  = std::make_unique<UIKnobTrail>(&context, param);
        ring->setPosition(Box(50, 179, 50 + w, 179 + h));
        // The layer is the box's size and filled with beneath, so any pixel the ring leaves alone
        // reads back as beneath.
        layer = makePicture(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                layer->pixel(x, y) = beneath;
    }

    PluginParams                 params;
    UIContext                    context;
    FloatParameter*              param = nullptr;
    std::unique_ptr<UIKnobTrail> ring;
    ImagePtr                     layer;
};

// Copies the float's bits so two angles can be compared exactly, not within a tolerance.
std::uint32_t bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace

TEST(KnobTrail, SquareRadiusAndCentreOfTheBox)
{
    struct Row
    {
        int    w, h;
        Box    square;
        float  radius;
        Vector centre;
    };
    // The square is the largest one centred in the box: 137 × 99 gives side 99 at x (137 − 99) / 2
    // = 19, radius 49.5, and centre (19 + 49.5 − 0.5, 0 + 49.5 − 0.5) = (68, 49), the middle of
    // the square's pixels.
    const Row rows[] = {
        {137, 99, Box(19, 0, 118, 99), 49.5f, Vector(68.0f, 49.0f)},   // the editor's rings
        {100, 140, Box(0, 20, 100, 120), 50.0f, Vector(49.5f, 69.5f)}, // taller than wide
        {84, 84, Box(0, 0, 84, 84), 42.0f, Vector(41.5f, 41.5f)},      // a square box
    };
    for (const Row& r : rows) {
        Ring ring(r.w, r.h);
        EXPECT_EQ(ring.ring->getSubsquare(), r.square) << r.w << " x " << r.h;
        EXPECT_EQ(ring.ring->getRadius(), r.radius) << r.w << " x " << r.h;
        EXPECT_EQ(ring.ring->getCenter(), r.centre) << r.w << " x " << r.h;
    }
}

// The sweep is 3π/2: 3π/4 + 0.5 × 3π/2 = 3π/2 ≈ 4.712, straight up with y pointing down.
TEST(KnobTrail, AnglesRunFromSevenThirtyOverTheTopToFourThirty)
{
    Ring ring;
    EXPECT_FLOAT_EQ(ring.ring->getMinAngle(), 2.3561945f) << "value 0 should point to 3π/4 (7:30)";
    EXPECT_FLOAT_EQ(ring.ring->getBaseAngle(), 2.3561945f);
    EXPECT_FLOAT_EQ(ring.ring->getMaxAngle(), 7.0685835f) << "value 1 should point to 9π/4 (4:30)";

    ring.param->setFromHost(0.0);
    EXPECT_EQ(bits(ring.ring->getValueAngle()), bits(ring.ring->getBaseAngle()))
        << "at 0 the sector must start and end at the same angle, so that nothing is drawn";
    ring.param->setFromHost(1.0);
    EXPECT_EQ(bits(ring.ring->getValueAngle()), bits(ring.ring->getMaxAngle()));
    ring.param->setFromHost(0.5);
    EXPECT_FLOAT_EQ(ring.ring->getValueAngle(), 4.712389f) << "value 0.5 should point to 12 o'clock";
}

// Probes at radius 45 around the centre (68, 49) of a 137 × 99 ring, whose track
// lies between the radii 42.075 and 48.015.
struct SectorProbe
{
    int         x, y;
    bool        drawn;
    const char* where;
};

TEST(KnobTrail, ValueZeroDrawsNothing)
{
    Ring ring;
    ring.param->setFromHost(0.0);
    ImagePtr before = copyOf(*ring.layer);
    drawWhole(*ring.ring, *ring.layer);
    EXPECT_EQ(differingPixels(*ring.layer, *before), 0) << "a ring at value 0 drew something";
}

TEST(KnobTrail, ValueOneLightsTheWholeTrackInLightRed)
{
    Ring ring;
    ring.param->setFromHost(1.0);
    drawWhole(*ring.ring, *ring.layer);
    // (107, 72) is 39 right and 23 below the centre, radius about 45.3 and about 30° below 3
    // o'clock, so lit; (45, 88) is about 60° below 9 o'clock, past 7:30 in the open quarter.
    const SectorProbe probes[] = {
        {68, 4, true, "12 o'clock"},          {23, 49, true, "9 o'clock"},
        {113, 49, true, "3 o'clock"},         {107, 72, true, "just above 4:30"},
        {68, 94, false, "6 o'clock, the open quarter"}, {45, 88, false, "7 o'clock, the open quarter"},
        {68, 6, true, "radius 43, just inside the inner edge 42.075"},
        {68, 2, true, "radius 47, just inside the outer edge 48.015"},
        {68, 9, false, "radius 40, inside the inner edge"}, {68, 0, false, "radius 49, outside the outer edge"},
        {68, 49, false, "the centre"},
    };
    for (const SectorProbe& p : probes)
        EXPECT_EQ(ring.layer->pixel(p.x, p.y), p.drawn ? lit : beneath)
            << p.where << ": got " << str(ring.layer->pixel(p.x, p.y));
}

TEST(KnobTrail, HalfValueDisabledLightsUpToTwelveInDarkRed)
{
    Ring ring;
    ring.param->setFromHost(0.5);
    ring.ring->setDisabled(true);
    drawWhole(*ring.ring, *ring.layer);
    // (36, 17) and (100, 17) are 32 across and 32 up from the centre, radius about 45.3, at 10:30
    // and 1:30; only the first lies before 12 o'clock.
    const SectorProbe probes[] = {
        {23, 49, true, "9 o'clock"},   {36, 17, true, "10:30"},      {100, 17, false, "1:30"},
        {113, 49, false, "3 o'clock"}, {68, 94, false, "6 o'clock"},
    };
    for (const SectorProbe& p : probes)
        EXPECT_EQ(ring.layer->pixel(p.x, p.y), p.drawn ? dark : beneath)
            << p.where << ": got " << str(ring.layer->pixel(p.x, p.y));

    // Enabling draws the same sector in light red.
    ring.ring->setDisabled(false);
    drawWhole(*ring.ring, *ring.layer);
    EXPECT_EQ(ring.layer->pixel(23, 49), lit);
}

TEST(KnobTrail, EverySetDisabledMarksItDirtyAndDrawsTheSameRing)
{
    // setDisabled(true) is called twice with no change between; each call must still queue exactly
    // the ring's box, and both draws start from identical copies because the shared layer itself
    // is never drawn into.
    Ring ring;
    ring.param->setFromHost(0.7);
    Vec<Box> taken;
    ImagePtr first, second;
    for (ImagePtr* drawn : {&first, &second}) {
        // Emptied before each call so the count reflects that call alone.
        ring.context.dirtyListRaw().clear();
        ring.ring->setDisabled(true);
        taken.clearContents();
        ring.context.dirtyListRaw().takeAll(taken);
        ASSERT_EQ(taken.length(), 1) << "setDisabled did not mark the ring dirty";
        EXPECT_EQ(taken[0], ring.ring->position());
        *drawn = copyOf(*ring.layer);
        drawWhole(*ring.ring, **drawn);
    }
    EXPECT_EQ(differingPixels(*first, *second), 0);
}

TEST(KnobTrail, TakesNoPress)
{
    PluginParams params;
    TestRoot     root(300, 300);
    root.add(mallocNew<UIKnobTrail>(root.context(), params.floatParam(paramAttack)), Box(50, 179, 187, 278));
    HeadlessWindow* window = openUIHeadless(root);
    window->renderDirty();
    // Window (118, 228) is the ring's centre, (50 + 68, 179 + 49); the context is asked directly
    // so its return value can be checked.
    EXPECT_FALSE(root.context()->mouseClick(118, 228, mouseButtonLeft, false, MouseState()))
        << "a press on the ring was taken";
    EXPECT_EQ(root.context()->dragged(), nullptr);
    window->mouseMove(120, 230);
    window->mouseMove(10, 10);
    EXPECT_TRUE(params.takeHostLog().empty()) << "moving over the ring sent something to the host";
}

TEST(KnobTrail, ARectangleAwayFromTheRingLeavesItsPixels)
{
    Ring ring;
    ring.param->setFromHost(1.0);
    ImagePtr before = copyOf(*ring.layer);
    // The corner rectangle is at least about 63 pixels from the centre, beyond the outer edge
    // 48.015, and the middle one at most about 12, inside the inner edge 42.075, so neither
    // overlaps the track.
    draw(*ring.ring, *ring.layer, {Box(0, 0, 15, 15), Box(60, 40, 75, 58)});
    EXPECT_EQ(differingPixels(*ring.layer, *before), 0) << "the corner or the centre of the ring was painted";
}
