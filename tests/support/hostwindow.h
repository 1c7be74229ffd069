// A host's window in a real X server, as a VST 2.4 host makes one for a plug-in's
// editor: a top-level window whose id the window under test takes as its parent
// (effEditOpen, GUIGraphics::openUI, createX11Window). It also plays the user
// (pointer moves and drags through the XTest extension) and reads back what the
// screen shows (XGetImage), child windows included.
//
//     HostWindow host(1241, 671);
//     ASSERT_TRUE(host.ready()) << host.problem();
//     plugin.dispatch(effEditOpen, 0, 0, host.handle());
//     host.waitForChildren(1);
//     OwnedImage shown;
//     host.capture(shown);
//     host.drag(118, 228, 118, 198);          // window pixels
//
// A test program that makes host windows runs in an X server of its own (a
// PrivateXServer, which hostwindow.cpp registers): in the server all test
// programs share, another program's windows could cover ours, take the input
// we synthesise and hide our pixels.
//
// Xlib stays inside hostwindow.cpp; only plain types cross this header. A test
// that speaks Xlib itself takes display() and window(), and includes Xlib after
// the framework's headers: its macros must not meet them.
#pragma once

#include "framework/graphics/image.h"
#include "framework/math/box.h"

#include <chrono>
#include <functional>
#include <vector>

struct _XDisplay; // Xlib's Display

/// Polls `done` every 10 ms until it holds or `limit` has passed; whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));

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

    /// The window's id carried in a pointer, as effEditOpen and openUI take it.
    void* handle() const noexcept;

    /// The connection and the window's id, for tests that speak Xlib.
    _XDisplay*    display() const noexcept { return display_; }
    unsigned long window() const noexcept { return window_; }

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }

    // ---- child windows ------------------------------------------------------

    /// The window's child windows, mapped or not, as handles.
    std::vector<void*> children() const;
    int                childCount() const { return static_cast<int>(children().size()); }

    /// Child `i`'s box, relative to this window.
    Box childBox(int i) const;

    /// Waits until the window has `count` children; false on timeout.
    bool waitForChildren(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // ---- what the screen shows ----------------------------------------------

    /// The window, children included, alpha 255.
    void capture(OwnedImage& out) const;

    /// Captures until `done` accepts the picture; false on timeout.
    bool captureUntil(OwnedImage& out, const std::function<bool(const OwnedImage&)>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    /// The `width` x `height` pixels at the corner of `child` (a handle), alpha 255;
    /// false when the server cannot give them.
    bool captureChild(void* child, int width, int height, OwnedImage& out) const;

    // ---- the user's hand (XTest) --------------------------------------------

    /// Whether the server offers XTest, which the pointer calls below need.
    bool canFakeInput() const noexcept { return hasXTest_; }

    /// Moves the pointer to the screen beside this window, outside it: a window
    /// opened under the pointer would get a crossing of its own, from wherever an
    /// earlier program left the pointer.
    void parkPointerOutside() const;

    /// Presses the left button at (x0, y0), moves in small steps to (x1, y1) and
    /// releases there (window pixels), as a user's hand would.
    void drag(int x0, int y0, int x1, int y1) const;

private:
    _XDisplay*    display_  = nullptr;
    unsigned long window_   = 0;
    bool          ready_    = false;
    bool          hasXTest_ = false;
    const char*   problem_  = "";
    int           width_, height_;
};
