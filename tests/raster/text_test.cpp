#include "framework/graphics/font.h"
#include "pixels.h"
#include "support/inkbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// fonts-dejavu-core
constexpr const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const std::vector<char>& fontBytes()
{
    static const std::vector<char> bytes = [] {
        std::ifstream in(fontPath, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

constexpr RGBA background{30, 30, 30, 255};
constexpr RGBA textColor{233, 233, 233, 255};

class TextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fontBytes().empty()) << "the test font " << fontPath << " is missing";
        font = std::make_unique<Font>(fontBytes().data(), fontBytes().size());
        ASSERT_TRUE(font->valid());
    }

    std::unique_ptr<Font> font;
};

void drawCentred(ImageRef image, Font& font, std::string_view text, float size, float x, float y)
{
    fillText(image, font, text, size, 0.5f, textColor, x, y, HorizontalAlignment::center, VerticalAlignment::center);
}

} // namespace

TEST_F(TextTest, DrawingAcrossDirtyRectanglesGivesThePixelsOfOneFullDraw)
{
    struct Case
    {
        const char* text;
        float       size, x, y;
        Box         first, second; // together they cover the 120 × 40 image
    };
    const Case cases[] = {
        {"-24 dB", 19, 60, 20, Box(0, 0, 57, 40), Box(57, 0, 120, 40)},
        {"1000 ms", 19, 60.5f, 19.5f, Box(0, 0, 120, 21), Box(0, 21, 120, 40)},
        {"4 ", 19, 59.25f, 20.75f, Box(0, 0, 60, 40), Box(60, 0, 120, 40)},
        {"100 %", 10, 13.7f, 33.1f, Box(0, 0, 15, 40), Box(15, 0, 120, 40)},
    };
    for (const Case& c : cases) {
        OwnedImage full(120, 40), pieces(120, 40);
        fillImage(full.toRef(), background);
        fillImage(pieces.toRef(), background);
        drawCentred(full.toRef(), *font, c.text, c.size, c.x, c.y);
        for (const Box& dirty : {c.first, c.second})
            drawCentred(pieces.toRef().cropImageRef(dirty), *font, c.text, c.size, c.x - dirty.minX, c.y - dirty.minY);
        EXPECT_TRUE(sameImage(full.toRef(), pieces.toRef())) << "\"" << c.text << "\" split into two dirty rectangles";
        EXPECT_FALSE(inkBox(full, background).empty()) << "\"" << c.text << "\" was drawn";
    }
}

/// The draw of `text` with the given alignments at (x, y), on the background.
std::unique_ptr<OwnedImage> drawnAt(Font& font, std::string_view text, float size, float x, float y,
                                    HorizontalAlignment h, VerticalAlignment v)
{
    auto image = std::make_unique<OwnedImage>(120, 40);
    fillImage(image->toRef(), background);
    fillText(image->toRef(), font, text, size, 0.5f, textColor, x, y, h, v);
    return image;
}

/// The whole pixel k in [0, 120) for which draw(k) gives exactly `target`; -1 when none does.
template <typename Draw>
int placeThatMatches(const OwnedImage& target, Draw&& draw)
{
    for (int k = 0; k < 120; ++k)
        if (sameImage(draw(k)->toRef(), target.toRef()))
            return k;
    return -1;
}

/// Where the pen starts and ends when `text` is drawn centred at (x, y): the left-
/// and right-aligned positions that give the same pixels.
struct PenTravel
{
    int start = -1, end = -1;
};

PenTravel penTravelOfCentredText(Font& font, std::string_view text, float size, float x, float y)
{
    const auto centred = drawnAt(font, text, size, x, y, HorizontalAlignment::center, VerticalAlignment::center);
    PenTravel  travel;
    travel.start = placeThatMatches(*centred, [&](int k) {
        return drawnAt(font, text, size, static_cast<float>(k), y, HorizontalAlignment::left, VerticalAlignment::center);
    });
    travel.end = placeThatMatches(*centred, [&](int k) {
        return drawnAt(font, text, size, static_cast<float>(k), y, HorizontalAlignment::right, VerticalAlignment::center);
    });
    return travel;
}

