// The window-backend interface: what a window (X11 or headless) asks of the
// editor it shows, and what the editor asks of its window. Only plain types
// cross it (numbers, pixel bytes, the Key and MouseCursor names of input.h),
// so that no window system's header meets the graphics code, and no window
// backend needs the graphics code, which sits above it.
//
// A window calls its listener on one thread (its own thread for X11, the
// caller's for headless): input events in window pixels, a timer tick 60
// times a second, and a redraw of the dirty areas, whose result it shows
// opaque, every alpha byte taken as 255.
#pragma once

#include "framework/window/input.h"

#include <cstdint>

/// Buttons and modifier keys of a mouse event, as bits.
enum WindowMouseFlags : unsigned
{
    windowLeftButton   = 1,
    windowRightButton  = 2,
    windowMiddleButton = 4,
    windowCtrl         = 8,
    windowShift        = 16,
    windowAlt          = 32,
};

class IWindowListener
{
public:
    virtual ~IWindowListener() = default;

    // ---- input (window pixels); button: 0 left, 1 right, 2 middle ---------
    virtual void onWindowMouseMove(int x, int y, int dx, int dy, unsigned mouseFlags) = 0;
    virtual void onWindowMouseClick(int x, int y, int button, bool isDoubleClick, unsigned mouseFlags) = 0;
    virtual void onWindowMouseRelease(int x, int y, int button, unsigned mouseFlags) = 0;
    virtual void onWindowMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, unsigned mouseFlags) = 0;
    virtual void onWindowMouseExit() = 0;
    /// A key pressed (`down`) or released; keys without a Key name are not reported.
    virtual void onWindowKey(Key key, bool down) = 0;

    /// The cursor to show now.
    virtual MouseCursor windowCursor() = 0;

    // ---- timer -------------------------------------------------------------
    /// `dt` seconds since the previous tick, `time` seconds since the window opened.
    virtual void onWindowAnimate(double dt, double time) = 0;

    // ---- drawing -----------------------------------------------------------
    /// Redraws the dirty areas into the pixels of windowPixels() and returns how
    /// many areas changed; windowUpdatedArea(i, ...) gives each as a box.
    virtual int  onWindowRedraw() = 0;
    virtual void windowUpdatedArea(int i, int* minX, int* minY, int* maxX, int* maxY) = 0;

    /// The RGBA pixels the window shows: width, height, row pitch in bytes.
    virtual const std::uint8_t* windowPixels(int* width, int* height, long* pitch) = 0;
};

class IWindow
{
public:
    /// Closes the window; once the destructor returns the listener is not called again.
    virtual ~IWindow() = default;

    /// The native window handle (an X11 Window id carried in the pointer), or null.
    virtual void* nativeHandle() = 0;
};

/// How an X11 window puts its pixels on the screen.
struct X11WindowOptions
{
    /// Through a shared-memory image (the MIT-SHM extension) where the server
    /// offers it and can attach the memory; otherwise, or when false, in the
    /// requests themselves (XPutImage). The screen shows the same either way.
    bool sharedMemory = true;
};

/// Creates an X11 window of the given size as a child of `parentWindow` (an X11
/// Window id carried in the pointer), with its own display connection and thread.
/// Null when the display cannot be opened or the parent does not exist.
IWindow* createX11Window(void* parentWindow, IWindowListener* listener, int width, int height,
                         X11WindowOptions options = {});

/// Whether `window`, made by createX11Window, puts its pixels through shared memory.
bool x11WindowUsesSharedMemory(const IWindow& window);
