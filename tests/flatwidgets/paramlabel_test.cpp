// The value read-out: its texts at the defaults and at the values that test C
// rounding, numDigits, decimals within the digit limit, rebuilding on change,
// a text centred in its box, and Ratio's baseline and trailing blank.
#include "fixtures.h"

#include "framework/graphics/font.h"
#include "vlngui/paramlabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

using namespace widgets_test;

namespace {

// The read-out colour every label here uses; on the black boxes below, a red channel above zero is
// what counts as ink.
constexpr RGBA textColour(233, 233, 233, 255);

// Each test builds its own font from the embedded read-out bytes and keeps the owner alive while
// its labels use the raw pointer.
std::unique_ptr<Font> readoutFont()
{
    const auto bytes = embeddedResource(resourceReadoutFont);
    return std::make_unique<Font>(bytes.data(), bytes.size());
}

/// Sets a float parameter to `value` in its own unit, as the host would.
void setValue(FloatParameter* p, double value) { p->setFromHost(p->toNormalized(value)); }

} // namespace

// Each label is built on a parameter still at its default, so the text checked is the one
// formatted at construction, before any host change.
TEST(ParamLabel, ReadsTheDefaultsOfTheNineReadouts)
{
    struct Row
    {
        int         index;
        const char* text;
    };
    // Ratio and Drive have an empty unit, so their texts end in the separator blank, as in "4 "
    // and "0 ".
    const Row rows[] = {
        {paramThreshold, "-6 dB"}, {paramAttack, "20 ms"}, {paramRelease, "1000 ms"},
        {paramRatio, "4 "},        {paramKnee, "3 dB"},    {paramGain, "0 dB"},
        {paramDetectorHighpass, "0 Hz"}, {paramDrive, "0 "}, {paramWetDry, "100 %"},
    };
    PluginParams params;
    UIContext    context;
    auto         font = readoutFont();
    for (const Row& r : rows) {
        // Size 19 is the text size of every read-out in this file; each row builds a fresh label,
        // which is destroyed before the next row starts.
        UIParamLabel label(&context, params.floatParam(r.index), font.get(), textColour, 19);
        // The parameter's name is streamed into the message because all nine rows share this one
        // assertion.
        EXPECT_EQ(label.text().view(), r.text) << params.floatParam(r.index)->name() << " at its default";
    }
}

// With no decimals, the value prints as the nearest integer and ties go to the even one. A
// negative value that rounds to zero keeps its minus sign, while exactly 0 prints without one.
TEST(ParamLabel, RoundsAsCFormattingDoes)
{
    struct Row
    {
        int         index;
        double      value;
        const char* text;
        const char* why;
    };
    const Row rows[] = {
        {paramThreshold, -0.3, "-0 dB", "a negative value rounded to zero keeps its sign"},
        {paramThreshold, -0.5, "-0 dB", "-0.5 ties to the even -0"},
        {paramThreshold, 0.0, "0 dB", "exactly 0 has no sign"},
        {paramThreshold, -23.5, "-24 dB", "-23.5 ties to the even -24"},
        {paramDrive, 0.5, "0 ", "0.5 ties to 0"},
        {paramDrive, 1.5, "2 ", "1.5 ties to 2"},
        {paramDrive, 2.5, "2 ", "2.5 ties to 2"},
        {paramWetDry, 99.6, "100 %", "99.6 rounds up"},
        {paramAttack, 0.001, "0 ms", "the smallest attack"},
        {paramRelease, 5000.0, "5000 ms", "the largest release"},
        {paramRatio, 20.0, "20 ", "an empty label leaves the separator at the end"},
    };
    PluginParams params;
    UIContext    context;
    auto         font = readoutFont();
    for (const Row& r : rows) {
        FloatParameter* p = params.floatParam(r.index);
        UIParamLabel label(&context, p, font.get(), textColour, 19);
        // The label exists before the value changes, so each row also checks that a change from
        // the host reaches the text.
        setValue(p, r.value);
        EXPECT_EQ(label.text().view(), r.text) << p->name() << " at " << r.value << ": " << r.why;
        // Restoring the default before the next label is built makes each row's setValue a change
        // from the default, so no row depends on the one before it.
        setValue(p, p->defaultValue());
    }
}

