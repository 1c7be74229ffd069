// The redraw: which elements draw, where and in which order; disjoint dirty
// areas; the update margin; parallel drawing that equals a sequential one and
// never draws overlapping elements at the same time; buffered elements; what
// the window shows.
#include "testelements.h"

#include "framework/graphics/bufferedelement.h"
#include "framework/graphics/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

/// Records each draw: its element-local rectangles and the raw map it was given.
class DrawRecorder : public UIElement
{
public:
    // order may be null, as in the counting test; the draw is then not recorded.
    DrawRecorder(UIContext* context, std::string name, std::vector<std::string>* order)
        : UIElement(context, flagRaw), name_(std::move(name)), order_(order)
    {
    }

    // Each pixel of each dirty rectangle has its red channel incremented. On a layer the root
    // repainted with red 0, red therefore counts how many times this element drew that pixel.
    void onDrawRaw(ImageRef raw, std::span<const Box> dirtyRects) override
    {
        if (order_)
            order_->push_back(name_);
        rawW = raw.w;
        rawH = raw.h;
        rects.assign(dirtyRects.begin(), dirtyRects.end());
        for (const Box& r : dirtyRects)
            for (int y = r.minY; y < r.maxY; ++y)
                for (int x = r.minX; x < r.maxX; ++x)
                    ++raw.pixel(x, y).r; // counts the draws of each pixel
    }

    // These hold the raw size and rectangles of the latest draw only; each call overwrites them.
    int              rawW = 0, rawH = 0;
    std::vector<Box> rects;

private:
    std::string               name_;
    std::vector<std::string>* order_;
};

TEST(Redraw, OpeningReflowsWithTheWindowBoxAndRedrawsEverything)
{
    // A root that keeps the default reflow, which passes the box on to every child.
    struct PlainRoot : GUIGraphics
    {
        PlainRoot() : GUIGraphics(makeSizeConstraintsFixed(64, 48), flagRaw) {}
    } root;
    // Neither child nor grandchild gets a box here, so the positions checked after opening come
    // only from the reflow.
    UIElement* child = mallocNew<UIElement>(root.context(), flagRaw);
    root.addChild(child);
    UIElement* grandchild = mallocNew<UIElement>(root.context(), flagRaw);
    child->addChild(grandchild);

    int w = 0, h = 0;
    root.getGUISize(&w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    HeadlessWindow* window = openUIHeadless(root);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(root.isUIOpen());
    EXPECT_EQ(root.position(), Box(0, 0, 64, 48));
    EXPECT_EQ(grandchild->position(), Box(0, 0, 64, 48)) << "the default reflow hands the box down the tree";
    // The first redraw after opening takes one area. The second finds the list already emptied by
    // the first.
    EXPECT_EQ(root.redrawDirtyAreas().size(), 1u);
    EXPECT_TRUE(root.redrawDirtyAreas().empty()) << "nothing is dirty after a redraw";

    root.closeUI();
    EXPECT_FALSE(root.isUIOpen());
    // The child is moved while the window is closed, so the next check shows that opening again
    // overwrites the box.
    child->setPosition(Box(1, 1, 2, 2));
    openUIHeadless(root);
    EXPECT_EQ(child->position(), Box(0, 0, 64, 48)) << "every opening lays the tree out again";
    const std::span<const Box> areas = root.redrawDirtyAreas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], Box(0, 0, 64, 48)) << "every opening redraws the whole window";
}

