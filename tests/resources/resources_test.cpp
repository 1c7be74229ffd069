// The embedded artwork and font: how each file is stored, its size, and that its
// content sits where the editor's widgets are placed.
#include "panel_layout.h"
#include "stored_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace {

// The four ways a picture may be stored. The JPEG form is checked through its frame header and the
// PNG forms through their header and chunks.
enum class Stored { BaselineJpegFullChroma, PngRgba, PngGreyAlpha, PngPaletteTransparent };

// One embedded picture: the name it is looked up by, the form its bytes must have, and the size it
// must decode to.
struct PictureRow
{
    std::string_view name;
    Stored           stored;
    int              width, height;
};

// Every embedded picture the editor uses. The filmstrip is 260 frames of 84 x 84 stacked
// vertically, so it is 84 wide and 21840 tall. The test that checks the table adds the font to
// these names.
constexpr PictureRow pictures[] = {
    {resourceBackground, Stored::BaselineJpegFullChroma, 1241, 671},
    {resourceSwitchOn, Stored::PngRgba, 132, 51},
    {resourceSwitchOff, Stored::PngRgba, 132, 51},
    {resourceKnobCaps, Stored::PngRgba, 1241, 671},
    {resourceKnobFilmstrip, Stored::PngGreyAlpha, 84, 260 * 84},
    {resourceFBLit, Stored::PngPaletteTransparent, 14, 11},
    {resourceFBUnlit, Stored::PngGreyAlpha, 14, 11},
    {resourceFFLit, Stored::PngPaletteTransparent, 13, 11},
    {resourceFFUnlit, Stored::PngGreyAlpha, 13, 11},
    {resourceSliderHandle, Stored::PngRgba, 41, 84},
};

// Rec. 601 luma weights in integer thousandths, truncated. Pure white gives (255 * 1000) / 1000 =
// 255 and pure red gives 76.
int luminance(const RGBA& p) { return (p.r * 299 + p.g * 587 + p.b * 114) / 1000; }

/// Brightest and darkest luminance inside a box of a picture.
struct Range
{
    // The start values are the opposite extremes, so the first pixel replaces both. For an empty
    // box they come back unchanged (lo 255, hi 0), so a test of hi above a threshold fails on it.
    int lo = 255, hi = 0;
};
// Scans the half-open box [minX, maxX) x [minY, maxY). The box must lie inside the image.
Range luminanceRange(const OwnedImage& image, const Box& box)
{
    Range r;
    for (int y = box.minY; y < box.maxY; ++y)
        for (int x = box.minX; x < box.maxX; ++x)
        {
            const int l = luminance(image.pixel(x, y));
            r.lo = std::min(r.lo, l);
            r.hi = std::max(r.hi, l);
        }
    return r;
}

// Average luminance over the half-open box, summed in a double so the division by the pixel count
// is not an integer division.
double meanLuminance(const OwnedImage& image, const Box& box)
{
    double sum = 0;
    for (int y = box.minY; y < box.maxY; ++y)
        for (int x = box.minX; x < box.maxX; ++x)
            sum += luminance(image.pixel(x, y));
    return sum / (double(box.width()) * box.height());
}

// Formats a box as "(minX,minY)-(maxX,maxY)" for failure messages. Box(73, 289, 167, 324) gives
// "(73,289)-(167,324)".
std::string describe(const Box& b)
{
    return "(" + std::to_string(b.minX) + "," + std::to_string(b.minY) + ")-(" + std::to_string(b.maxX) + "," +
           std::to_string(b.maxY) + ")";
}

} // namespace

// ---- the table ------------------------------------------------------------------------

TEST(EmbeddedResources, HoldsThePicturesAndTheFontByName)
{
    // The expected names are the font plus every table row. A std::set compares as a plain set of
    // names, so the test below catches both missing and extra resources.
    std::set<std::string_view> expected{resourceReadoutFont};
    for (const PictureRow& row : pictures)
        expected.insert(row.name);

    std::set<std::string_view> names;
    // Each resource must have bytes and a name not seen before. Looking it up by name must return
    // the same storage, not just equal content, so a lookup that finds an earlier entry with the
    // same bytes still fails.
    for (const EmbeddedResource& resource : embeddedResources())
    {
        EXPECT_FALSE(resource.bytes.empty()) << resource.name << " is embedded without bytes";
        EXPECT_TRUE(names.insert(resource.name).second) << resource.name << " is embedded twice";
        EXPECT_EQ(embeddedResource(resource.name).data(), resource.bytes.data())
            << "looking up " << resource.name << " by name finds other bytes";
    }
    EXPECT_EQ(names, expected);
    // An unknown name yields an empty span rather than failing. Other tests rely on this to tell
    // an embedded name from a missing one.
    EXPECT_TRUE(embeddedResource("missing.png").empty()) << "an unknown name must give no bytes";
}

