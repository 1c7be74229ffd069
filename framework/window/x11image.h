// X11Image: the client's copy of an X window's pixels, in the window's visual,
// and the way they go to the screen. Where the server offers the MIT-SHM
// extension and can attach a segment of ours, the image lives in that shared
// memory and a put only names the area (XShmPutImage); otherwise the pixels
// travel in the requests (XPutImage). Only what is converted and put moves:
// the window converts and puts its dirty areas alone.
//
//     X11Image image;
//     image.create(display, visual, depth, width, height, true, connectionErrorFlag);
//     image.waitUntilRead();                     // before writing into it
//     image.convert(rgba, pitch, Box(x0, y0, x1, y1));
//     image.put(window, gc, Box(x0, y0, x1, y1));
//     ...
//     image.destroy();                           // before the display closes
//
// Xlib's names come with this header: only the X11 backend's sources include it.
// One thread uses an image (the window's).
#pragma once

#include "framework/math/box.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <atomic>
#include <cstdint>

class X11Image
{
public:
    X11Image() = default;
    ~X11Image() { destroy(); }
    X11Image(const X11Image&)            = delete;
    X11Image& operator=(const X11Image&) = delete;

    /// Makes the image: in shared memory when `trySharedMemory` and the server
    /// attaches it, else in memory of the client. `errorSeen` is the connection's
    /// flag that the error handler sets; a failed attach sets it, and it is
    /// cleared again. False when not even a plain image could be made.
    bool create(Display* display, Visual* visual, int depth, int width, int height, bool trySharedMemory,
                std::atomic<bool>& errorSeen);

    /// Frees the image and, for shared memory, detaches the segment on both sides.
    void destroy();

    bool usesSharedMemory() const noexcept { return sharedMemory_; }

    /// Before the image is written: waits until the server has read every put of
    /// it (a shared image only; it reads when it gets to the request).
    void waitUntilRead();

    /// Converts `area` (clipped to the image) of the RGBA pixels `rgba`, whose rows
    /// are `pitch` bytes apart, into the image. Every pixel the same as
    /// XPutPixel with the visual's channel masks would make it.
    void convert(const std::uint8_t* rgba, long pitch, Box area);

    /// Puts `area` of the image (clipped to it) at the same place of `drawable`.
    void put(Drawable drawable, GC gc, Box area);

private:
    bool createShared(Visual* visual, int depth, std::atomic<bool>& errorSeen);
    Box  clip(Box area) const;

    Display*        display_     = nullptr;
    XImage*         image_       = nullptr;
    bool            sharedMemory_ = false;
    XShmSegmentInfo segment_{};
    unsigned long   lastPut_     = 0; // request number of the latest shared put
    int             width_ = 0, height_ = 0;
};
