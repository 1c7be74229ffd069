// Owned: the owner of an object made by mallocNew destroys the whole object
// and frees the storage it came from, also when it holds the object through a
// base that does not start it.
#include "framework/core/memory.h"

#include <gtest/gtest.h>

namespace {

struct First
{
    virtual ~First() = default;
    int first = 1;
};

struct Second
{
    virtual ~Second() = default;
    int second = 2;
};

struct Both : First, Second
{
    Both(int& destroyed, int value) : destroyed(destroyed), value(value) {}
    ~Both() override { ++destroyed; }
    int& destroyed;
    int  value;
};

TEST(Owned, DestroysTheWholeObjectAndFreesItsStorageThroughEitherBase)
{
    int destroyed = 0;
    {
        Owned<Second> viaSecond = mallocOwned<Both>(destroyed, 7);
        ASSERT_NE(static_cast<void*>(viaSecond.get()), dynamic_cast<void*>(viaSecond.get()))
            << "the fixture needs a base that does not start the object";
        EXPECT_EQ(dynamic_cast<Both&>(*viaSecond).value, 7) << "mallocOwned passes its arguments on";

        Owned<First> viaFirst = mallocOwned<Both>(destroyed, 8);
        viaFirst.reset();
        EXPECT_EQ(destroyed, 1) << "reset destroys the object at once";
    }
    EXPECT_EQ(destroyed, 2) << "the owner going out of scope destroys its object";
}

} // namespace
