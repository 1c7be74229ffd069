// The X11 window's two ways to the screen: a shared-memory image (MIT-SHM) and
// plain XPutImage requests. Both must put the same pixels on the screen, after
// whole and partial updates, areas reaching outside the window included; and
// the window must fall back to the requests when the server offers no shared
// memory. Windows are children of a plain host window; what the server shows
// is read back with XGetImage.
#include "graphics/testelements.h"

#include "framework/graphics/headless.h"
#include "framework/window/window.h"
#include "support/hostwindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/privatexserver.h"

// Xlib after the framework headers: its macros must not meet them.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace {

constexpr int windowW = 97, windowH = 61; // odd sizes: rows end between groups of four pixels

/// Every byte of every pixel from a hash of (x, y, seed): all values, no pattern.
void paintNoise(OwnedImage& picture, Box area, std::uint32_t seed)
{
    const Box a = area.intersection(Box(0, 0, picture.width(), picture.height()));
    for (int y = a.minY; y < a.maxY; ++y)
        for (int x = a.minX; x < a.maxX; ++x) {
            std::uint32_t h = (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u)
                            ^ (seed * 83492791u);
            h ^= h >> 16;
            h *= 0x7feb352du;
            h ^= h >> 15;
            h *= 0x846ca68bu;
            h ^= h >> 16;
            picture.pixel(x, y) = RGBA(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8),
                                       static_cast<std::uint8_t>(h >> 16), static_cast<std::uint8_t>(h >> 24));
        }
}

/// A window's client that shows a noise picture: the test posts areas to repaint
/// with new noise, and the next redraw paints them and reports them, unclipped.
class NoiseListener final : public IWindowListener
{
public:
    NoiseListener() : picture_(windowW, windowH) { post(Box(0, 0, windowW, windowH), 1); }

    void post(Box area, std::uint32_t seed)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back({area, seed});
    }

private:
    struct Update
    {
        Box           area;
        std::uint32_t seed;
    };

    void onWindowMouseMove(int, int, int, int, unsigned) override {}
    void onWindowMouseClick(int, int, int, bool, unsigned) override {}
    void onWindowMouseRelease(int, int, int, unsigned) override {}
    void onWindowMouseWheel(int, int, int, int, unsigned) override {}
    void onWindowMouseExit() override {}
    void onWindowKey(Key, bool) override {}
    MouseCursor windowCursor() override { return MouseCursor::pointer; }
    void onWindowAnimate(double, double) override {}

    int onWindowRedraw() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        redrawn_.clear();
        for (const Update& u : posted_) {
            paintNoise(picture_, u.area, u.seed);
            redrawn_.push_back(u.area);
        }
        posted_.clear();
        return static_cast<int>(redrawn_.size());
    }
    void windowUpdatedArea(int i, int* minX, int* minY, int* maxX, int* maxY) override
    {
        const Box& a = redrawn_[static_cast<std::size_t>(i)];
        *minX = a.minX;
        *minY = a.minY;
        *maxX = a.maxX;
        *maxY = a.maxY;
    }
    const std::uint8_t* windowPixels(int* width, int* height, long* pitch) override
    {
        const ImageRef r = picture_.toRef();
        *width  = r.w;
        *height = r.h;
        *pitch  = r.pitch;
        return reinterpret_cast<const std::uint8_t*>(r.pixels);
    }

    std::mutex          mutex_;
    std::vector<Update> posted_;
    std::vector<Box>    redrawn_; // the window's thread only
    OwnedImage          picture_; // the window's thread only
};

/// The host window, with what these tests ask of the server.
struct Host : HostWindow
{
    Host() : HostWindow(200, 150) {}

    bool serverOffersSharedMemory() const { return XShmQueryExtension(display()) != 0; }
};