// numDigits(n) is expected to count the characters of n printed in decimal, with the minus sign
// counted. Zero is the exception and gives 0, not 1, and INT_MIN's ten digits plus the sign give
// 11.
TEST(ParamLabel, NumDigitsCountsTheIntegerPartAsPrinted)
{
    struct Row
    {
        int n, digits;
    };
    const Row rows[] = {{0, 0}, {5, 1}, {-5, 2}, {100, 3}, {-48, 3}, {9, 1}, {10, 2}, {-1, 2},
                        {INT_MAX, 10}, {INT_MIN, 11}};
    PluginParams params;
    UIContext    context;
    auto         font = readoutFont();
    // Knee only hosts the call; every row passes its n directly to numDigits.
    UIParamLabel label(&context, params.floatParam(paramKnee), font.get(), textColour, 19);
    for (const Row& r : rows)
        EXPECT_EQ(label.numDigits(r.n), r.digits) << "numDigits(" << r.n << ")";
}

// Two decimals are printed while the integer characters plus the decimals fit the limit of 10.
// Each integer character past 8 takes one decimal away until none are left.
TEST(ParamLabel, DecimalsStayWithinTheDigitLimit)
{
    PluginParams params;
    UIContext    context;
    auto         font = readoutFont();
    {
        // The trailing boolean turns decimals on, so Knee's default of 3 reads "3.00 dB".
        UIParamLabel knee(&context, params.floatParam(paramKnee), font.get(), textColour, 19, true);
        EXPECT_EQ(knee.text().view(), "3.00 dB") << "decimals on: two decimals";
        UIParamLabel gain(&context, params.floatParam(paramGain), font.get(), textColour, 19, true);
        EXPECT_EQ(gain.text().view(), "0.00 dB");
    }

    struct Row
    {
        double      value;
        const char* text;
        const char* why;
    };
    const Row rows[] = {
        {12345678.0, "12345678.00 u", "8 integer characters and 2 decimals make 10"},
        {123456789.0, "123456792.0 u", "9 integer characters leave 1 decimal (the float is 123456792)"},
        {-12345678.0, "-12345678.0 u", "the sign counts: 9 characters, 1 decimal"},
        {1234567890.0, "1234567936 u", "10 characters leave none"},
        {-1234567890.0, "-1234567936 u", "11 characters leave none"},
    };
    // The range of ±1e10 lets ten-digit values through unclamped. The value is held as a float, so
    // 1234567890 comes back as 1234567936.
    LinearFloatParameter big(0, "Big", "u", -1e10f, 1e10f, 0.0f);
    // Here the label gets at most 2 decimals, a limit of 10 characters and a one-blank separator.
    // With 12345678 that is 8 + 2 = 10 characters, so both decimals stay.
    UIParamLabel label(&context, &big, font.get(), textColour, 19, 2, 10, " ");
    for (const Row& r : rows) {
        setValue(&big, r.value);
        EXPECT_EQ(label.text().view(), r.text) << r.why;
    }

    // The full form: its own decimals, digit limit and separator.
    UIParamLabel custom(&context, params.floatParam(paramKnee), font.get(), textColour, 19, 1, 3, "_");
    // One decimal is requested; Knee's 3 has 1 digit and 1 decimal, which is within the limit of
    // 3, so the text is 3.0 followed by the underscore separator.
    EXPECT_EQ(custom.text().view(), "3.0_dB");
    setValue(params.floatParam(paramKnee), 6.0);
    EXPECT_EQ(custom.text().view(), "6.0_dB") << "1 digit and 1 decimal stay below the limit 3";
}

TEST(ParamLabel, RebuildsItsTextAndMarksItselfDirtyOnEveryChange)
{
    PluginParams params;
    UIContext    context;
    auto         font = readoutFont();
    FloatParameter* threshold = params.floatParam(paramThreshold);
    UIParamLabel label(&context, threshold, font.get(), textColour, 19);
    // The position is set before the list is cleared, so only the rectangle added by the value
    // change remains.
    label.setPosition(Box(73, 289, 167, 324));
    context.dirtyListRaw().clear();
    setValue(threshold, -24.0);
    EXPECT_EQ(label.text().view(), "-24 dB");
    Vec<Box> taken;
    // takeAll moves the collected rectangles into taken. Exactly one must come back, and it must
    // equal the label's box in the coordinates given to setPosition.
    context.dirtyListRaw().takeAll(taken);
    ASSERT_EQ(taken.length(), 1) << "a change did not mark the read-out dirty";
    EXPECT_EQ(taken[0], Box(73, 289, 167, 324));
}