TEST(Redraw, ElementsDrawInTreePreOrderAfterTheRootIntoTheirOwnBoxes)
{
    std::vector<std::string> order;
    TestRoot root(120, 80);
    // With zero workers the elements draw on this thread only, so the order vector has a single
    // writer and a fixed order.
    root.setDrawWorkerCount(0);
    auto* a  = root.add(mallocNew<DrawRecorder>(root.context(), "A", &order), Box(10, 10, 60, 60));
    auto* a1 = root.add(mallocNew<DrawRecorder>(root.context(), "A1", &order), Box(20, 20, 30, 30), a);
    auto* b  = root.add(mallocNew<DrawRecorder>(root.context(), "B", &order), Box(50, 5, 110, 70));
    // An empty box: the element must not draw and must not appear in order.
    root.add(mallocNew<DrawRecorder>(root.context(), "unplaced", &order), Box());
    openUIHeadless(root);
    root.redrawDirtyAreas();

    EXPECT_EQ(order, (std::vector<std::string>{"A", "A1", "B"})) << "each child right after its parent, then the next";
    // A1's raw map is 10×10, the size of its own box, not the window.
    EXPECT_EQ(a1->rawW, 10);
    EXPECT_EQ(a1->rawH, 10);
    EXPECT_EQ(a1->rects, std::vector<Box>{Box(0, 0, 10, 10)}) << "rectangles are element-local";

    // A small dirty area reaches only the elements it meets, clipped to each.
    order.clear();
    // B's origin is (50, 5), so local (0, 20)-(5, 25) becomes (50, 25)-(55, 30). That lies inside
    // A (10..60) but outside A1 (20..30).
    b->setDirty(Box(0, 20, 5, 25)); // window (50, 25)-(55, 30): in A and B, not in A1
    const std::span<const Box> areas = root.redrawDirtyAreas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], Box(50, 25, 55, 30));
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B"}));
    // A's origin is (10, 10), so the window area (50, 25)-(55, 30) becomes local (40, 15)-(45,
    // 20).
    EXPECT_EQ(a->rects, std::vector<Box>{Box(40, 15, 45, 20)});
    EXPECT_EQ(b->rects, std::vector<Box>{Box(0, 20, 5, 25)});
}

TEST(Redraw, OverlappingDirtyAreasAreRedrawnOnceEach)
{
    TestRoot root(100, 100, RGBA(0, 0, 0, 255));
    root.add(mallocNew<DrawRecorder>(root.context(), "counter", nullptr), Box(0, 0, 100, 100));
    openUIHeadless(root);
    // The first redraw clears the whole-window area from opening. The layer is then set to green
    // 77, so pixels repainted later lose the green and end with red equal to the counter's draw
    // count.
    root.redrawDirtyAreas();
    ImageRef raw = root.rawLayer();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            raw.pixel(x, y) = RGBA(0, 77, 0, 255); // the root paints green 0 where it redraws

    // The boxes overlap pairwise; for example, the first two share (30, 30)-(50, 50). A pixel that
    // lay in two redrawn areas would end with red 2.
    const Box dirty[] = {Box(10, 10, 50, 50), Box(30, 30, 70, 70), Box(40, 0, 45, 100)};
    for (const Box& d : dirty)
        root.context()->dirtyListRaw().addRect(d);
    std::span<const Box> areas = root.redrawDirtyAreas();

    // The summed area equals the count of dirty pixels only when the areas are disjoint and
    // together cover exactly the union.
    int covered = 0;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        covered += areas[i].width() * areas[i].height();
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(areas[i].intersects(areas[j])) << "areas " << i << " and " << j << " overlap";
    }
    int dirtyPixels = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool isDirty = dirty[0].contains(x, y) || dirty[1].contains(x, y) || dirty[2].contains(x, y);
            dirtyPixels += isDirty ? 1 : 0;
            const RGBA expected = isDirty ? RGBA(1, 0, 0, 255) : RGBA(0, 77, 0, 255);
            ASSERT_EQ(raw.pixel(x, y), expected) << "pixel (" << x << ", " << y << ") drawn "
                                                 << int(raw.pixel(x, y).r) << " times by the element";
        }
    EXPECT_EQ(covered, dirtyPixels) << "the areas cover exactly the dirty pixels";
}

TEST(Redraw, TheUpdateMarginWidensDirtyAreasWithinTheWindow)
{
    const struct
    {
        int margin;
        Box dirty, redrawn;
    } cases[] = {
        {0, Box(10, 10, 20, 20), Box(10, 10, 20, 20)},
        {5, Box(10, 10, 20, 20), Box(5, 5, 25, 25)},
        {20, Box(10, 10, 20, 20), Box(0, 0, 40, 40)}, // clipped at the window's edge
        {20, Box(90, 50, 100, 60), Box(70, 30, 100, 60)},
    };
    for (const auto& c : cases) {
        TestRoot root(100, 60);
        openUIHeadless(root);
        // This redraw takes the whole-window area from opening, so the next redraw sees only the
        // added box.
        root.redrawDirtyAreas();
        root.setUpdateMargin(c.margin);
        root.context()->dirtyListRaw().addRect(c.dirty);
        const std::span<const Box> areas = root.redrawDirtyAreas();
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0], c.redrawn) << "margin " << c.margin;
    }
}

