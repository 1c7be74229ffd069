// A host's window in a real X server, as a VST 2.4 host makes one for a plug-in's
// editor: a top-level window whose id goes to effEditOpen. It also plays the
// user (pointer drags through the XTest extension) and reads back what the
// screen shows (XGetImage), the plug-in's child window included.
//
//     HostWindow host(1241, 671);
//     plugin.dispatch(effEditOpen, 0, 0, host.handle());
//     host.waitForChildren(1);
//     OwnedImage shown;
//     host.capture(shown);
//     host.drag(118, 228, 118, 198);          // window pixels
//
// Xlib stays inside hostwindow.cpp; only plain types cross this header.
#pragma once

#include "framework/graphics/image.h"
#include "framework/math/box.h"

#include <chrono>
#include <functional>

class HostWindow
{
public:
    /// Opens a connection to $DISPLAY and maps a top-level window of the given size.
    HostWindow(int width, int height);
    ~HostWindow();

    HostWindow(const HostWindow&)            = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    /// Whether the window exists and is shown; the reason when it is not.
    bool        ready() const noexcept { return ready_; }
    const char* problem() const noexcept { return problem_; }

    /// The window's id carried in a pointer, as effEditOpen takes it.
    void* handle() const noexcept;

    /// The window's mapped child windows and their boxes (relative to this window).
    int childCount() const;
    Box childBox(int i) const;

    /// Waits until the window has `count` mapped children; false on timeout.
    bool waitForChildren(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    /// What the screen shows of the window, children included, alpha 255.
    void capture(OwnedImage& out) const;

    /// Captures until `done` accepts the picture; false on timeout.
    bool captureUntil(OwnedImage& out, const std::function<bool(const OwnedImage&)>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    /// Whether the server offers XTest, which drag() needs.
    bool canFakeInput() const noexcept { return hasXTest_; }

    /// Presses the left button at (x0, y0), moves in small steps to (x1, y1) and
    /// releases there (window pixels), as a user's hand would.
    void drag(int x0, int y0, int x1, int y1) const;

private:
    struct Impl;
    Impl*       impl_     = nullptr;
    bool        ready_    = false;
    bool        hasXTest_ = false;
    const char* problem_  = "";
    int         width_, height_;
};