TEST(EmbeddedResources, EveryPictureDecodesAtItsSizeFromItsStoredForm)
{
    for (const PictureRow& row : pictures)
    {
        SCOPED_TRACE(std::string(row.name));
        const std::span<const std::uint8_t> bytes = embeddedResource(row.name);
        // The JPEG row is checked through its frame header and the PNG rows through the PNG
        // header. Both then go through the real decoder at the end of the loop.
        if (row.stored == Stored::BaselineJpegFullChroma)
        {
            const std::optional<JpegForm> form = readJpegForm(bytes);
            ASSERT_TRUE(form) << "not a JPEG with a frame header";
            // 0xC0 is the JPEG baseline start-of-frame marker. A progressive or extended frame
            // carries another marker.
            EXPECT_EQ(form->frameMarker, 0xc0) << "not a baseline JPEG";
            EXPECT_EQ(form->precision, 8);
            EXPECT_EQ(form->width, row.width);
            EXPECT_EQ(form->height, row.height);
            // 0x11 packs horizontal and vertical sampling factors of 1 each, so all three
            // components are stored at full resolution.
            EXPECT_EQ(form->samplingFactors, (std::vector<int>{0x11, 0x11, 0x11}))
                << "needs three components, none subsampled";
        }
        else
        {
            const std::optional<PngForm> form = readPngForm(bytes);
            ASSERT_TRUE(form) << "not a well-formed PNG";
            EXPECT_EQ(form->bitDepth, 8);
            EXPECT_FALSE(form->interlaced);
            EXPECT_EQ(int(form->width), row.width);
            EXPECT_EQ(int(form->height), row.height);
            // PNG colour types from the PNG standard: 6 is RGBA, 4 is grey plus alpha, and 3 is
            // palette-indexed.
            const int expectedType = row.stored == Stored::PngRgba        ? 6
                                     : row.stored == Stored::PngGreyAlpha ? 4
                                                                          : 3;
            EXPECT_EQ(form->colourType, expectedType);
            // A palette PNG carries alpha only through a tRNS chunk next to its PLTE chunk.
            // Without tRNS every palette entry would decode opaque.
            if (row.stored == Stored::PngPaletteTransparent)
            {
                EXPECT_TRUE(form->hasChunk("PLTE"));
                EXPECT_TRUE(form->hasChunk("tRNS")) << "a palette picture without transparency";
            }
        }

        // The stored form matching is not enough: the program's own loader must also decode the
        // bytes, at the size in the table.
        const Picture picture = decodeResource(row.name);
        ASSERT_TRUE(picture) << "the picture loader cannot decode it";
        EXPECT_EQ(picture->width(), row.width);
        EXPECT_EQ(picture->height(), row.height);
    }
}

// ---- the read-out font ----------------------------------------------------------------

TEST(ReadoutFont, IsATrueTypeFileWithEveryCharacterTheReadoutsPrint)
{
    const std::span<const std::uint8_t> font = embeddedResource(resourceReadoutFont);
    // 12 bytes is the sfnt header: a 4-byte version, then the table count at offset 4 and three
    // more 16-bit fields.
    ASSERT_GE(font.size(), 12u);
    // 0x00010000 is the sfnt version of glyph-outline TrueType files. Other values mark other
    // kinds of font file.
    EXPECT_EQ(bigEndian32(font.data()), 0x00010000u) << "not a TrueType (glyph outline) font file";

    std::set<std::string> tables;
    // Table records follow the header at offset 12, 16 bytes each, with the 4-character tag first.
    // Record 2 starts at 12 + 32 = 44.
    const int tableCount = bigEndian16(&font[4]);
    for (int i = 0; i < tableCount; ++i)
        tables.insert(std::string(reinterpret_cast<const char*>(&font[12 + 16 * i]), 4));
    for (const char* required : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp"})
        EXPECT_TRUE(tables.count(required)) << "the font has no " << required << " table";

    // stb_truetype is compiled into this file privately (STBTT_STATIC) and is used only to open
    // the font and look up characters.
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0)))
        << "the font cannot be opened";
    // Read-outs print signed numbers with a unit: -24 dB, 20 ms, 1000 ms, 100 %, 0 Hz.
    for (char c : std::string_view("0123456789-. dBmsHz%"))
        EXPECT_NE(stbtt_FindGlyphIndex(&info, c), 0) << "no glyph for '" << c << "'";
}