TEST(ParamLabel, DrawsItsTextCentredInTheBox)
{
    // Texts without a trailing blank: their ink is about as wide as their advance,
    // so the ink sits near the middle of the box (Ratio's blank is tested below).
    PluginParams params;
    UIContext    context;
    auto         font = readoutFont();
    ASSERT_TRUE(font->valid());
    for (int index : {paramThreshold, paramRelease, paramWetDry}) {
        UIParamLabel label(&context, params.floatParam(index), font.get(), textColour, 19);
        // The box from (73, 289) to (167, 324) is 94 × 35, the same size as the layer, so layer
        // pixels are box-local.
        label.setPosition(Box(73, 289, 167, 324));
        ImagePtr layer = makePicture(94, 35);
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 94; ++x)
                layer->pixel(x, y) = RGBA(0, 0, 0, 255);
        drawWhole(label, *layer);
        // The ink box starts inverted, with its minimum at the far corner and its maximum at 0, so
        // the first lit pixel sets all four sides. If no pixel is lit, the box stays empty.
        Box ink(94, 35, 0, 0);
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 94; ++x)
                if (layer->pixel(x, y).r > 0)
                    ink = Box(std::min(ink.minX, x), std::min(ink.minY, y), std::max(ink.maxX, x + 1),
                              std::max(ink.maxY, y + 1));
        ASSERT_FALSE(ink.empty()) << label.text().view() << " drew no ink";
        // The ink's centre is compared with the box's centre, 94 / 2 = 47 across and 35 / 2 = 17.5
        // down, within 1.5 pixels.
        EXPECT_NEAR((ink.minX + ink.maxX) * 0.5, 47.0, 1.5) << label.text().view() << " is not centred across";
        EXPECT_NEAR((ink.minY + ink.maxY) * 0.5, 17.5, 1.5) << label.text().view() << " is not centred down";
        EXPECT_GE(ink.height(), 10) << "the text is far smaller than size 19";
        EXPECT_LE(ink.height(), 19);
    }
}

namespace {

// Every trial drawing below uses this 94 × 35 size, so placements are measured in box-local
// pixels.
constexpr int readoutW = 94, readoutH = 35; // a knob's read-out box

/// `draw` into a black read-out box.
template <typename Draw>
ImagePtr blackBoxWith(Draw&& draw)
{
    // Every comparison starts from the same all-black box, so identical pixels mean identical
    // drawing.
    ImagePtr layer = makePicture(readoutW, readoutH);
    for (int y = 0; y < readoutH; ++y)
        for (int x = 0; x < readoutW; ++x)
            layer->pixel(x, y) = RGBA(0, 0, 0, 255);
    draw(*layer);
    return layer;
}

/// Where a drawn read-out put its text, found by drawing the same text with the
/// other alignments until the pixels are the same: the baseline row, and the
/// columns where the pen starts and ends. -1 where nothing matches.
struct Placement
{
    // The value -1 means that no whole-pixel position reproduced the drawn pixels.
    int baseline = -1, penStart = -1, penEnd = -1;
};

// The function tries each integer k from 0 to readoutW − 1 and keeps the first one whose redraw
// matches drawn exactly. It finds the baseline first with the text centred across the box, then
// the pen's start and end on that row. Only whole-pixel positions are tried, so text drawn at a
// fractional position matches nothing and gives -1.
Placement placementOf(const OwnedImage& drawn, Font& font, std::string_view text)
{
    // Each trial draws into a fresh black box, so one search costs up to readoutW full draws.
    auto matchFirst = [&](auto&& drawAt) {
        for (int k = 0; k < readoutW; ++k)
            if (differingPixels(*blackBoxWith([&](OwnedImage& l) { drawAt(l, static_cast<float>(k)); }), drawn) == 0)
                return k;
        return -1;
    };
    auto fill = [&](OwnedImage& l, float x, float y, HorizontalAlignment h) {
        // With baseline vertical alignment, the y passed in is the baseline row itself.
        fillText(l.toRef(), font, text, 19.0f, 0.5f, textColour, x, y, h, VerticalAlignment::baseline);
    };
    Placement p;
    // The text is centred at readoutW / 2 = 47. This finds a baseline only if the read-out centres
    // its text the same way; otherwise nothing matches and both pen searches are skipped.
    p.baseline = matchFirst([&](OwnedImage& l, float k) { fill(l, readoutW * 0.5f, k, HorizontalAlignment::center); });
    if (p.baseline < 0)
        return p;
    const float row = static_cast<float>(p.baseline);
    // Left alignment puts the pen's start at k and right alignment puts its end at k. Their mean
    // is the middle of the pen's travel, trailing blank included.
    p.penStart = matchFirst([&](OwnedImage& l, float k) { fill(l, k, row, HorizontalAlignment::left); });
    p.penEnd = matchFirst([&](OwnedImage& l, float k) { fill(l, k, row, HorizontalAlignment::right); });
    return p;
}

} // namespace

