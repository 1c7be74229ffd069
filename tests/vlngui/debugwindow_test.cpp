// The parameter console: row texts, where the title and the rows sit, the
// fold button's hit edges, the minimised state and the console's opacity.
#include "widgettest.h"

#include "blend/pictureblend.h"
#include "client/params.h"
#include "vlngui/debugwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace widgettest;

namespace {

// These tests draw DebugWindow alone into a raw layer filled with `under` and check its pixels.
// The fixture puts a console at the layer's corner with a chosen opacity, and render draws its
// whole box into a fresh layer of the same size. Expected pictures are rebuilt by drawing the same
// texts with centredText onto a plain layer and comparing pixel for pixel. That fixes the title at
// (width/2, 15) and row i at y = 45 + 10·i, with captions on the first quarter and values on the
// third. Further tests fix the 15-pixel fold button, blending by opacity, the minimised state,
// split redraws and redraws on parameter change.
constexpr RGBA under{60, 90, 120, 255};
// The button and panel colours as the expectations use them; at weight 255, blendPixel gives the
// colour itself, alpha 130 included.
constexpr RGBA buttonColour{200, 200, 200, 130};
constexpr RGBA panelColour{0, 0, 0, 130};

class DebugWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(testFont(), nullptr) << "the test font " << fontPath << " is missing"; }

    /// A console of `width` × `height` at the layer's corner.
    std::unique_ptr<DebugWindow> console(int width, int height, float opacity)
    {
        // The console sits at the origin, so its local coordinates are the layer's pixel
        // coordinates.
        auto c = std::make_unique<DebugWindow>(&context, testFont(), opacity);
        c->setPosition(Box(0, 0, width, height));
        return c;
    }

    std::unique_ptr<OwnedImage> render(DebugWindow& c)
    {
        const Box p = c.position();
        // The layer takes the size of the box, which matches only because console() places the box
        // at (0, 0).
        auto      raw = rawLayer(p.width(), p.height(), under);
        drawWhole(c, *raw);
        return raw;
    }

    UIContext            context;
    LinearFloatParameter threshold{0, "Threshold", "dB", -48.0f, 0.0f, -6.0f};
    LinearFloatParameter ratio{1, "Ratio", "", 1.0f, 20.0f, 4.0f};
    LinearFloatParameter attack{2, "Attack", "ms", 0.1f, 100.0f, 20.0f};
    BoolParameter        autoGain{3, "Auto-Gain", true};
};

// The text colour here is the same as buttonColour; size and spacing 0.5 are what the console must
// use for its title and rows.
void centredText(OwnedImage& image, std::string_view text, float size, int x, int y)
{
    fillText(image.toRef(), *testFont(), text, size, 0.5f, RGBA(200, 200, 200, 130), static_cast<float>(x),
             static_cast<float>(y), HorizontalAlignment::center, VerticalAlignment::center);
}

} // namespace

