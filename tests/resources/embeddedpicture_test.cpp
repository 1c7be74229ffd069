// loadEmbeddedPicture: an embedded picture decodes to its pixels; a name that is
// not an embedded picture, or embedded bytes that are no picture, end the
// program at once with a line naming the picture, as a failed allocation does.
#include "embeddedpicture.h"
#include "stored_form.h"

#include <gtest/gtest.h>

TEST(EmbeddedPicture, DecodesToThePixelsOfTheLowLevelDecoder)
{
    const std::span<const std::uint8_t> bytes = embeddedResource(resourceFFLit);
    const Picture direct(loadOwnedImage(bytes.data(), bytes.size()));
    const Picture loaded(loadEmbeddedPicture(resourceFFLit));
    ASSERT_TRUE(direct);
    ASSERT_EQ(loaded->width(), direct->width());
    ASSERT_EQ(loaded->height(), direct->height());
    for (int y = 0; y < loaded->height(); ++y)
        for (int x = 0; x < loaded->width(); ++x)
            ASSERT_EQ(loaded->pixel(x, y), direct->pixel(x, y)) << "at (" << x << ", " << y << ")";
}

TEST(EmbeddedPictureDeathTest, APictureThatCannotBeDecodedEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        std::string_view name;
        bool             embedded; // bytes exist under the name
        const char*      why;
    };
    const Case cases[] = {
        {resourceReadoutFont, true, "embedded bytes that are a font, not a picture"},
        {"no-such-picture.png", false, "a name that is not embedded"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(!embeddedResource(c.name).empty(), c.embedded) << c.why;
        const std::string expected = "embedded picture \"" + std::string(c.name) + "\" cannot be decoded";
        EXPECT_DEATH(destroyFree(loadEmbeddedPicture(c.name)), expected) << c.why;
    }
}