TEST_F(TextTest, CentreAlignmentCentresThePensTravelBlanksIncluded)
{
    // The pen's start and end, found as the left and right alignments that draw the
    // same pixels, lie evenly about x: a leading or trailing blank moves the ink.
    struct Case
    {
        const char* text;
        float       size, x;
    };
    const Case cases[] = {
        {"-24 dB", 19, 60},   {"4", 19, 60},     {"4 ", 19, 60},   {" 4", 19, 60},
        {"0 ", 19, 59.25f},   {"1000 ms", 19, 60.5f}, {"yes", 12, 40.3f}, {"V1.0 ", 10, 60.8f},
    };
    for (const Case& c : cases) {
        const PenTravel travel = penTravelOfCentredText(*font, c.text, c.size, c.x, 20);
        ASSERT_GE(travel.start, 0) << "\"" << c.text << "\": no left alignment draws the centred text";
        ASSERT_GE(travel.end, 0) << "\"" << c.text << "\": no right alignment draws the centred text";
        // Each end is rounded to a whole pixel: together they are off by at most 3/4 pixel.
        EXPECT_NEAR((travel.start + travel.end) * 0.5, c.x, 0.75) << "\"" << c.text << "\" centred across";
    }
}

TEST_F(TextTest, ATrailingBlankTakesItsShareOfTheCentring)
{
    // "4 " is "4" and a blank: centred at the same x, its 4 stands left of the lone
    // 4 by half of what the blank (and the letter spacing before it) adds to the
    // pen's travel.
    const PenTravel alone = penTravelOfCentredText(*font, "4", 19, 60, 20);
    const PenTravel withBlank = penTravelOfCentredText(*font, "4 ", 19, 60, 20);
    const int blankShare = (withBlank.end - withBlank.start) - (alone.end - alone.start);
    EXPECT_GE(blankShare, 5) << "a blank of size 19 moves the pen by about 6.5 pixels";
    const Box inkAlone =
        inkBox(*drawnAt(*font, "4", 19, 60, 20, HorizontalAlignment::center, VerticalAlignment::center), background);
    const Box inkWithBlank =
        inkBox(*drawnAt(*font, "4 ", 19, 60, 20, HorizontalAlignment::center, VerticalAlignment::center), background);
    EXPECT_EQ(inkWithBlank.width(), inkAlone.width());
    EXPECT_NEAR(inkAlone.minX - inkWithBlank.minX, blankShare * 0.5, 1.0)
        << "the blank's half share of the travel moves the ink left";
}

TEST_F(TextTest, CentreAlignmentHoldsTheBaselineWhateverTheText)
{
    // Drawn centred at one y, every text has its baseline on the same row: the
    // baseline alignment that gives the same pixels is found at one row for all.
    const char* texts[] = {"1 ", "3 ", "4 ", "10 ", "20 ", "-24 dB", "gyp", "\xC2\xB0", "HHH", "..."};
    for (float y : {20.0f, 17.5f, 21.7f}) {
        int firstBaseline = -1;
        for (const char* text : texts) {
            const auto centred = drawnAt(*font, text, 19, 60, y, HorizontalAlignment::center, VerticalAlignment::center);
            const int  baseline = placeThatMatches(*centred, [&](int k) {
                return drawnAt(*font, text, 19, 60, static_cast<float>(k), HorizontalAlignment::center,
                               VerticalAlignment::baseline);
            });
            ASSERT_GE(baseline, 0) << "\"" << text << "\": no baseline row draws the centred text";
            if (firstBaseline < 0) {
                firstBaseline = baseline;
                EXPECT_GT(baseline, y) << "the baseline lies below the centre";
                EXPECT_LT(baseline, y + 19 * 0.5f) << "and by less than half the size";
            }
            EXPECT_EQ(baseline, firstBaseline) << "\"" << text << "\" centred at y = " << y;
        }
    }
}