TEST(Redraw, TheWindowShowsTheRawLayerOpaque)
{
    TestRoot root(8, 8, RGBA(10, 20, 30, 7));
    HeadlessWindow* window = openUIHeadless(root);
    EXPECT_EQ(window->renderDirty(), 1);
    EXPECT_EQ(root.rawLayer().pixel(3, 3), RGBA(10, 20, 30, 7)) << "the raw layer keeps the alpha drawn";
    EXPECT_EQ(window->image().pixel(3, 3), RGBA(10, 20, 30, 255)) << "the window takes every alpha as 255";
}

// ---- parallel drawing --------------------------------------------------------

/// Watches that no two overlapping elements draw at the same time.
struct OverlapWatch
{
    std::mutex              mutex;
    // drawing holds the boxes of elements currently inside onDrawRaw. violations counts each
    // overlap found with a box already drawing. mostAtOnce is the peak number drawing together,
    // which shows whether any parallel drawing happened at all.
    std::vector<Box>        drawing;
    int                     violations = 0;
    int                     mostAtOnce = 0;

    // The new box is checked against every box already drawing, then registered, all under the one
    // lock, so two begins cannot miss each other.
    void begin(const Box& b)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Box& other : drawing)
            if (other.intersects(b))
                ++violations;
        drawing.push_back(b);
        mostAtOnce = std::max(mostAtOnce, static_cast<int>(drawing.size()));
    }
    void end(const Box& b)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // This removes the first equal box. begin always pushed b, so find succeeds, and any equal
        // copy stands for the same area.
        drawing.erase(std::find(drawing.begin(), drawing.end(), b));
    }
};

/// Blends its colour (order-dependent result) while registered with the watch.
class WatchedBlend : public BlendElement
{
public:
    WatchedBlend(UIContext* context, RGBA colour, OverlapWatch& watch) : BlendElement(context, colour), watch_(watch) {}

    void onDrawRaw(ImageRef raw, std::span<const Box> dirtyRects) override
    {
        // The position is read once so that begin and end register the same box.
        const Box p = position();
        watch_.begin(p);
        std::this_thread::sleep_for(std::chrono::microseconds(50)); // widen the window for a clash
        BlendElement::onDrawRaw(raw, dirtyRects);
        watch_.end(p);
    }

private:
    OverlapWatch& watch_;
};

/// A random editor of 200 overlapping and nested elements of blending colours, large
/// enough to be drawn by the workers.
void buildRandomTree(TestRoot& root, OverlapWatch& watch, unsigned seed)
{
    // Both trees are built with the same seed and draw the random numbers in the same order, so
    // they come out identical.
    std::mt19937 rng(seed);
    std::vector<UIElement*> placed{&root};
    for (int i = 0; i < 200; ++i) {
        // The parent is picked from the root and every element placed so far, which makes the tree
        // nested.
        UIElement* parent = placed[rng() % placed.size()];
        const Box  pb = parent == &root ? Box(0, 0, 600, 400) : parent->position();
        // std::max(1, …) avoids a modulo by zero when a parent's box is empty. Only the corner is
        // kept inside the parent; the child may extend beyond it.
        const int  x = pb.minX + static_cast<int>(rng() % static_cast<unsigned>(std::max(1, pb.width())));
        const int  y = pb.minY + static_cast<int>(rng() % static_cast<unsigned>(std::max(1, pb.height())));
        const int  w = 1 + static_cast<int>(rng() % 160), h = 1 + static_cast<int>(rng() % 120);
        // The alpha ranges over 64..191, so every blend depends on the drawing order, and a wrong
        // order shows up as a different picture.
        const RGBA colour(static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                          static_cast<std::uint8_t>(64 + rng() % 128));
        placed.push_back(root.add(mallocNew<WatchedBlend>(root.context(), colour, watch), Box(x, y, x + w, y + h), parent));
    }
}

