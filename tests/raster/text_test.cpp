#include "framework/graphics/font.h"
#include "pixels.h"
#include "support/inkbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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

TEST_F(TextTest, CentreAlignmentCentresTheInkBoundingBox)
{
    struct Case
    {
        const char* text;
        float       size, x, y;
    };
    const Case cases[] = {
        {"-24 dB", 19, 60, 20},   {"0 Hz", 19, 60.5f, 20.5f}, {"yes", 12, 40.3f, 17.8f},
        {"gyp", 19, 70, 25},      {"\xC2\xB0", 19, 50, 20},    {"~DEBUG CONSOLE V1.0~", 10, 60, 15},
    };
    for (const Case& c : cases) {
        OwnedImage image(120, 40);
        fillImage(image.toRef(), background);
        drawCentred(image.toRef(), *font, c.text, c.size, c.x, c.y);
        const Box ink = inkBox(image, background);
        ASSERT_FALSE(ink.empty()) << c.text;
        EXPECT_NEAR((ink.minX + ink.maxX) * 0.5, c.x, 0.5) << "\"" << c.text << "\" centred across";
        EXPECT_NEAR((ink.minY + ink.maxY) * 0.5, c.y, 0.5) << "\"" << c.text << "\" centred down";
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