// ---- knob filmstrip -------------------------------------------------------------------

namespace {

struct PointerShape
{
    // Measured as atan2(x, up), so a pointer pointing right reads 90 and one pointing left reads
    // -90.
    double angle = 0;            // degrees, 0 straight up, growing clockwise
    // The radius extremes start at opposite ends, so the first non-transparent pixel sets both.
    double minRadius = 1e9, maxRadius = 0;
    // Counts fully opaque pixels only; partly transparent edge pixels do not count.
    int    opaquePixels = 0;
};

/// Where the light pixels of frame `k` lie, seen from the knob's centre (41.5, 41.5).
PointerShape pointerOfFrame(const OwnedImage& strip, int k)
{
    PointerShape s;
    // Alpha-weighted sums of the offsets from the centre and of alpha itself. Their quotients give
    // the pointer's centroid, so faint edge pixels pull less than solid ones.
    double sx = 0, sy = 0, sa = 0;
    for (int y = 0; y < knobSize; ++y)
        for (int x = 0; x < knobSize; ++x)
        {
            const RGBA& p = strip.pixel(x, k * knobSize + y);
            if (p.a == 0)
                continue;
            // 41.5 is the middle of columns and rows 0 to 83. Offsets are taken from that point,
            // not from pixel 42.
            const double dx = x - 41.5, dy = y - 41.5;
            sx += dx * p.a;
            sy += dy * p.a;
            sa += p.a;
            const double r = std::hypot(dx, dy);
            s.minRadius = std::min(s.minRadius, r);
            s.maxRadius = std::max(s.maxRadius, r);
            // Adds 1 only for a fully opaque pixel, through the bool-to-int conversion.
            s.opaquePixels += p.a == 255;
        }
    // y grows downward in the image, so -sy points up. A pointer straight up has sx = 0 and -sy >
    // 0, and atan2(0, positive) gives 0.
    s.angle = std::atan2(sx / sa, -sy / sa) * 180.0 / M_PI;
    return s;
}

} // namespace

// Two rules per frame: every pixel with any alpha is exactly RGB(165, 165, 165), and none lies
// within 4 pixels of the frame's border. ADD_FAILURE lets one frame report every wrong pixel,
// while the two ASSERTs stop at the first bad frame.
TEST(KnobFilmstrip, EveryFrameIsTheLightGreyPointerOnAClearFrame)
{
    const Picture strip = decodeResource(resourceKnobFilmstrip);
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->height(), knobFrames * knobSize) << "260 frames of 84 x 84 stacked top to bottom";
    for (int k = 0; k < knobFrames; ++k)
    {
        int lit = 0, edge = 0;
        for (int y = 0; y < knobSize; ++y)
            for (int x = 0; x < knobSize; ++x)
            {
                const RGBA& p = strip->pixel(x, k * knobSize + y);
                if (p.a == 0)
                    continue;
                ++lit;
                // Only colour is checked here. Alpha may take any value, so antialiased edges keep
                // the same grey.
                if (p.r != 165 || p.g != 165 || p.b != 165)
                    ADD_FAILURE() << "frame " << k << " pixel (" << x << "," << y << ") is not grey 165";
                // Counts any non-transparent pixel in the outer 4-pixel band: columns or rows 0-3
                // and 80-83.
                edge += x < 4 || y < 4 || x >= knobSize - 4 || y >= knobSize - 4;
            }
        ASSERT_GT(lit, 0) << "frame " << k << " shows no pointer";
        ASSERT_EQ(edge, 0) << "frame " << k << " reaches the frame's edge";
    }
}

TEST(KnobFilmstrip, PointerTurnsClockwiseInEqualStepsFromSevenThirtyToFourThirty)
{
    const Picture strip = decodeResource(resourceKnobFilmstrip);
    ASSERT_TRUE(strip);

    struct Landmark
    {
        int         frame;
        double      angle;
        const char* where;
    };
    // The middle landmark is not 0 because 259 steps cover 270 degrees: frame 130 lies at -135 +
    // 270 * 130 / 259 = 0.52 degrees.
    for (const Landmark& m : {Landmark{0, -135.0, "lower left (7:30)"}, Landmark{130, 0.52, "straight up"},
                              Landmark{259, 135.0, "lower right (4:30)"}})
        EXPECT_NEAR(pointerOfFrame(*strip, m.frame).angle, m.angle, 1.0)
            << "frame " << m.frame << " should point " << m.where;

    for (int k = 0; k < knobFrames; ++k)
    {
        const PointerShape s = pointerOfFrame(*strip, k);
        // Each frame is 270 / 259, about 1.04 degrees, past the one before. Frame 0 is at -135 and
        // frame 259 at 135.
        const double expected = -135.0 + 270.0 * k / (knobFrames - 1);
        // This tolerance is tighter than the landmarks' 1.0 degree because it is checked at every
        // frame.
        ASSERT_NEAR(s.angle, expected, 0.75) << "frame " << k << " is not one equal clockwise step further";
        // A bar near the rim that stays on the 77-pixel face of the cap.
        ASSERT_GT(s.minRadius, 15.0) << "frame " << k << ": the pointer reaches into the middle";
        // A maximum radius below 38 keeps every light pixel within the 77-pixel cap face, whose
        // radius is 38.5.
        ASSERT_LT(s.maxRadius, 38.0) << "frame " << k << ": the pointer spills past the cap's face";
        // At least 20 fully opaque pixels per frame, so no frame is only an antialiased smear.
        ASSERT_GE(s.opaquePixels, 20) << "frame " << k << ": the pointer is too faint";
    }
}

