// FloatLabel: the number's text with its unit, cut at nine characters, drawn
// centred in the box.
#include "widgettest.h"

#include "vlngui/floatlabel.h"

#include <gtest/gtest.h>

#include <limits>

using namespace widgettest;

namespace {

// These tests check FloatLabel, each label built on the fixture's UIContext with the test font.
// Its text is the value with two decimals, a blank and the unit, cut to nine characters. Values
// below −96 and NaN print as a four-wide inf or nan. Drawing is compared pixel for pixel with
// fillText at size 12 and spacing 0.5, centred in the box, and a label without a value draws
// nothing.
constexpr RGBA textColour{233, 233, 233, 255};
constexpr RGBA under{30, 30, 30, 255};

class FloatLabelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(testFont(), nullptr) << "the test font " << fontPath << " is missing"; }

    UIContext context;
};

} // namespace

TEST_F(FloatLabelTest, FormatsTwoDecimalsAndTheUnitKeepingNineCharacters)
{
    struct Case
    {
        float       value;
        const char* unit;
        const char* text;
        const char* why;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // "1000.00 ms" has ten characters, so the kept text is "1000.00 m".
    const Case  cases[] = {
        {-6.0f, "dB", "-6.00 dB", "two decimals, a blank, the unit"},
        {3.14159f, "dB", "3.14 dB", "rounded to two decimals"},
        {-96.0f, "dB", "-96.00 dB", "-96 itself is still a number"},
        {-96.5f, "dB", " inf dB", "below -96 reads as infinity, printed four characters wide"},
        {-200.0f, "dB", " inf dB", "far below -96 too"},
        {nan, "dB", " nan dB", "not a number, four characters wide"},
        {1000.0f, "ms", "1000.00 m", "ten characters formatted, the first nine kept"},
        {0.0f, "%", "0.00 %", "zero"},
    };
    for (const Case& c : cases) {
        FloatLabel label(&context, testFont(), c.unit, textColour);
        label.setFloat(c.value);
        EXPECT_EQ(label.text(), c.text) << c.why << " (value " << c.value << ")";
    }
}

TEST_F(FloatLabelTest, KeepsItsLastTextAndMarksItselfDirtyOnEverySet)
{
    FloatLabel label(&context, testFont(), "dB", textColour);
    label.setPosition(Box(0, 0, 80, 20));
    EXPECT_EQ(label.text(), "") << "the text is empty until the first setFloat";
    takeDirty(context);
    label.setFloat(-6.0f);
    EXPECT_TRUE(takeDirty(context)) << "setFloat must ask for a redraw";
    EXPECT_EQ(label.text(), "-6.00 dB");
    // Setting an unchanged value still marks the label dirty.
    label.setFloat(-6.0f);
    EXPECT_TRUE(takeDirty(context)) << "setting the same value redraws too";
}

TEST_F(FloatLabelTest, DrawsNothingBeforeItsFirstValue)
{
    FloatLabel label(&context, testFont(), "dB", textColour);
    label.setPosition(Box(0, 0, 80, 20));
    auto raw = rawLayer(80, 20, under);
    drawWhole(label, *raw);
    EXPECT_EQ(inkBox(*raw, under), Box(80, 20, 0, 0)) << "a label that never received a value must draw nothing";
}

TEST_F(FloatLabelTest, DrawsTheTextCentredInItsBoxAtSize12)
{
    FloatLabel label(&context, testFont(), "dB", textColour);
    // The box is 81 × 21, so its local centre is (40.5, 10.5), between pixels.
    label.setPosition(Box(10, 5, 91, 26)); // 81 × 21: the centre falls between pixels
    label.setFloat(-6.0f);
    auto raw = rawLayer(100, 30, under);
    drawWhole(label, *raw);

    auto reference = rawLayer(100, 30, under);
    // The layer is cropped to the label's box, so the text is centred in local coordinates, as the
    // label does.
    fillText(reference->toRef().cropImageRef(Box(10, 5, 91, 26)), *testFont(), "-6.00 dB", 12.0f, 0.5f, textColour,
             40.5f, 10.5f, HorizontalAlignment::center, VerticalAlignment::center);
    EXPECT_TRUE(sameImage(raw->toRef(), reference->toRef()))
        << "the label must show its text at size 12, spacing 0.5, centred on the middle of its box";
    EXPECT_FALSE(inkBox(*raw, under).empty()) << "the text must be visible";
}

TEST_F(FloatLabelTest, TwoDirtyRectanglesGiveThePixelsOfOneFullDraw)
{
    FloatLabel label(&context, testFont(), "ms", textColour);
    label.setPosition(Box(0, 0, 70, 18));
    label.setFloat(1000.0f);
    auto whole = rawLayer(70, 18, under);
    auto pieces = rawLayer(70, 18, under);
    drawWhole(label, *whole);
    // The split at column 33 cuts through the centred "1000.00 m", so glyphs crossing it must join
    // seamlessly.
    drawInto(label, *pieces, {Box(0, 0, 33, 18), Box(33, 0, 70, 18)});
    EXPECT_TRUE(sameImage(pieces->toRef(), whole->toRef())) << "the pieces must join into one centred text";
}
