// The host's side of the X11 window tests: a display connection ($DISPLAY) and
// a plain top-level window of a given size, whose id a window under test takes
// as its parent. Xlib is included here, after the framework headers of the
// including file: its macros must not meet them.
//
//     HostWindow host(320, 200);
//     ASSERT_NE(host.display, nullptr);
//     IWindow* w = createX11Window(host.handle(), ...);
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

/// Polls `done` every 10 ms until it holds or `limit` has passed; whether it held.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

struct HostWindow
{
    HostWindow(int width_, int height_) : width(width_), height(height_)
    {
        // The X server refuses connections for a moment while it resets, which it
        // does whenever its last client has left (the previous test's, say).
        waitUntil([this] { return (display = XOpenDisplay(nullptr)) != nullptr; });
        if (!display)
            return;
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                     BlackPixel(display, screen), WhitePixel(display, screen));
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        XEvent e;
        do
            XNextEvent(display, &e);
        while (e.type != MapNotify);
        XSync(display, False);
    }
    ~HostWindow()
    {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    HostWindow(const HostWindow&)            = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    void* handle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

    /// Moves the pointer (XTest) to the screen beside this window, outside it: a
    /// window opened under the pointer would get a crossing of its own, from
    /// wherever an earlier program left the pointer.
    void parkPointerOutside() const
    {
        int      rootX = 0, rootY = 0;
        ::Window unused;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &unused);
        XTestFakeMotionEvent(display, -1, rootX + width + 20, rootY + height + 20, CurrentTime);
        XSync(display, False);
    }

    int      width, height;
    Display* display = nullptr;
    ::Window window  = 0;
};