// ---- knob caps ------------------------------------------------------------------------

TEST(KnobCaps, OpaqueExactlyOverTheStatedColumnsAndRows)
{
    // Checks the projection of the opaque pixels onto each axis, not the exact shape.
    const Picture caps = decodeResource(resourceKnobCaps);
    ASSERT_TRUE(caps);
    struct Span
    {
        // Both ends are inclusive. The first span marks columns 79 to 159, which is 81 columns.
        int first, last;
    };
    // The column spans also bound the horizontal sweep of each cap's opaque disc, which the
    // round-face test samples 37 pixels out.
    const Span columns[] = {{79, 159}, {242, 322}, {407, 487}, {570, 651}};
    const Span rows[] = {{187, 268}, {462, 542}};

    // A column or row is flagged when any one of its pixels is fully opaque.
    std::vector<bool> opaqueColumn(panelWidth), opaqueRow(panelHeight);
    for (int y = 0; y < panelHeight; ++y)
        for (int x = 0; x < panelWidth; ++x)
            if (caps->pixel(x, y).a == 255)
                opaqueColumn[x] = opaqueRow[y] = true;

    for (int x = 0; x < panelWidth; ++x)
    {
        // A pixel index is expected opaque when it falls into any listed span, and must be clear
        // everywhere else.
        bool expected = false;
        for (const Span& s : columns)
            expected |= x >= s.first && x <= s.last;
        ASSERT_EQ(opaqueColumn[x], expected) << "column " << x;
    }
    for (int y = 0; y < panelHeight; ++y)
    {
        bool expected = false;
        for (const Span& s : rows)
            expected |= y >= s.first && y <= s.last;
        ASSERT_EQ(opaqueRow[y], expected) << "row " << y;
    }
}

TEST(KnobCaps, EachCapSitsOnItsKnobInTheCapColourWithASoftShadowAndClearAround)
{
    // Each cap is checked about its knob box's centre: colour at the middle, roundness, and a soft
    // shadow. Then the whole sheet is checked for stray pixels.
    const Picture caps = decodeResource(resourceKnobCaps);
    ASSERT_TRUE(caps);
    for (int i = 0; i < 8; ++i)
    {
        // Knob i's cap must sit over knobBoxes[i], the box the editor draws the knob's filmstrip
        // frame into.
        const Box& k = knobBoxes[i];
        // The four pixels around the knob's centre (min + 41.5) carry the cap colour.
        for (int dy = 41; dy <= 42; ++dy)
            for (int dx = 41; dx <= 42; ++dx)
                EXPECT_EQ(caps->pixel(k.minX + dx, k.minY + dy), (RGBA{42, 43, 48, 255}))
                    << "knob " << i << ": the cap's centre is not RGB(42, 43, 48)";
        // The face is round about the knob's centre: opaque 37 px out in every direction.
        for (int a = 0; a < 360; a += 15)
        {
            // Angle 0 samples straight up and angles grow clockwise, the same sense as the
            // filmstrip pointer.
            const double rad = a * M_PI / 180.0;
            // floor rounds toward the left and up consistently. At 90 degrees on knob 0 this
            // samples x = 76 + 42 + 37 = 155 and y = floor(186 + 42 - 0) = 228.
            const int x = int(std::floor(k.minX + 42 + 37 * std::sin(rad)));
            // The cosine is subtracted because image y grows downward.
            const int y = int(std::floor(k.minY + 42 - 37 * std::cos(rad)));
            EXPECT_EQ(caps->pixel(x, y).a, 255) << "knob " << i << ": the cap is not round at " << a << " degrees";
        }
        // Light from the top left: a partly transparent shadow below and to the right.
        const RGBA shadow = caps->pixel(k.minX + 42 + 33, k.minY + 42 + 33);
        // The shadow is sampled at 33 pixels right and 33 down, about 46.7 pixels from the centre,
        // outside the 37-pixel face sampled above.
        EXPECT_GT(shadow.a, 0) << "knob " << i << ": no shadow to the lower right";
        // Full opacity there would mean a hard edge, not a soft shadow.
        EXPECT_LT(shadow.a, 255) << "knob " << i << ": the shadow is not soft";
    }
    // Everything farther than 62 pixels from every knob centre is transparent.
    for (int y = 0; y < panelHeight; ++y)
        for (int x = 0; x < panelWidth; ++x)
        {
            // Distance is measured from the pixel's centre (x + 0.5, y + 0.5) to each knob centre.
            bool near = false;
            for (const Box& k : knobBoxes)
                near |= std::hypot(x + 0.5 - (k.minX + 42), y + 0.5 - (k.minY + 42)) <= 62.0;
            // FAIL stops at the first stray pixel and does not report every pixel of a large area.
            if (!near && caps->pixel(x, y).a != 0)
                FAIL() << "pixel (" << x << "," << y << ") away from the caps is not transparent";
        }
}

