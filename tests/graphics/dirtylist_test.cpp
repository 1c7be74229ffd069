// The dirty-area list: what adding keeps, and marking from many threads at once
// while the editor takes the list and elements move.
#include "testelements.h"

#include "framework/graphics/dirtylist.h"
#include "framework/graphics/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

std::vector<Box> takeAll(DirtyList& list)
{
    Vec<Box> v;
    list.takeAll(v);
    return {v.begin(), v.end()};
}

struct AddCase
{
    const char*      why;
    std::vector<Box> added;
    std::vector<Box> kept;
};

TEST(DirtyList, AddingKeepsEveryAreaOnceWithoutCoveredBoxes)
{
    const AddCase cases[] = {
        {"an empty box adds nothing", {Box(5, 5, 5, 9), Box(3, 3, 1, 8)}, {}},
        {"a box inside a listed one adds nothing", {Box(0, 0, 10, 10), Box(2, 2, 5, 5)}, {Box(0, 0, 10, 10)}},
        {"the same box twice is listed once", {Box(1, 2, 3, 4), Box(1, 2, 3, 4)}, {Box(1, 2, 3, 4)}},
        {"a box that covers listed ones replaces them",
         {Box(2, 2, 5, 5), Box(40, 0, 50, 5), Box(6, 6, 8, 8), Box(0, 0, 10, 10)},
         {Box(0, 0, 10, 10), Box(40, 0, 50, 5)}},
        {"overlapping boxes are both kept", {Box(0, 0, 10, 10), Box(5, 5, 15, 15)}, {Box(0, 0, 10, 10), Box(5, 5, 15, 15)}},
    };
    for (const AddCase& c : cases) {
        DirtyList list;
        for (const Box& b : c.added)
            list.addRect(b);
        std::vector<Box> kept = takeAll(list);
        std::sort(kept.begin(), kept.end(), [](const Box& p, const Box& q) { return p.minX < q.minX; });
        EXPECT_EQ(kept, c.kept) << c.why;
        EXPECT_TRUE(list.empty()) << "taking the list empties it";
    }
}

TEST(DirtyList, AFullListTurnsIntoEverythingAndTheNextRedrawCoversTheWindow)
{
    TestRoot   root(600, 40);
    DirtyList& list = root.context()->dirtyListRaw();
    for (int i = 0; i < DirtyList::capacity; ++i)
        list.addRect(Box(2 * i, i % 7, 2 * i + 1, i % 7 + 1)); // disjoint one-pixel boxes
    EXPECT_EQ(takeAll(list).size(), static_cast<std::size_t>(DirtyList::capacity));

    for (int i = 0; i < DirtyList::capacity; ++i)
        list.addRect(Box(2 * i, i % 7, 2 * i + 1, i % 7 + 1));
    list.addRect(Box(590, 30, 595, 35)); // one more than fits
    list.addRect(Box(1, 1, 2, 2));
    EXPECT_EQ(takeAll(list), std::vector<Box>{DirtyList::everything}) << "no area may be lost when the list is full";

    for (int i = 0; i <= DirtyList::capacity; ++i)
        list.addRect(Box(2 * i, 0, 2 * i + 1, 1));
    const std::span<const Box> areas = root.redrawDirtyAreas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], Box(0, 0, 600, 40));
}

TEST(DirtyList, AnElementsAreaIsPlacedWhereTheElementIsWhenTheListIsTaken)
{
    TestRoot   root(100, 80);
    UIElement* e = root.add(mallocNew<UIElement>(root.context(), flagRaw), Box(30, 20, 60, 50));
    DirtyList& list = root.context()->dirtyListRaw();
    e->setDirty(Box(0, 0, 5, 5));
    e->setDirtyWhole();
    e->setDirty(Box(1, 1, 2, 2)); // within the whole box: adds nothing
    e->setPosition(Box(10, 10, 20, 15));
    EXPECT_EQ(takeAll(list), std::vector<Box>{Box(10, 10, 20, 15)});

    UIElement* loose = mallocNew<UIElement>(root.context(), flagRaw); // not in the tree
    loose->setPosition(Box(0, 0, 10, 10));
    loose->setDirtyWhole();
    destroyFree(loose);
    EXPECT_TRUE(takeAll(list).empty()) << "the area of a destroyed element must be forgotten";
}

