/*
 * Opens an X display, creates and maps a white top-level window of fixed size, and gives tests
 * ways to inspect its child windows, read back their pixels and fake pointer input through XTest.
 * The constructor retries the connection, blocks until the server reports the window mapped, then
 * records whether XTest is available; the destructor cleans up only what was opened. waitUntil
 * polls a predicate every pollPeriod until it holds or a deadline passes, and waitForChildren and
 * captureUntil are built on it. Window ids leave the class as opaque void* handles.
 */
#include "support/hostwindow.h"

#include "framework/window/x11pixels.h"
#include "support/privatexserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto pollPeriod = std::chrono::milliseconds(10);

// Registered with the program wherever this file is linked in, that is, in
// every program that makes a HostWindow.
[[maybe_unused]] ::testing::Environment* const privateXServer =
    ::testing::AddGlobalTestEnvironment(new PrivateXServer);

::Window windowOf(void* handle) { return static_cast<::Window>(reinterpret_cast<std::uintptr_t>(handle)); }
void*    handleOf(::Window window) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

/// Reads `width` x `height` pixels of `window` into `out`, sized to them.
bool read(Display* display, ::Window window, int width, int height, OwnedImage& out)
{
    // Sizing out first fixes the pitch that readWindowPixels then writes rows at.
    out.size(width, height);
    const ImageRef to = out.toRef();
    return readWindowPixels(display, window, width, height, reinterpret_cast<std::uint8_t*>(to.pixels), to.pitch);
}

} // namespace

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    // done is tested before the deadline, so a predicate that already holds succeeds even with a
    // zero limit, and one that turns true during the last sleep is still seen.
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(pollPeriod);
    }
    return true;
}

HostWindow::HostWindow(int width, int height) : width_(width), height_(height)
{
    // The X server refuses connections for a moment while it resets, which it
    // does whenever its last client has left (the previous test's, say).
    waitUntil([this] { return (display_ = XOpenDisplay(nullptr)) != nullptr; });
    // When no connection opened within waitUntil's limit, problem_ says why and ready_ stays
    // false.
    if (!display_) {
        problem_ = "no X display (is DISPLAY set?)";
        return;
    }
    Display*  d      = display_;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(d, screen);
    attributes.event_mask       = StructureNotifyMask;
    window_ = XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(d, window_, "morvane test host");
    XMapRaised(d, window_);
    // Shown once the server says so.
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && e.xmap.window == window_)
            break;
    }
    XSync(d, False);
    int event, error, major, minor;
    hasXTest_ = XTestQueryExtension(d, &event, &error, &major, &minor);
    ready_    = true;
}

HostWindow::~HostWindow()
{
    if (display_) {
        if (window_)
            XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
}

void* HostWindow::handle() const noexcept { return handleOf(window_); }

std::vector<void*> HostWindow::children() const
{
    ::Window root, parent, *list = nullptr;
    unsigned count = 0;
    // Syncing first makes the tree query reflect every request this connection has already sent.
    XSync(display_, False);
    std::vector<void*> out;
    if (XQueryTree(display_, window_, &root, &parent, &list, &count))
        for (unsigned i = 0; i < count; ++i)
            out.push_back(handleOf(list[i]));
    if (list)
        XFree(list);
    return out;
}

Box HostWindow::childBox(int i) const
{
    const std::vector<void*> list = children();
    XWindowAttributes        a;
    // An out-of-range index or a failed attribute query gives a default Box.
    if (i < 0 || i >= static_cast<int>(list.size()) || !XGetWindowAttributes(display_, windowOf(list[i]), &a))
        return {};
    // A child at (10, 20) sized 30 x 40 gives Box(10, 20, 40, 60).
    return Box(a.x, a.y, a.x + a.width, a.y + a.height);
}

bool HostWindow::waitForChildren(int count, std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return childCount() == count; }, timeout);
}

void HostWindow::capture(OwnedImage& out) const { read(display_, window_, width_, height_, out); }

bool HostWindow::captureUntil(OwnedImage& out, const std::function<bool(const OwnedImage&)>& done,
                              std::chrono::milliseconds timeout) const
{
    return waitUntil(
        [&] {
            // Each poll reads the whole window again, so done always judges the latest pixels.
            capture(out);
            return done(out);
        },
        timeout);
}

bool HostWindow::captureChild(void* child, int width, int height, OwnedImage& out) const
{
    return read(display_, windowOf(child), width, height, out);
}

void HostWindow::parkPointerOutside() const
{
    int      rootX = 0, rootY = 0;
    ::Window unused;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &rootX, &rootY, &unused);
    // Coordinates are in root space, 20 pixels past the window's bottom-right corner, so the
    // pointer ends up outside it.
    XTestFakeMotionEvent(display_, -1, rootX + width_ + 20, rootY + height_ + 20, CurrentTime);
    XSync(display_, False);
}

void HostWindow::drag(int x0, int y0, int x1, int y1) const
{
    Display*  d      = display_;
    const int screen = DefaultScreen(d);
    ::Window  child;
    int       rootX = 0, rootY = 0;
    XTranslateCoordinates(d, window_, RootWindow(d, screen), 0, 0, &rootX, &rootY, &child);

    // Each motion is synced and followed by a short sleep, so the window's client receives the
    // moves as separate events.
    auto moveTo = [&](int x, int y) {
        XTestFakeMotionEvent(d, screen, rootX + x, rootY + y, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    moveTo(x0, y0);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // With integer division, a drag from (0, 0) to (100, 50) passes (10, 5), (20, 10) and so on,
    // ending exactly at (100, 50) on the tenth step.
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i)
        moveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}