TEST(RedrawConcurrent, AParallelRedrawEqualsASequentialOneAndNeverDrawsOverlappingElementsTogether)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        OverlapWatch watchSequential, watchParallel;
        TestRoot     sequential(600, 400), parallel(600, 400);
        buildRandomTree(sequential, watchSequential, seed);
        buildRandomTree(parallel, watchParallel, seed);
        sequential.setDrawWorkerCount(0);
        // The two trees differ only in worker count: 0 draws sequentially, 4 draws in parallel.
        parallel.setDrawWorkerCount(4);
        HeadlessWindow* ws = openUIHeadless(sequential);
        HeadlessWindow* wp = openUIHeadless(parallel);
        ws->renderDirty();
        wp->renderDirty();

        // Then a few partial redraws.
        for (int k = 0; k < 3; ++k) {
            // The same box is marked dirty in both trees: (0, 0, 250, 150) for k = 0, then (120,
            // 90, 370, 240), then (240, 180, 490, 330).
            for (GUIGraphics* root : {static_cast<GUIGraphics*>(&sequential), static_cast<GUIGraphics*>(&parallel)})
                root->context()->dirtyListRaw().addRect(Box(120 * k, 90 * k, 120 * k + 250, 90 * k + 150));
            ws->renderDirty();
            wp->renderDirty();
        }

        int differing = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
                differing += ws->image().pixel(x, y) == wp->image().pixel(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << "seed " << seed << ": the parallel picture differs from the sequential one";
        EXPECT_EQ(watchParallel.violations, 0) << "seed " << seed << ": overlapping elements drew at the same time";
        // Without a peak above one, the zero-violation check would hold trivially.
        EXPECT_GT(watchParallel.mostAtOnce, 1) << "seed " << seed << ": nothing was drawn in parallel, nothing was tested";
    }
}

/// Draws only once the other element of the pair is drawing too (or after a long wait).
class Rendezvous : public UIElement
{
public:
    Rendezvous(UIContext* context, std::atomic<int>& arrived) : UIElement(context, flagRaw), arrived_(arrived) {}

    void onDrawRaw(ImageRef, std::span<const Box>) override
    {
        // Each element counts its arrival, then waits for both to arrive. The five-second deadline
        // keeps a sequential draw from hanging; in that case metPartner stays false.
        ++arrived_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (arrived_.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        metPartner = arrived_.load() >= 2;
    }

    bool metPartner = false;

private:
    std::atomic<int>& arrived_;
};

TEST(RedrawConcurrent, ElementsThatDoNotOverlapDrawAtTheSameTime)
{
    std::atomic<int> arrived{0};
    TestRoot         root(400, 100);
    root.setDrawWorkerCount(2);
    // Large enough to be worth the workers.
    auto* left  = root.add(mallocNew<Rendezvous>(root.context(), arrived), Box(0, 0, 200, 100));
    auto* right = root.add(mallocNew<Rendezvous>(root.context(), arrived), Box(200, 0, 400, 100));
    openUIHeadless(root);
    root.redrawDirtyAreas();
    EXPECT_TRUE(left->metPartner && right->metPartner) << "two separate elements were drawn one after the other";
}

// ---- buffered elements -------------------------------------------------------

/// Paints its buffers with a colour and an opacity; checks that it always starts
/// from cleared buffers.
class BufferedPatch : public UIBufferedElementRaw
{
public:
    BufferedPatch(UIContext* context, RGBA colour, std::uint8_t opacity)
        : UIBufferedElementRaw(context, flagRaw), colour_(colour), opacity_(opacity)
    {
    }