// ---- switches and indicators ----------------------------------------------------------

TEST(SwitchPictures, ShowTheLitWordInBlueTheOtherInGreyAndTheKnobOnTheLitSide)
{
    // Only RGB is compared against these. Their alpha of 0 plays no part.
    constexpr RGBA blue{110, 125, 255, 0}, grey{200, 200, 200, 0};
    // The word boxes span the full 51-pixel height at the picture's left and right ends. The right
    // box runs to the picture's last column, 131.
    const Box leftWord{0, 0, 32, 51}, rightWord{101, 0, 132, 51};
    // The knob is found by comparing brightness on the two halves of the pill, not by its shape.
    const Box pillLeftHalf{44, 18, 62, 34}, pillRightHalf{70, 18, 88, 34};
    struct Row
    {
        std::string_view name;
        // Decides which word must be blue and on which side the knob must be brighter.
        bool             onIsLit; // ON lit (and the knob at the left), or OFF lit (knob at the right)
    };
    for (const Row& row : {Row{resourceSwitchOn, true}, Row{resourceSwitchOff, false}})
    {
        SCOPED_TRACE(std::string(row.name));
        const Picture sw = decodeResource(row.name);
        ASSERT_TRUE(sw);
        // The lit word is blue and the other grey. The ON picture has blue on the left and the OFF
        // picture has blue on the right.
        const RGBA leftColour = row.onIsLit ? blue : grey;
        const RGBA rightColour = row.onIsLit ? grey : blue;
        for (auto [box, colour] : {std::pair{leftWord, leftColour}, std::pair{rightWord, rightColour}})
        {
            int solid = 0;
            for (int y = box.minY; y < box.maxY; ++y)
                for (int x = box.minX; x < box.maxX; ++x)
                {
                    const RGBA& p = sw->pixel(x, y);
                    if (p.a == 0)
                        continue;
                    // Every non-transparent word pixel must match the colour exactly, but only
                    // fully opaque pixels count toward the 25 needed to show a word exists.
                    solid += p.a == 255;
                    ASSERT_TRUE(p.r == colour.r && p.g == colour.g && p.b == colour.b)
                        << "word pixel (" << x << "," << y << ") is not RGB(" << int(colour.r) << ", "
                        << int(colour.g) << ", " << int(colour.b) << ")";
                }
            EXPECT_GE(solid, 25) << "no word in " << describe(box);
        }
        // The side with the knob must be brighter on average by more than 40 luminance levels.
        const double left = meanLuminance(*sw, pillLeftHalf), right = meanLuminance(*sw, pillRightHalf);
        if (row.onIsLit)
            EXPECT_GT(left, right + 40) << "the toggle's knob should be at the left";
        else
            EXPECT_GT(right, left + 40) << "the toggle's knob should be at the right";
        // Rows 0 and 50 are the first and last of the 51-pixel height, and columns 0 and 131 the
        // first and last of the 132-pixel width.
        for (int x = 0; x < sw->width(); ++x)
            ASSERT_TRUE(sw->pixel(x, 0).a == 0 && sw->pixel(x, 50).a == 0) << "the picture's edge is not clear";
        for (int y = 0; y < sw->height(); ++y)
            ASSERT_TRUE(sw->pixel(0, y).a == 0 && sw->pixel(131, y).a == 0) << "the picture's edge is not clear";
    }
}