TEST(DirtyMarking, SetDirtyIsClippedToTheElementAndPlacedInWindowPixels)
{
    TestRoot root(100, 80);
    UIElement* e = root.add(mallocNew<UIElement>(root.context(), flagRaw), Box(30, 20, 60, 50));
    DirtyList& list = root.context()->dirtyListRaw();

    e->setDirty(Box(5, 5, 10, 8));
    EXPECT_EQ(takeAll(list), std::vector<Box>{Box(35, 25, 40, 28)});
    e->setDirty(Box(-10, 20, 100, 100));
    EXPECT_EQ(takeAll(list), std::vector<Box>{Box(30, 40, 60, 50)}) << "clipped to the element's box";
    e->setDirtyWhole();
    EXPECT_EQ(takeAll(list), std::vector<Box>{Box(30, 20, 60, 50)});

    UIElement* unplaced = root.add(mallocNew<UIElement>(root.context(), flagRaw), Box());
    unplaced->setDirtyWhole();
    EXPECT_TRUE(takeAll(list).empty()) << "an element without a box yet marks nothing";
}

// Several threads mark elements dirty (one of them as a meter would, over and
// over), one thread moves an element, and the editor thread takes the list and
// redraws; under ThreadSanitizer this must show no data race, and every area
// marked must be covered by what the redraws took.
TEST(DirtyMarkingConcurrent, ManyThreadsMarkWhileTheEditorRedraws)
{
    constexpr int width = 256, height = 128, markers = 4, marksPerThread = 2000;
    TestRoot root(width, height);
    std::vector<UIElement*> elements;
    for (int i = 0; i < 16; ++i)
        elements.push_back(root.add(mallocNew<BlendElement>(root.context(), RGBA(200, 10, 10, 128)),
                                    Box(16 * i, 8 * (i % 4), 16 * i + 24, 8 * (i % 4) + 40)));
    UIElement* mover = elements.back();
    openUIHeadless(root);
    root.setDrawWorkerCount(2);

    // Every marked pixel is remembered; every redrawn pixel clears it.
    std::atomic<bool> marked[height][width] = {};
    std::atomic<int>  running{markers + 1};

    std::vector<std::thread> threads;
    for (int t = 0; t < markers; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(static_cast<unsigned>(t));
            for (int n = 0; n < marksPerThread; ++n) {
                UIElement* e = elements[rng() % (elements.size() - 1)]; // all but the mover: fixed boxes
                const Box  p = e->position();
                const Box  local(static_cast<int>(rng() % 8), static_cast<int>(rng() % 8), 8 + static_cast<int>(rng() % 16),
                                 8 + static_cast<int>(rng() % 32));
                const Box  window = local.translate(p.minX, p.minY).intersection(p);
                for (int y = window.minY; y < window.maxY; ++y)
                    for (int x = window.minX; x < window.maxX; ++x)
                        marked[y][x].store(true);
                if (n % 3 == 0) {
                    for (int y = p.minY; y < p.maxY; ++y)
                        for (int x = p.minX; x < p.maxX; ++x)
                            marked[y][x].store(true);
                    e->setDirtyWhole();
                } else {
                    e->setDirty(local);
                }
            }
            --running;
        });
    threads.emplace_back([&] {
        for (int n = 0; n < 2000; ++n) {
            mover->setPosition(Box(n % 200, 70, n % 200 + 30, 100));
            mover->setDirtyWhole();
        }
        --running;
    });

    auto redrawAndClear = [&] {
        for (const Box& a : root.redrawDirtyAreas())
            for (int y = a.minY; y < a.maxY; ++y)
                for (int x = a.minX; x < a.maxX; ++x)
                    marked[y][x].store(false);
    };
    while (running.load() > 0)
        redrawAndClear();
    for (std::thread& t : threads)
        t.join();
    // A mark stored just before its area was taken may be cleared by that redraw and
    // set again afterwards; the last redraw takes whatever is left.
    redrawAndClear();

    int missed = 0;
    for (auto& row : marked)
        for (auto& m : row)
            missed += m.load() ? 1 : 0;
    EXPECT_EQ(missed, 0) << "pixels marked dirty were never redrawn";
}

} // namespace
