// The background root: the embedded picture painted one to one at its own
// coordinates, nothing before the first reflow, nothing outside the picture,
// and the same pixels whatever the split of the dirty area.
#include "fixtures.h"

#include "flatwidgets/flatbackground.h"
#include "framework/graphics/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using namespace widgets_test;

namespace {

using Background = FlatBackgroundGUI<"background.jpg">;

/// Counts the pixels of `layer` inside `area` that differ from the picture's pixel
/// at the same place, and those outside it that differ from `before`.
struct PaintCheck
{
    int wrongInside  = 0;
    int wrongOutside = 0;
};

PaintCheck checkPainted(const OwnedImage& layer, const OwnedImage& before, const OwnedImage& picture, Box area)
{
    PaintCheck c;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) {
            if (area.contains(x, y))
                c.wrongInside += !(layer.pixel(x, y) == picture.pixel(x, y));
            else
                c.wrongOutside += !(layer.pixel(x, y) == before.pixel(x, y));
        }
    return c;
}

} // namespace

TEST(FlatBackground, DecodesTheEmbeddedPictureAtItsFullSize)
{
    Background root(1241, 671);
    ASSERT_NE(root.background(), nullptr) << "the embedded background did not decode";
    EXPECT_EQ(root.background()->width(), 1241);
    EXPECT_EQ(root.background()->height(), 671);
}

TEST(FlatBackground, PaintsNothingBeforeTheFirstReflow)
{
    Background root(1241, 671);
    ImagePtr layer  = patternedLayer(1241, 671);
    ImagePtr before = copyOf(*layer);
    drawWhole(root, *layer);
    EXPECT_EQ(differingPixels(*layer, *before), 0) << "the background was painted before any layout";
}

// Window sizes around the picture's 1241 × 671; the painted part is always the
// window clipped to the picture, at the picture's own coordinates.
struct WindowCase
{
    int         w, h;
    const char* why;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.w << " x " << c.h << ", " << c.why; }

class FlatBackgroundWindow : public testing::TestWithParam<WindowCase>
{
};

TEST_P(FlatBackgroundWindow, PaintsOneToOneInsideThePictureOnly)
{
    const WindowCase c = GetParam();
    Background root(c.w, c.h);
    root.reflow(Box(0, 0, c.w, c.h));
    const Box painted(0, 0, std::min(c.w, 1241), std::min(c.h, 671));
    EXPECT_EQ(root.sourceArea(), painted);
    EXPECT_EQ(root.destinationArea(), painted);

    ImagePtr layer  = patternedLayer(c.w, c.h);
    ImagePtr before = copyOf(*layer);
    drawWhole(root, *layer);
    const PaintCheck check = checkPainted(*layer, *before, *root.background(), painted);
    EXPECT_EQ(check.wrongInside, 0) << c.why << ": pixels inside the picture are not the picture's own";
    EXPECT_EQ(check.wrongOutside, 0) << c.why << ": pixels outside the picture were painted";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FlatBackgroundWindow,
                         testing::Values(WindowCase{1241, 671, "the editor's own size"},
                                         WindowCase{1300, 700, "a window larger than the picture"},
                                         WindowCase{600, 400, "a window smaller than the picture"}));

TEST(FlatBackground, TwoDirtyRectanglesGiveThePixelsOfOneFullDraw)
{
    Background root(1300, 700);
    root.reflow(Box(0, 0, 1300, 700));
    ImagePtr full  = patternedLayer(1300, 700);
    ImagePtr split = copyOf(*full);
    drawWhole(root, *full);
    // Disjoint, together the whole window; the second reaches past the picture.
    draw(root, *split, {Box(0, 0, 1300, 333), Box(0, 333, 1300, 700)});
    EXPECT_EQ(differingPixels(*full, *split), 0);

    // Two rectangles leave everything else as it was.
    ImagePtr partial = patternedLayer(1300, 700);
    ImagePtr before  = copyOf(*partial);
    const Box a(5, 7, 300, 90), b(1200, 600, 1300, 700);
    draw(root, *partial, {a, b});
    int wrong = 0;
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1300; ++x) {
            const bool inPicture = x < 1241 && y < 671;
            const bool drawn = (a.contains(x, y) || b.contains(x, y)) && inPicture;
            wrong += !(partial->pixel(x, y) == (drawn ? full->pixel(x, y) : before->pixel(x, y)));
        }
    EXPECT_EQ(wrong, 0) << "a partial redraw differs from the full draw inside its rectangles or touched others";
}

TEST(FlatBackground, ShowsThePictureInAHeadlessWindow)
{
    Background root(1241, 671);
    HeadlessWindow* window = openUIHeadless(root);
    ASSERT_NE(window, nullptr);
    window->renderDirty();
    int wrong = 0;
    const OwnedImage& picture = *root.background();
    for (int y = 0; y < 671; ++y)
        for (int x = 0; x < 1241; ++x) {
            RGBA expected = picture.pixel(x, y);
            expected.a    = 255;
            wrong += !(window->image().pixel(x, y) == expected);
        }
    EXPECT_EQ(wrong, 0) << "the opened window does not show the background one to one";
}