/// Pixels of `a` whose colour differs from `b` (alpha ignored: the screen has none).
int differingPixels(const OwnedImage& a, const OwnedImage& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const RGBA p = a.pixel(x, y), q = b.pixel(x, y);
            differing += p.r == q.r && p.g == q.g && p.b == q.b ? 0 : 1;
        }
    return differing;
}

/// What reading the screen gives for `c` in a true-colour visual of these channel
/// masks: each channel cut to its bits, packed, and read back as readWindowPixels
/// does (the 8 bits from each channel's lowest bit up).
RGBA onScreen(RGBA c, unsigned long redMask, unsigned long greenMask, unsigned long blueMask)
{
    auto shiftOf = [](unsigned long mask) {
        int s = 0;
        while (mask && !(mask & 1ul)) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    auto bitsOf = [&](unsigned long mask) { return __builtin_popcountl(mask); };
    auto place  = [&](std::uint8_t v, unsigned long mask) {
        const int           bits   = bitsOf(mask);
        const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(v) << (bits - 8) : v >> (8 - bits);
        return scaled << shiftOf(mask);
    };
    const unsigned long p = place(c.r, redMask) | place(c.g, greenMask) | place(c.b, blueMask);
    return RGBA(static_cast<std::uint8_t>(p >> shiftOf(redMask)), static_cast<std::uint8_t>(p >> shiftOf(greenMask)),
                static_cast<std::uint8_t>(p >> shiftOf(blueMask)), 255);
}

/// Updates of the noise window, each a group the test posts at once.
const std::vector<std::vector<Box>> updateGroups = {
    {Box(0, 0, 1, 1)},                                 // one pixel in the corner
    {Box(3, 5, 10, 6)},                                // seven pixels of one row
    {Box(-5, -7, 20, 8)},                              // reaching out over the top-left
    {Box(90, 50, 200, 300)},                           // and out over the bottom-right
    {Box(10, 10, 30, 20), Box(50, 30, 53, 60)},        // two apart in one redraw
    {Box(0, 0, windowW, windowH)},                     // everything
    {Box(40, 0, 41, windowH), Box(0, 33, windowW, 34)} // a column and a row that cross
};

/// Opens a noise window with `options`, plays every update group, and checks after
/// each that the screen shows the picture (as the screen's channel bits can show
/// it). `shown` ends with the final screen.
void playUpdates(Host& host, X11WindowOptions options, OwnedImage& shown, bool* usedSharedMemory)
{
    NoiseListener listener;
    IWindow*      window = createX11Window(host.handle(), &listener, windowW, windowH, options);
    EXPECT_NE(window, nullptr) << "the window could not be made";
    if (!window)
        return;
    *usedSharedMemory = x11WindowUsesSharedMemory(*window);
    void* child = window->nativeHandle();

    OwnedImage mirror(windowW, windowH);
    paintNoise(mirror, Box(0, 0, windowW, windowH), 1);
    std::uint32_t seed = 2;
    Visual* visual = DefaultVisual(host.display(), DefaultScreen(host.display()));
    OwnedImage expected(windowW, windowH);
    auto       screenOf = [&](const OwnedImage& picture) -> const OwnedImage& {
        for (int y = 0; y < windowH; ++y)
            for (int x = 0; x < windowW; ++x)
                expected.pixel(x, y) = onScreen(picture.pixel(x, y), visual->red_mask, visual->green_mask, visual->blue_mask);
        return expected;
    };
    auto settled = [&] {
        host.captureChild(child, windowW, windowH, shown);
        return differingPixels(shown, screenOf(mirror)) == 0;
    };
    EXPECT_TRUE(waitUntil(settled)) << "the first picture: " << differingPixels(shown, screenOf(mirror))
                                    << " pixels differ";
    for (std::size_t g = 0; g < updateGroups.size(); ++g) {
        for (const Box& area : updateGroups[g]) {
            paintNoise(mirror, area, seed);
            listener.post(area, seed++);
        }
        EXPECT_TRUE(waitUntil(settled)) << "after update group " << g << ": "
                                        << differingPixels(shown, screenOf(mirror)) << " pixels differ from the picture";
    }
    destroyFree(window);
}

// ---- tests --------------------------------------------------------------------

TEST(X11SharedMemory, BothPathsShowThePictureAfterEveryUpdate)
{
    Host host;
    ASSERT_TRUE(host.ready()) << host.problem();
    ASSERT_TRUE(host.serverOffersSharedMemory()) << "the test server (Xvfb) offers MIT-SHM";

    bool       shared = false, plain = true;
    OwnedImage viaShared, viaPlain;
    playUpdates(host, X11WindowOptions{true}, viaShared, &shared);
    playUpdates(host, X11WindowOptions{false}, viaPlain, &plain);
    EXPECT_TRUE(shared) << "a local server that offers shared memory must get it";
    EXPECT_FALSE(plain) << "a window told not to use shared memory must not";
    EXPECT_EQ(differingPixels(viaShared, viaPlain), 0) << "the two paths must end on the same screen";
}

TEST(X11SharedMemory, AnEditorShowsTheHeadlessPictureOnBothPaths)
{
    Host host;
    ASSERT_TRUE(host.ready()) << host.problem();
    TestRoot root(windowW, windowH, RGBA(40, 44, 52, 255));
    root.add(mallocNew<BlendElement>(root.context(), RGBA(250, 120, 10, 255)), Box(5, 5, 50, 40));
    root.add(mallocNew<BlendElement>(root.context(), RGBA(30, 200, 90, 140)), Box(30, 20, 90, 58));
    OwnedImage expected;
    {
        HeadlessWindow* headless = openUIHeadless(root);
        headless->renderDirty();
        expected.size(windowW, windowH);
        for (int y = 0; y < windowH; ++y)
            for (int x = 0; x < windowW; ++x)
                expected.pixel(x, y) = headless->image().pixel(x, y);
        root.closeUI();
    }
    for (const bool sharedMemory : {true, false}) {
        root.setX11WindowOptions(X11WindowOptions{sharedMemory});
        void* child = root.openUI(host.handle());
        ASSERT_NE(child, nullptr);
        int last = -1;
        OwnedImage shown;
        EXPECT_TRUE(waitUntil([&] {
            host.captureChild(child, windowW, windowH, shown);
            return (last = differingPixels(shown, expected)) == 0;
        }))
            << (sharedMemory ? "shared memory: " : "XPutImage: ") << last << " pixels differ from the headless picture";
        root.closeUI();
    }
}

TEST(X11SharedMemory, AServerWithoutTheExtensionGetsThePlainPath)
{
    ScopedXServer server({"-extension", "MIT-SHM", "-screen", "0", "320x240x24"});
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    Host host;
    ASSERT_TRUE(host.ready()) << host.problem();
    ASSERT_FALSE(host.serverOffersSharedMemory()) << "the server was started without MIT-SHM";

    bool       shared = true;
    OwnedImage shown;
    playUpdates(host, X11WindowOptions{true}, shown, &shared);
    EXPECT_FALSE(shared) << "without the extension the window must put its pixels in the requests";
}

TEST(X11SharedMemory, BothPathsAgreeOnA16BitScreen)
{
    // Five and six bits per channel: the general conversion, not the 24-bit one;
    // each path is checked against the picture cut to those bits.
    ScopedXServer server({"-screen", "0", "320x240x16"});
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    Host host;
    ASSERT_TRUE(host.ready()) << host.problem();

    bool       shared = false, plain = true;
    OwnedImage viaShared, viaPlain;
    playUpdates(host, X11WindowOptions{true}, viaShared, &shared);
    playUpdates(host, X11WindowOptions{false}, viaPlain, &plain);
    EXPECT_EQ(shared, host.serverOffersSharedMemory());
    EXPECT_FALSE(plain);
    EXPECT_EQ(differingPixels(viaShared, viaPlain), 0) << "the two paths must end on the same screen";
}

} // namespace