TEST(ParamLabel, RatioKeepsItsBaselineAndCentresItsTextWithTheTrailingBlank)
{
    // Ratio's texts end in the separator: "1 ", "3 ", "4 ", "10 ", "20 ". Whatever
    // the digits, the baseline stays on one row, and the pen's travel over the
    // whole text, the blank included, is centred in the box.
    PluginParams    params;
    UIContext       context;
    auto            font = readoutFont();
    FloatParameter* ratio = params.floatParam(paramRatio);
    UIParamLabel    label(&context, ratio, font.get(), textColour, 19);
    label.setPosition(Box(73, 289, 73 + readoutW, 289 + readoutH));
    // The first value's baseline becomes the reference for all the later ones.
    int firstBaseline = -1;
    for (double value : {1.0, 3.0, 4.0, 10.0, 20.0}) {
        setValue(ratio, value);
        const std::string text(label.text().view());
        const ImagePtr    drawn = blackBoxWith([&](OwnedImage& l) { drawWhole(label, l); });
        const Placement   p = placementOf(*drawn, *font, text);
        ASSERT_GE(p.baseline, 0) << "\"" << text << "\": no baseline row gives the read-out's pixels";
        ASSERT_GE(p.penStart, 0) << "\"" << text << "\"";
        ASSERT_GE(p.penEnd, 0) << "\"" << text << "\"";
        if (firstBaseline < 0)
            firstBaseline = p.baseline;
        EXPECT_EQ(p.baseline, firstBaseline) << "Ratio " << text << " moved the baseline";
        // The middle of the pen's travel must lie within 0.75 pixel of 47.
        EXPECT_NEAR((p.penStart + p.penEnd) * 0.5, readoutW * 0.5, 0.75) << "\"" << text << "\" is not centred";
    }

    // The blank's share: the same 4 without the separator stands right of "4 " by
    // half of what the blank adds to the pen's travel.
    setValue(ratio, 4.0);
    // A label on the same parameter with 0 decimals, a limit of 10 and an empty separator prints
    // the bare "4".
    UIParamLabel bare(&context, ratio, font.get(), textColour, 19, 0, 10, "");
    bare.setPosition(label.position());
    ASSERT_EQ(bare.text().view(), "4");
    const ImagePtr  withBlank = blackBoxWith([&](OwnedImage& l) { drawWhole(label, l); });
    const ImagePtr  alone = blackBoxWith([&](OwnedImage& l) { drawWhole(bare, l); });
    const Placement a = placementOf(*alone, *font, "4"), b = placementOf(*withBlank, *font, "4 ");
    // blankShare is what the blank adds to the pen's travel. For example, if "4" runs 42 to 52 and
    // "4 " runs 39 to 54, the share is 15 − 10 = 5. Centring then puts "4" 2.5 pixels further
    // right.
    const int       blankShare = (b.penEnd - b.penStart) - (a.penEnd - a.penStart);
    EXPECT_GE(blankShare, 4) << "a blank of size 19 and the letter spacing move the pen by about 5 pixels";
    EXPECT_NEAR(a.penStart - b.penStart, blankShare * 0.5, 1.0) << "the blank did not take its share of the centring";
    EXPECT_EQ(a.baseline, b.baseline);
}

// Two calls are made: one with an empty list and one with a rectangle of zero width, at minX =
// maxX = 20. Neither may change any pixel of the patterned layer.
TEST(ParamLabel, AnEmptyDirtyListDrawsNothing)
{
    PluginParams params;
    UIContext    context;
    auto         font = readoutFont();
    UIParamLabel label(&context, params.floatParam(paramRelease), font.get(), textColour, 19);
    label.setPosition(Box(0, 0, 94, 35));
    ImagePtr layer = patternedLayer(94, 35), before = copyOf(*layer);
    draw(label, *layer, {});
    draw(label, *layer, {Box(20, 5, 20, 30)});
    EXPECT_EQ(differingPixels(*layer, *before), 0);
}