TEST_F(TextTest, OtherAlignmentsPlaceThePenAndTheBaseline)
{
    // A capital H has flat sides and sits on the baseline.
    OwnedImage left(120, 40), right(120, 40);
    fillImage(left.toRef(), background);
    fillImage(right.toRef(), background);
    fillText(left.toRef(), *font, "H", 20, 0, textColor, 30, 30, HorizontalAlignment::left, VerticalAlignment::baseline);
    fillText(right.toRef(), *font, "H", 20, 0, textColor, 30, 30, HorizontalAlignment::right,
             VerticalAlignment::baseline);
    const Box l = inkBox(left, background), r = inkBox(right, background);
    EXPECT_EQ(l.maxY, 30) << "the baseline lies at y";
    EXPECT_GT(l.minX, 30) << "left alignment: the glyph starts right of x, after its side bearing";
    EXPECT_LE(l.minX, 33);
    EXPECT_LT(r.maxX, 30) << "right alignment: the glyph ends left of x, before its side bearing";
    EXPECT_GE(r.maxX, 27);
    EXPECT_EQ(l.width(), r.width());
}

TEST_F(TextTest, TextIsClippedToTheImage)
{
    // Drawn half outside a small image: the pixels inside equal that part of a
    // draw into a larger image.
    OwnedImage small(30, 20), large(90, 60);
    fillImage(small.toRef(), background);
    fillImage(large.toRef(), background);
    drawCentred(small.toRef(), *font, "-48 dB", 19, 3, 18);
    drawCentred(large.toRef(), *font, "-48 dB", 19, 33, 38);
    OwnedImage window;
    copyRegion(large.toRef(), Box(30, 20, 60, 40), window);
    EXPECT_TRUE(sameImage(small.toRef(), window.toRef()));
}

TEST_F(TextTest, BytesThatAreNoFontDrawNothing)
{
    const char junk[] = "definitely not a TrueType file";
    Font       broken(junk, sizeof junk);
    EXPECT_FALSE(broken.valid());
    OwnedImage image(40, 20);
    fillImage(image.toRef(), background);
    drawCentred(image.toRef(), broken, "x", 12, 20, 10);
    EXPECT_TRUE(inkBox(image, background).empty());
}

TEST_F(TextTest, ConcurrentDrawsShareOneFontsGlyphCache)
{
    // Several threads draw read-outs with one font whose cache starts empty, as
    // redraw workers do; each result must equal a draw made alone with a fresh font.
    const char* texts[] = {"-24 dB", "1000 ms", "100 %", "4 ", "0 Hz", "-0 dB", "20 ms", "3 dB"};
    const float sizes[] = {19, 12, 10, 20};
    auto drawAll = [&](Font& f, OwnedImage& image, int seed) {
        fillImage(image.toRef(), background);
        for (int i = 0; i < 8; ++i) {
            const char* text = texts[(seed + i) % 8];
            const float size = sizes[(seed + i) % 4];
            drawCentred(image.toRef(), f, text, size, 60, 10.0f + 25.0f * i);
        }
    };

    constexpr int threadCount = 6;
    std::vector<OwnedImage> expected(threadCount);
    {
        for (int t = 0; t < threadCount; ++t) {
            Font alone(fontBytes().data(), fontBytes().size());
            expected[t].size(120, 210);
            drawAll(alone, expected[t], t);
        }
    }

    std::vector<OwnedImage> got(threadCount);
    for (OwnedImage& image : got)
        image.size(120, 210);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                drawAll(*font, got[t], t);
        });
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < threadCount; ++t)
        EXPECT_TRUE(sameImage(got[t].toRef(), expected[t].toRef())) << "thread " << t;
}
