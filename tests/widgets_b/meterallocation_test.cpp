// The audio thread's meter update allocates nothing: neither the C heap's
// in-use figures nor the count of C++ allocations move while the display
// turns levels into meter points and marks itself dirty, for every kind of
// level, once the editor exists.
#include "inputoutputdisplay.h"
#include "support/countingallocator.h"
#include "widgetfixture.h"

#include <limits>

TEST(MeterAllocations, UpdateMeterAllocatesNothing)
{
    ClientWithHost owner;
    TestRoot*      root = mallocNew<TestRoot>(editorWidth, editorHeight);
    auto*          display = mallocNew<UIInputOutputDisplay>(root->context(), owner.client);
    root->addChild(display);
    display->setPosition(displayBox);
    display->recalcPoints();

    constexpr float levels[] = {0.0f, 0.1f, 1.0f, 2.0f, 1e-6f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity()};
    const HeapUse before = HeapUse::now();
    for (int round = 0; round < 100; ++round)
        for (float level : levels)
            display->updateMeter(level);
    const HeapUse after = HeapUse::now();
    EXPECT_EQ(after.cxx, before.cxx) << "updateMeter made C++ allocations";
    EXPECT_EQ(after.inUse, before.inUse) << "updateMeter took memory from the C heap";
    EXPECT_EQ(after.mapped, before.mapped) << "updateMeter mapped memory";
    destroyFree(root);
}