    // Before painting, every buffer pixel must start as opaque black with opacity 0; each one that
    // does not is counted in uncleared.
    void onDrawBufferedRaw(ImageRef colorBuffer, ImageRefL8 opacityBuffer) override
    {
        ++drawCount;
        sizes.push_back(Box(0, 0, colorBuffer.w, colorBuffer.h));
        for (int y = 0; y < colorBuffer.h; ++y)
            for (int x = 0; x < colorBuffer.w; ++x) {
                if (colorBuffer.pixel(x, y) != RGBA(0, 0, 0, 255) || opacityBuffer.row(y)[x] != 0)
                    ++uncleared;
                colorBuffer.pixel(x, y) = colour_;
                // Local column 0 keeps opacity 0; the tests check it through window pixel (5, 4).
                opacityBuffer.row(y)[x] = x == 0 ? 0 : opacity_; // the first column stays transparent
            }
    }

    // drawCount counts buffer repaints; sizes records the buffer size of each repaint.
    int              drawCount = 0, uncleared = 0;
    std::vector<Box> sizes;

private:
    RGBA         colour_;
    std::uint8_t opacity_;
};

TEST(BufferedElement, ComposesThroughItsOpacity)
{
    const struct
    {
        std::uint8_t opacity;
        RGBA         expected;
    } cases[] = {
        {0, RGBA(10, 20, 30, 255)},    // transparent: the layer beneath stays
        {255, RGBA(200, 100, 50, 90)}, // opaque: the colour as it is, alpha included
        // (200 × 128 + 10 × 127) / 255 = 105.4, (100 × 128 + 20 × 127) / 255 = 60.1,
        // (50 × 128 + 30 × 127) / 255 = 40.0, (90 × 128 + 255 × 127) / 255 = 172.2
        {128, RGBA(105, 60, 40, 172)},
    };
    for (const auto& c : cases) {
        TestRoot root(20, 10, RGBA(10, 20, 30, 255));
        // The patch lies at (5, 2)-(15, 8). Window pixel (7, 4) is local (2, 2) and carries the
        // case's opacity.
        root.add(mallocNew<BufferedPatch>(root.context(), RGBA(200, 100, 50, 90), c.opacity), Box(5, 2, 15, 8));
        openUIHeadless(root);
        root.redrawDirtyAreas();
        EXPECT_EQ(root.rawLayer().pixel(7, 4), c.expected) << "opacity " << int(c.opacity);
        EXPECT_EQ(root.rawLayer().pixel(5, 4), RGBA(10, 20, 30, 255)) << "a pixel of opacity 0";
        EXPECT_EQ(root.rawLayer().pixel(16, 4), RGBA(10, 20, 30, 255)) << "outside the element";
    }
}

TEST(BufferedElement, RedrawsItsBuffersOnlyAfterADirtyMarkOrAResize)
{
    TestRoot root(40, 30, RGBA(10, 20, 30, 255));
    auto* patch = root.add(mallocNew<BufferedPatch>(root.context(), RGBA(200, 100, 50, 255), 255), Box(5, 5, 15, 15));
    openUIHeadless(root);
    root.redrawDirtyAreas();
    EXPECT_EQ(patch->drawCount, 1);

    // The root's dirty area covers the patch, yet the patch itself is not marked dirty.
    root.setDirtyWhole(); // the root is repainted beneath the element
    root.redrawDirtyAreas();
    EXPECT_EQ(patch->drawCount, 1) << "a redraw of the area alone composes the kept buffers";
    EXPECT_EQ(root.rawLayer().pixel(10, 10), RGBA(200, 100, 50, 255)) << "the kept buffers are composed again";

    // Even a 2×2 mark repaints the patch's buffers.
    patch->setDirty(Box(0, 0, 2, 2));
    root.redrawDirtyAreas();
    EXPECT_EQ(patch->drawCount, 2) << "any dirty mark of the element redraws its buffers";
    patch->setDirtyWhole();
    root.redrawDirtyAreas();
    EXPECT_EQ(patch->drawCount, 3);

    // The size changes from 10×10 to 20×7. The root is marked below so the area is redrawn.
    patch->setPosition(Box(5, 5, 25, 12));
    root.setDirtyWhole();
    root.redrawDirtyAreas();
    EXPECT_EQ(patch->drawCount, 4) << "a new size redraws the buffers";
    EXPECT_EQ(patch->sizes.back(), Box(0, 0, 20, 7));
    EXPECT_EQ(patch->uncleared, 0) << "the buffers were not cleared to opaque black and opacity 0";
}

} // namespace