TEST(IndicatorPictures, LettersInTheirColourSameShapeLitAndUnlit)
{
    // Pairs each indicator's lit and unlit pictures and the colour of the lit letters.
    struct Row
    {
        std::string_view lit, unlit;
        RGBA             litColour;
        // For FB the box is 14 wide like its picture, so no column is hidden. For FF the box is 12
        // wide and the picture 13, so column 12 must be clear.
        int              shownWidth; // the indicator's box may be narrower than its picture
    };
    // The two reds differ by one in blue; each is compared exactly.
    for (const Row& row : {Row{resourceFBLit, resourceFBUnlit, {255, 101, 104, 0}, fbIndicatorBox.width()},
                           Row{resourceFFLit, resourceFFUnlit, {255, 101, 103, 0}, ffIndicatorBox.width()}})
    {
        SCOPED_TRACE(std::string(row.lit));
        // Lit and unlit are read at the same (x, y), so both pictures must be the same size, which
        // the table test checks.
        const Picture lit = decodeResource(row.lit), unlit = decodeResource(row.unlit);
        ASSERT_TRUE(lit && unlit);
        int solid = 0;
        for (int y = 0; y < lit->height(); ++y)
            for (int x = 0; x < lit->width(); ++x)
            {
                const RGBA& l = lit->pixel(x, y);
                const RGBA& u = unlit->pixel(x, y);
                // Equal alpha at every pixel means the letters keep their exact shape when the
                // indicator switches; only the colour changes.
                EXPECT_EQ(l.a, u.a) << "lit and unlit letters differ at (" << x << "," << y << ")";
                if (x >= row.shownWidth)
                {
                    EXPECT_EQ(l.a, 0) << "column " << x << " lies outside the indicator's box";
                }
                if (l.a == 0)
                    continue;
                // Counts pixels at least half opaque as part of a letter.
                solid += l.a >= 128;
                EXPECT_TRUE(l.r == row.litColour.r && l.g == row.litColour.g && l.b == row.litColour.b)
                    << "lit letter pixel (" << x << "," << y << ") is not the indicator's red";
                // The unlit colour is fixed at grey 200 for both indicators.
                EXPECT_TRUE(u.r == 200 && u.g == 200 && u.b == 200)
                    << "unlit letter pixel (" << x << "," << y << ") is not grey 200";
            }
        EXPECT_GE(solid, 25) << "no letters";
    }
}

// ---- slider handle --------------------------------------------------------------------

TEST(SliderHandle, CoversTheTopOfTheValueBarAtEveryValueOnAClearSurround)
{
    // Mirrors the slider's placement maths at 1001 values from 0 to 100 % and checks that the
    // handle covers the bar's top row at each one.
    const Picture handle = decodeResource(resourceSliderHandle);
    ASSERT_TRUE(handle);
    // The slot is 415 tall: the bar's top goes from y 8 (100 %) to 392 (0 %), the
    // handle's centre from 42 to 372, and the bar fills columns 11 to 18.
    for (int step = 0; step <= 1000; ++step)
    {
        // n is the normalised value. The loop runs from 0 to 1 in steps of 1/1000, both ends
        // included.
        const double n = step / 1000.0;
        // The clamp to 8 holds the bar's top there for every value above about 98.1 %.
        const int barTop = std::max(8, int(std::round((1.0 - n) * 392.0)));
        // The centre moves 330 pixels across the range. For n = 0.5: centre = round(165) + 42 =
        // 207 and barTop = 196.
        const int centre = int(std::roundf((1.0f - float(n)) * 330.0f)) + 42;
        // The handle row over the bar's top is counted from the handle's top, centre - 42. At n =
        // 0.5 that is 196 - 165 = 31, at n = 0 it is 392 - 330 = 62, and at n = 1 it is 8.
        const int row = barTop - (centre - 42);
        // Near the top the clamp drives the row toward 0. At n = 0.976: barTop is 9 and the centre
        // is 50, so the row is 1.
        ASSERT_TRUE(row >= 0 && row < 84) << "at " << n << " the bar's top lies off the handle";
        // Columns 11 to 18 are the bar's columns within the handle picture. Each must be fully
        // opaque on that row.
        for (int x = 11; x <= 18; ++x)
            ASSERT_EQ(handle->pixel(x, row).a, 255) << "at " << n << " the bar's top shows beside the handle";
    }
    // The handle body is centred on the bar: its opaque columns lie evenly around column 15.
    int first = 41, last = -1;
    // Looks along the handle's middle row, 42. If nothing is opaque, first and last keep 41 and
    // -1, giving 20, which fails the check.
    for (int x = 0; x < 41; ++x)
        if (handle->pixel(x, 42).a == 255)
            first = std::min(first, x), last = std::max(last, x);
    // The bar's columns 11 to 18 centre on 14.5, which is within the 0.5 tolerance of 15.
    EXPECT_NEAR((first + last) / 2.0, 15.0, 0.5) << "the handle is not centred on the value bar";
    // Transparent around the shape; the last column is never shown in the 40-pixel slot.
    for (int x = 0; x < 41; ++x)
        ASSERT_TRUE(handle->pixel(x, 0).a == 0 && handle->pixel(x, 83).a == 0) << "top or bottom row not clear";
    // Column 40 is the 41st; the slider box is 40 wide, so the editor never shows it.
    for (int y = 0; y < 84; ++y)
        ASSERT_EQ(handle->pixel(40, y).a, 0) << "the hidden last column is not clear";
}