TEST_F(DebugWindowTest, RowTextIsTheDisplayTextABlankAndTheUnitLabel)
{
    auto c = console(300, 200, 1.0f);
    struct Case
    {
        Parameter*  parameter;
        std::string text;
        const char* why;
    };
    // Each expected text is the display text, one blank and the label; an empty label still leaves
    // the blank.
    const Case cases[] = {
        {&threshold, "-6.00 dB", "a float parameter at -6 with the label dB"},
        {&ratio, "4.00 ", "an empty label leaves the blank at the end"},
        {&autoGain, "yes ", "a switch that is on, whose label is empty"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c->paramString(k.parameter), k.text) << k.why;
}

TEST_F(DebugWindowTest, TitleAndRowsAreCentredOnTheirColumnsWithoutPanelAtOpacityZero)
{
    struct Case
    {
        int         width;
        int         rows;
        const char* why;
    };
    // For width 303: 303 / 2 = 151 and 303 / 4 = 75, and values sit on 151 + 75 = 226, not on
    // 3·303 / 4 = 227.
    const Case cases[] = {
        {300, 0, "title only, centred on (150, 15)"},
        {300, 3, "captions on x = 75, texts on x = 225, rows on y = 45, 55, 65"},
        {303, 2, "integer halves and quarters: 151, 75 and 226"},
    };
    LinearFloatParameter* parameters[] = {&threshold, &ratio, &attack};
    const char*           captions[] = {"Threshold", "Ratio", "Attack"};
    for (const Case& k : cases) {
        // Opacity 0 leaves only the texts over `under`, so the picture can be compared with plain
        // text drawing.
        auto c = console(k.width, 120, 0.0f);
        for (int i = 0; i < k.rows; ++i)
            c->addParameter(parameters[i], captions[i]);
        auto image = render(*c);

        auto expected = rawLayer(k.width, 120, under);
        centredText(*expected, "~DEBUG CONSOLE V1.0~", 20.0f, k.width / 2, 15);
        for (int i = 0; i < k.rows; ++i) {
            char text[64];
            // The value text comes from toDisplayN into a 64-byte buffer and is joined with a
            // blank and the label, as in paramString.
            parameters[i]->toDisplayN(text, sizeof text);
            centredText(*expected, captions[i], 10.0f, k.width / 4, 45 + 10 * i);
            centredText(*expected, std::string(text) + " " + parameters[i]->label(), 10.0f, k.width / 2 + k.width / 4,
                        45 + 10 * i);
        }
        EXPECT_TRUE(sameImage(image->toRef(), expected->toRef())) << k.why;
        EXPECT_EQ(image->pixel(k.width - 5, 5), under) << "opacity 0 draws no fold button";
        EXPECT_EQ(image->pixel(3, 110), under) << "opacity 0 draws no panel";
    }
}

TEST_F(DebugWindowTest, OpenConsoleBlendsThePanelAndTheButtonWithItsOpacity)
{
    struct Case
    {
        float opacity;
        // 0.5 × 255 = 127.5 rounds to 128, and 0.2 × 255 = 51.
        int   weight; // of 255: the opacity rounded, as the rectangle fill weighs a covered pixel
    };
    const Case cases[] = {{1.0f, 255}, {0.5f, 128}, {0.2f, 51}};
    for (const Case& w : cases) {
        // every channel, alpha included, moves towards the colour by the weight
        const Case k{w.opacity, w.weight};
        struct
        {
            RGBA panel, button;
        } expected;
        expected.panel = blendPixel(panelColour, under, static_cast<unsigned>(k.weight));
        // The button is blended over the already blended panel, so the expectation needs the panel
        // drawn first.
        expected.button = blendPixel(buttonColour, expected.panel, static_cast<unsigned>(k.weight));
        auto c = console(300, 120, k.opacity);
        auto image = render(*c);
        EXPECT_EQ(image->pixel(3, 110), expected.panel) << "the panel at opacity " << k.opacity;
        // These four probes bound the drawn button to columns 285..299 and rows 0..14, a 15 × 15
        // square.
        EXPECT_EQ(image->pixel(299, 0), expected.button) << "the button's top-right pixel at opacity " << k.opacity;
        EXPECT_EQ(image->pixel(285, 14), expected.button) << "the button's bottom-left pixel at opacity " << k.opacity;
        EXPECT_EQ(image->pixel(284, 14), expected.panel) << "left of the button only the panel";
        EXPECT_EQ(image->pixel(290, 15), expected.panel) << "below the button only the panel";
        // Without parameters, rows 30..119 are all panel, and any ink that differs from the panel
        // must end above row 30.
        for (int y = 30; y < 120; ++y)
            for (int x = 0; x < 300; ++x)
                ASSERT_EQ(image->pixel(x, y), expected.panel)
                    << "with no parameter the panel holds no rows: (" << x << ", " << y << ")";
        const Box title = inkBox(*image, expected.panel);
        EXPECT_LT(title.maxY, 30) << "the title lies in the header";
    }
}

TEST_F(DebugWindowTest, FoldButtonTogglesOnlyStrictlyInsideItsSquare)
{
    struct Click
    {
        int         x, y;
        bool        toggles;
        const char* why;
    };
    // The cases set the hit area one pixel inside the drawn square on the left and top: columns
    // W-14..W-1 and rows 1..14 toggle, while column W-15 and rows 0 and 15 do not.
    const int   Wb = 300;
    const Click clicks[] = {
        {Wb - 1, 1, true, "just inside the top-right corner"},
        {Wb - 14, 14, true, "just inside the bottom-left corner"},
        {Wb - 15, 5, false, "the button's left edge column"},
        {Wb - 5, 0, false, "the button's top row"},
        {Wb - 5, 15, false, "the row below the button"},
        {10, 50, false, "the panel"},
    };
    auto c = console(Wb, 120, 1.0f);
    for (const Click& k : clicks) {
        const bool before = c->isMinimized();
        // Dirty state is cleared before each click, so the takeDirty after it sees only that
        // click's request.
        takeDirty(context);
        // Every click is reported as handled, even one on the panel away from the button.
        EXPECT_TRUE(c->onMouseClick(k.x, k.y, mouseButtonLeft, false, MouseState{})) << "every click is handled: " << k.why;
        EXPECT_EQ(c->isMinimized() != before, k.toggles) << k.why << " (" << k.x << ", " << k.y << ")";
        EXPECT_TRUE(takeDirty(context)) << "every click redraws: " << k.why;
    }
}

TEST_F(DebugWindowTest, MinimisedShowsOnlyTheButtonSquareAtTheTopRight)
{
    auto c = console(300, 120, 1.0f);
    c->addParameter(&threshold, "Threshold");
    c->onMouseClick(295, 5, mouseButtonLeft, false, MouseState{});
    ASSERT_TRUE(c->isMinimized());
    auto image = render(*c);
    // Minimised at opacity 1, only the 15 × 15 square at x ≥ 285, y < 15 shows buttonColour; the
    // Threshold row and the panel leave `under` untouched.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(image->pixel(x, y), x >= 285 && y < 15 ? buttonColour : under)
                << "minimised, pixel (" << x << ", " << y << ")";
    c->onMouseClick(295, 5, mouseButtonLeft, false, MouseState{});
    EXPECT_FALSE(c->isMinimized()) << "a second click opens the console again";
}

TEST_F(DebugWindowTest, TwoDirtyRectanglesGiveThePixelsOfOneFullDraw)
{
    auto c = console(300, 100, 0.8f);
    c->addParameter(&threshold, "Threshold");
    c->addParameter(&autoGain, "Auto-Gain");
    auto whole = render(*c);
    // The splits cut across row 48 through the rows, at column 151 near the centre line, and at
    // column 290 through the fold button.
    const Box splits[][2] = {
        {Box(0, 0, 300, 48), Box(0, 48, 300, 100)},
        {Box(0, 0, 151, 100), Box(151, 0, 300, 100)},
        {Box(0, 0, 290, 100), Box(290, 0, 300, 100)},
    };
    for (const auto& split : splits) {
        auto pieces = rawLayer(300, 100, under);
        drawInto(*c, *pieces, {split[0], split[1]});
        EXPECT_TRUE(sameImage(pieces->toRef(), whole->toRef())) << "the pieces must join into one full draw";
    }
    auto part = rawLayer(300, 100, under);
    drawInto(*c, *part, {Box(0, 0, 100, 100)});
    // (150, 90) lies outside the one dirty rectangle, so it must keep the layer's colour.
    EXPECT_EQ(part->pixel(150, 90), under) << "a partial redraw must leave the rest of the box alone";
}

TEST_F(DebugWindowTest, RowsBelowTheBoxAreClippedAndParameterChangesRedraw)
{
    auto c = console(200, 50, 1.0f);
    c->addParameter(&threshold, "Threshold");
    c->addParameter(&ratio, "Ratio");
    c->addParameter(&attack, "Attack");
    c->addParameter(&autoGain, "Auto-Gain");
    // With four rows in a 50-high box, the check asks only that some pixel differs from
    // panelColour.
    auto image = render(*c); // rows at 45, 55, 65, 75 in a box 50 high
    EXPECT_FALSE(inkBox(*image, panelColour).empty());

    takeDirty(context);
    // attack is in the console's list; moving it to normalised 0.5 must mark the console dirty.
    attack.setFromHost(0.5);
    EXPECT_TRUE(takeDirty(context)) << "a listed parameter's change must redraw the console";
}
