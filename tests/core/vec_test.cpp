/*
 * Checks how Vec grows, its swap-with-last removal and the release of its storage to the caller,
 * plus Box intersection when two boxes miss on one axis.
 */
#include "framework/core/vec.h"
#include "framework/math/box.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The first push gives length 1 and capacity 2; the third push finds 2 of 2 slots used and grows
// to 2 * 3 = 6.
TEST(Vec, AppendDoublesCapacityToTwiceTheNewLength)
{
    Vec<int> v;
    v.pushBack(1);
    EXPECT_EQ(v.capacity(), 2);
    v.pushBack(2);
    v.pushBack(3);
    EXPECT_EQ(v.capacity(), 6) << "a full list grows to twice its new length";
    EXPECT_EQ(v.length(), 3);
}

TEST(Vec, RemovingMovesTheLastElementIntoTheGap)
{
    Vec<char> v;
    for (char c : {'A', 'B', 'C'})
        v.pushBack(c);
    // 'A' is at index 0: 'C' moves into its slot and 'B' stays at index 1.
    v.removeAndReplaceByLastElement(v.indexOf('A'));
    ASSERT_EQ(v.length(), 2);
    EXPECT_EQ(v[0], 'C');
    EXPECT_EQ(v[1], 'B');
    EXPECT_EQ(v.indexOf('A'), -1);
}

TEST(Vec, ReleaseDataHandsOverTheStorageAndEmptiesTheList)
{
    Vec<int> v;
    v.pushBack(7);
    int* data = v.releaseData();
    EXPECT_EQ(data[0], 7);
    EXPECT_EQ(v.length(), 0);
    // The storage is freed with std::free, so releaseData hands over a block from the C allocator.
    std::free(data);
}

TEST(Box, IntersectionThatMissesHasZeroSize)
{
    const Box a{0, 0, 10, 10};
    const Box b{20, 5, 30, 8};
    // The x ranges 0 to 10 and 20 to 30 miss, so the width is 0; the y overlap from 5 to 8 gives a
    // height of 3.
    const Box i = a.intersection(b);
    EXPECT_EQ(i.width(), 0);
    EXPECT_EQ(i.height(), 3);
    EXPECT_TRUE(i.empty());
    EXPECT_EQ(a.intersection(Box{5, 5, 15, 15}), (Box{5, 5, 10, 10}));
}