// ---- background -----------------------------------------------------------------------

TEST(Background, WoodStripsDownBothSidesOfANeutralDarkPanel)
{
    // Colour is judged by the red minus blue of each pixel, and darkness by mean luminance.
    const Picture bg = decodeResource(resourceBackground);
    ASSERT_TRUE(bg);
    // Mean of red minus blue over columns [x0, x1) across the full height. Warm wood gives a
    // positive value and neutral grey near 0.
    auto warmth = [&](int x0, int x1) {
        double sum = 0;
        for (int y = 0; y < panelHeight; ++y)
            for (int x = x0; x < x1; ++x)
                sum += int(bg->pixel(x, y).r) - int(bg->pixel(x, y).b);
        return sum / (double(x1 - x0) * panelHeight);
    };
    // Columns 2 to 25 at each side, keeping 2 pixels from the picture's edge.
    EXPECT_GT(warmth(2, 26), 20.0) << "no wood at the left";
    EXPECT_GT(warmth(panelWidth - 26, panelWidth - 2), 20.0) << "no wood at the right";
    // The panel between the strips, columns 40 to 1200, must be neutral on average in both
    // directions.
    EXPECT_LT(std::abs(warmth(40, panelWidth - 40)), 8.0) << "the panel is not a neutral grey";
    EXPECT_LT(meanLuminance(*bg, {40, 0, panelWidth - 40, panelHeight}), 60.0) << "the panel is not dark";
}

