/*
 * Makes a real X11 top-level window for a plug-in editor to embed into, then inspects, photographs
 * and drives it. The constructor opens the display, maps the window and blocks until the server
 * reports MapNotify; on failure it records the reason in problem_ and leaves ready_ false, and the
 * other methods assume the display opened. Child queries walk XQueryTree and keep only mapped
 * children, and both wait functions poll every 20 ms against a steady-clock deadline. capture
 * reads the window's pixels into an OwnedImage of the constructor's size, and drag turns window
 * coordinates into root coordinates to fake pointer events through XTest.
 */
#include "hostwindow.h"

#include "framework/window/x11pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Interval between polls in waitForChildren and captureUntil; the default 5 s timeout allows about
// 250 attempts.
constexpr auto pollPeriod = std::chrono::milliseconds(20);

} // namespace

// Keeps Xlib types out of the header; display stays null when XOpenDisplay fails, and window stays
// 0 until it is created.
struct HostWindow::Impl
{
    Display* display = nullptr;
    ::Window window  = 0;
};

HostWindow::HostWindow(int width, int height) : width_(width), height_(height)
{
    // Impl is allocated even when the display fails, so the destructor can always dereference
    // impl_.
    impl_ = new Impl;
    impl_->display = XOpenDisplay(nullptr);
    if (!impl_->display) {
        // ready_ stays false and no window is made; the destructor then skips all X calls.
        problem_ = "no X display (is DISPLAY set?)";
        return;
    }
    Display* d = impl_->display;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(d, screen);
    // StructureNotifyMask is selected so that this window's MapNotify reaches the loop below.
    attributes.event_mask       = StructureNotifyMask;
    impl_->window = XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWBackPixel | CWEventMask, &attributes);
    XStoreName(d, impl_->window, "morvane test host");
    XMapRaised(d, impl_->window);
    // Shown once the server says so.
    for (;;) {
        XEvent e;
        // XNextEvent blocks; any other events that arrive before MapNotify are discarded.
        XNextEvent(d, &e);
        if (e.type == MapNotify && e.xmap.window == impl_->window)
            break;
    }
    // Waits until the server has processed every request sent so far, before the caller hands the
    // window id to a plug-in.
    XSync(d, False);
    int event, error, major, minor;
    // Only the yes/no result is kept; the event and error bases and the version are discarded.
    hasXTest_ = XTestQueryExtension(d, &event, &error, &major, &minor);
    ready_ = true;
}

HostWindow::~HostWindow()
{
    if (impl_->display) {
        if (impl_->window)
            XDestroyWindow(impl_->display, impl_->window);
        XCloseDisplay(impl_->display);
    }
    delete impl_;
}

void* HostWindow::handle() const noexcept
{
    // The X window id is an integer; passing it through uintptr_t turns it into the pointer value
    // that effEditOpen takes.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(impl_->window));
}

namespace {

/// The mapped children of `w`.
std::vector<::Window> mappedChildren(Display* d, ::Window w)
{
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<::Window> out;
    // When XQueryTree fails, no list is allocated and the result is empty.
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return out;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        // Unmapped windows are left out, so a hidden editor window does not count; a mapped child
        // under an unmapped ancestor (IsUnviewable) still counts.
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state != IsUnmapped)
            out.push_back(children[i]);
    }
    // XQueryTree allocates the list, which must be freed with XFree.
    if (children)
        XFree(children);
    return out;
}

} // namespace

int HostWindow::childCount() const
{
    // XSync flushes this connection's requests and waits for the server before the tree is
    // queried.
    XSync(impl_->display, False);
    return static_cast<int>(mappedChildren(impl_->display, impl_->window).size());
}

Box HostWindow::childBox(int i) const
{
    // The tree is queried again, so i indexes the child order at this call; an index out of range
    // gives a default Box.
    const std::vector<::Window> children = mappedChildren(impl_->display, impl_->window);
    if (i < 0 || i >= static_cast<int>(children.size()))
        return {};
    XWindowAttributes a;
    XGetWindowAttributes(impl_->display, children[i], &a);
    // Box takes the min and max corners, and x and y are relative to the parent: a child at (0, 0)
    // sized 1241 x 671 gives Box(0, 0, 1241, 671).
    return Box(a.x, a.y, a.x + a.width, a.y + a.height);
}

bool HostWindow::waitForChildren(int count, std::chrono::milliseconds timeout) const
{
    const auto end = Clock::now() + timeout;
    while (childCount() != count) {
        // The deadline is checked only after a mismatch, so a count that matches returns true even
        // when the deadline has passed.
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(pollPeriod);
    }
    return true;
}

void HostWindow::capture(OwnedImage& out) const
{
    // out is sized again on every call, so repeated captures can reuse one image.
    out.size(width_, height_);
    const ImageRef to = out.toRef();
    // readWindowPixels writes each row at a stride of to.pitch into out's pixel buffer.
    readWindowPixels(impl_->display, impl_->window, width_, height_, reinterpret_cast<std::uint8_t*>(to.pixels),
                     to.pitch);
}

bool HostWindow::captureUntil(OwnedImage& out, const std::function<bool(const OwnedImage&)>& done,
                              std::chrono::milliseconds timeout) const
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        // On timeout the last capture stays in out, so the caller can report what was shown.
        capture(out);
        if (done(out))
            return true;
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(pollPeriod);
    }
}

void HostWindow::drag(int x0, int y0, int x1, int y1) const
{
    Display* d = impl_->display;
    const int screen = DefaultScreen(d);
    ::Window child;
    int rootX = 0, rootY = 0;
    // Finds the window's origin in root coordinates, because XTest motion events take screen
    // positions.
    XTranslateCoordinates(d, impl_->window, RootWindow(d, screen), 0, 0, &rootX, &rootY, &child);

    auto moveTo = [&](int x, int y) {
        XTestFakeMotionEvent(d, screen, rootX + x, rootY + y, CurrentTime);
        XSync(d, False);
        // Each event is synced and followed by a 10 ms pause, which spaces the events out in time
        // as a hand would.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    moveTo(x0, y0);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Ten equal steps with integer division: drag(118, 228, 118, 188) moves through y = 224, 220,
    // … 188 and reaches y1 exactly at i = 10.
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i)
        moveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    // The button is released at the last motion position, (x1, y1).
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}
