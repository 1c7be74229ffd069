#include "blend/pictureblend.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(PictureBlend, MultiplyShiftEqualsTruncatingDivisionBy255ForEveryInput)
{
    // Every (s, d, a): the fills and the buffered elements rely on the identity
    // wherever they blend, not just on a sample of it.
    for (std::uint32_t a = 0; a <= 255; ++a)
        for (std::uint32_t s = 0; s <= 255; ++s)
            for (std::uint32_t d = 0; d <= 255; ++d)
                ASSERT_EQ(blendChannel(s, d, a), (s * a + d * (255 - a)) / 255) << "s=" << s << " d=" << d << " a=" << a;
}

TEST(PictureBlend, WeightsAtTheEndsCopyOrKeepAndHalfAlphaOverOpaqueGives191)
{
    const RGBA src{10, 200, 30, 128};
    const RGBA dst{255, 255, 255, 255};
    EXPECT_EQ(blendPixel(src, dst, 255), src) << "full weight copies the source, alpha included";
    EXPECT_EQ(blendPixel(src, dst, 0), dst) << "zero weight leaves the destination untouched";
    EXPECT_EQ(blendPixel(RGBA{128, 128, 128, 128}, dst, 128), (RGBA{191, 191, 191, 191}));
}