// Each label passes if its box holds at least one pixel brighter than 110 luminance. This checks
// where text lies, not what it says.
TEST(Background, CaptionsAndScaleLabelsStandWhereTheLayoutPutsTheirWidgets)
{
    // The boxes are derived from the layout constants, so moving a widget there moves the area
    // expected to hold its caption.
    const Picture bg = decodeResource(resourceBackground);
    ASSERT_TRUE(bg);
    struct Label
    {
        const char* what;
        Box         box;
    };
    // Each entry names what is expected, so a failure says which caption is missing.
    std::vector<Label> labels;
    // Knob captions: above each ring, centred on it.
    for (int i = 0; i < 8; ++i)
    {
        const Box& r = ringBoxes[i];
        // The ring's centre column is minX + 68. For ring 0 the caption box is
        // (106,168)-(130,177).
        const int cx = r.minX + 68;
        labels.push_back({i < 4 ? "top-row knob caption" : "bottom-row knob caption", {cx - 12, r.minY - 11, cx + 12, r.minY - 2}});
    }
    // The captions of the slider and the switches stand above their boxes, inset from each side.
    labels.push_back({"MIX", {sliderBox.minX + 5, sliderBox.minY - 16, sliderBox.maxX - 15, sliderBox.minY - 4}});
    labels.push_back({"AUTO GAIN", {autoGainSwitchBox.minX + 30, autoGainSwitchBox.minY - 16, autoGainSwitchBox.maxX - 30, autoGainSwitchBox.minY - 4}});
    labels.push_back({"BYPASS", {bypassSwitchBox.minX + 40, bypassSwitchBox.minY - 16, bypassSwitchBox.maxX - 40, bypassSwitchBox.minY - 4}});
    labels.push_back({"INPUT", {displayBox.minX + 150, displayBox.minY - 22, displayBox.maxX - 150, displayBox.minY - 8}});
    // The OUTPUT caption runs down the right of the display, outside its maxX; INPUT sits above
    // it.
    labels.push_back({"OUTPUT", {displayBox.maxX + 8, displayBox.minY + 150, displayBox.maxX + 22, displayBox.maxY - 150}});
    labels.push_back({"product name", {560, 35, 680, 80}});
    // Scale labels stand at the display's six scale positions 0, 0.2 and on to 1, along the left
    // edge and the bottom edge.
    const float positions[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (float p : positions)
    {
        // The display is 338 x 345 with 17-pixel padding, so x = 846 + 304p and y = 250 + 311(1 -
        // p). For p = 0.2 that gives x 906 and y 498, after int truncation.
        const int y = int(displayY(p)), x = int(displayX(p));
        labels.push_back({"scale label at the left", {displayBox.minX - 24, y - 4, displayBox.minX - 8, y + 5}});
        labels.push_back({"scale label at the bottom", {x - 4, displayBox.maxY + 10, x + 5, displayBox.maxY + 22}});
    }
    for (const Label& l : labels)
        EXPECT_GT(luminanceRange(*bg, l.box).hi, 110) << "no " << l.what << " in " << describe(l.box);
}

TEST(Background, ValueBoxesSlotAndScreenAreDarkAndClearForWhatTheWidgetsDraw)
{
    // Areas that widgets draw onto must be dark and plain in the background picture, so the
    // widget's own drawing stands alone.
    const Picture bg = decodeResource(resourceBackground);
    ASSERT_TRUE(bg);
    for (const Box& r : readoutBoxes)
    {
        // Insets by 4 pixels to skip the box's border. For read-out 0 the checked area is
        // (77,293)-(163,320).
        const Box inside{r.minX + 4, r.minY + 4, r.maxX - 4, r.maxY - 4};
        // A 4-row strip of panel starting 8 rows above the box. It must average more than 12
        // levels brighter than the box's inside.
        const Box above{r.minX, r.minY - 8, r.maxX, r.minY - 4};
        // Both the brightest pixel and the mean are checked: hi below 40 keeps out any text, and
        // the mean comparison makes the box show as a recess.
        EXPECT_LT(luminanceRange(*bg, inside).hi, 40) << "value box " << describe(r) << " is not plain and dark";
        // The box's inside mean plus 12 must stay below the mean of the strip above.
        EXPECT_LT(meanLuminance(*bg, inside) + 12, meanLuminance(*bg, above))
            << "value box " << describe(r) << " does not stand out from the panel around it";
    }
    // The slot under the bar (the bar fills x 734 to 742 from y 169 down to 553).
    const Box slot{sliderBox.minX + 12, sliderBox.minY + 12, sliderBox.minX + 19, sliderBox.minY + 390};
    // The slot area is (735,173)-(742,551), the columns and rows the Mix bar fills.
    EXPECT_LT(luminanceRange(*bg, slot).hi, 30) << "the Mix slot is not a dark groove";
    // The switches and the FB / FF indicators are partly transparent pictures: plain panel beneath.
    for (const Box& b : {autoGainSwitchBox, bypassSwitchBox, fbIndicatorBox, ffIndicatorBox})
        EXPECT_LT(luminanceRange(*bg, b).hi, 75) << "something is drawn under the picture at " << describe(b);
    // The DETECTOR HIPASS caption sits between the two indicators.
    EXPECT_GT(luminanceRange(*bg, {fbIndicatorBox.maxX + 2, 443, ffIndicatorBox.minX - 2, 452}).hi, 110)
        << "no caption between the FB and FF indicators";
    // The plot area of the display, inside the margin where the scale ticks are.
    const Box plot{displayBox.minX + 14, displayBox.minY + 4, displayBox.maxX - 4, displayBox.maxY - 14};
    // The plot area is (843,237)-(1163,564). The wider left and bottom margins hold the scale
    // ticks.
    EXPECT_LT(luminanceRange(*bg, plot).hi, 40) << "the display's plot area is not plain and dark";
    // Around each knob, the ring's track (radii 42 to 48 about the ring's centre) carries no text.
    for (const Box& r : ringBoxes)
        for (int a = -135; a <= 135; a += 5)
        {
            // Same angle convention and the same 270-degree sweep as the knob pointer: 0 straight
            // up, growing clockwise.
            const double rad = a * M_PI / 180.0;
            // Three radii sample the inside, middle and outside of the 42-to-48 track.
            for (double radius : {43.0, 45.0, 47.0})
            {
                // lround picks the nearest pixel, unlike the floor used for the cap samples. The
                // ring's centre is (minX + 68, minY + 49), as the layout comment states.
                const int x = int(std::lround(r.minX + 68 + radius * std::sin(rad)));
                const int y = int(std::lround(r.minY + 49 - radius * std::cos(rad)));
                // ASSERT stops at the first bright sample, so one stray glyph reports a single
                // position.
                ASSERT_LT(luminance(bg->pixel(x, y)), 70) << "the ring's track is not dark at (" << x << "," << y << ")";
            }
        }
}
