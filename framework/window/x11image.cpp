#include "framework/window/x11image.h"

#include "framework/core/memory.h"

#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

/// Where one 8-bit channel goes in a pixel of the image's visual.
struct ChannelPlace
{
    int shift = 0; // position of the channel's lowest bit
    int bits  = 8; // width of the channel

    static ChannelPlace fromMask(unsigned long mask)
    {
        ChannelPlace p;
        if (!mask)
            return p;
        p.shift = 0;
        while (!(mask & 1ul)) {
            mask >>= 1;
            ++p.shift;
        }
        p.bits = 0;
        while (mask & 1ul) {
            mask >>= 1;
            ++p.bits;
        }
        return p;
    }

    unsigned long place(std::uint8_t v) const
    {
        const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(v) << (bits - 8) : v >> (8 - bits);
        return scaled << shift;
    }
};

/// One row of RGBA into 32-bit pixels with red at bit 16, green at 8 and blue at
/// 0 (the usual 24-bit true-colour visual, least significant byte first); the
/// top byte stays 0. Each pixel's bytes R G B A are read as one little-endian
/// word, four pixels at a time, which the compiler turns into vector operations.
void convertRowBgrx(const std::uint8_t* src, std::uint32_t* dst, int count)
{
    auto bgrx = [](std::uint32_t p) { return ((p << 16) & 0xff0000u) | (p & 0xff00u) | ((p >> 16) & 0xffu); };
    int  i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint32_t p[4];
        std::memcpy(p, src + 4 * i, sizeof p);
        for (std::uint32_t& q : p)
            q = bgrx(q);
        std::memcpy(dst + i, p, sizeof p);
    }
    for (; i < count; ++i) {
        std::uint32_t p;
        std::memcpy(&p, src + 4 * i, sizeof p);
        dst[i] = bgrx(p);
    }
}

} // namespace

bool X11Image::create(Display* display, Visual* visual, int depth, int width, int height, bool trySharedMemory,
                      std::atomic<bool>& errorSeen)
{
    destroy();
    display_ = display;
    width_   = width;
    height_  = height;
    if (trySharedMemory && createShared(visual, depth, errorSeen))
        return true;

    char* data = static_cast<char*>(std::calloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 4));
    if (!data)
        onOutOfMemory();
    image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 32, 0);
    if (!image_) {
        std::free(data);
        return false;
    }
    return true;
}

bool X11Image::createShared(Visual* visual, int depth, std::atomic<bool>& errorSeen)
{
    if (!XShmQueryExtension(display_))
        return false;
    segment_ = XShmSegmentInfo{};
    segment_.shmid = -1;
    XImage* image = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                                    static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    if (!image)
        return false;
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height_);
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* address = segment_.shmid >= 0 ? shmat(segment_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (address == reinterpret_cast<void*>(-1)) {
        if (segment_.shmid >= 0)
            shmctl(segment_.shmid, IPC_RMID, nullptr);
        XDestroyImage(image); // no data attached yet
        return false;
    }
    std::memset(address, 0, bytes);
    segment_.shmaddr  = static_cast<char*>(address);
    segment_.readOnly = False;
    image->data       = segment_.shmaddr;

    // A server on another machine, or one that may not open our segment, answers
    // the attach with an error: the handler notes it on the connection's flag.
    XSync(display_, False);
    const bool attached = XShmAttach(display_, &segment_) != 0;
    XSync(display_, False);
    const bool refused = errorSeen.exchange(false);
    shmctl(segment_.shmid, IPC_RMID, nullptr); // gone once both sides have detached
    if (!attached || refused) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(address);
        segment_ = XShmSegmentInfo{};
        return false;
    }
    image_        = image;
    sharedMemory_ = true;
    lastPut_      = 0;
    return true;
}

void X11Image::destroy()
{
    if (!image_)
        return;
    if (sharedMemory_) {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        image_->data = nullptr; // not Xlib's to free
        XDestroyImage(image_);
        shmdt(segment_.shmaddr);
        segment_      = XShmSegmentInfo{};
        sharedMemory_ = false;
    } else {
        XDestroyImage(image_); // frees the pixels too
    }
    image_ = nullptr;
}

void X11Image::waitUntilRead()
{
    // Every shared put asks for a completion event; any event or reply that comes
    // in tells Xlib how far the server has got. Usually the previous tick's puts
    // are long done; if not, a round trip makes sure.
    if (sharedMemory_ && lastPut_ != 0 && LastKnownRequestProcessed(display_) < lastPut_)
        XSync(display_, False);
}

Box X11Image::clip(Box area) const { return area.intersection(Box(0, 0, width_, height_)); }

void X11Image::convert(const std::uint8_t* rgba, long pitch, Box area)
{
    const Box a = clip(area);
    if (a.empty() || !image_)
        return;
    const long dstPitch = image_->bytes_per_line;
    const bool direct32 = image_->bits_per_pixel == 32 && image_->byte_order == LSBFirst;
    if (direct32 && image_->red_mask == 0xff0000ul && image_->green_mask == 0xff00ul && image_->blue_mask == 0xfful) {
        for (int y = a.minY; y < a.maxY; ++y)
            convertRowBgrx(rgba + pitch * y + 4L * a.minX,
                           reinterpret_cast<std::uint32_t*>(image_->data + dstPitch * y) + a.minX, a.width());
        return;
    }
    const ChannelPlace red = ChannelPlace::fromMask(image_->red_mask), green = ChannelPlace::fromMask(image_->green_mask),
                       blue = ChannelPlace::fromMask(image_->blue_mask);
    for (int y = a.minY; y < a.maxY; ++y) {
        const std::uint8_t* src = rgba + pitch * y + 4L * a.minX;
        if (direct32) {
            auto* dst = reinterpret_cast<std::uint32_t*>(image_->data + dstPitch * y) + a.minX;
            for (int x = a.minX; x < a.maxX; ++x, src += 4)
                *dst++ = static_cast<std::uint32_t>(red.place(src[0]) | green.place(src[1]) | blue.place(src[2]));
        } else {
            for (int x = a.minX; x < a.maxX; ++x, src += 4)
                XPutPixel(image_, x, y, red.place(src[0]) | green.place(src[1]) | blue.place(src[2]));
        }
    }
}

void X11Image::put(Drawable drawable, GC gc, Box area)
{
    const Box a = clip(area);
    if (a.empty() || !image_)
        return;
    const auto w = static_cast<unsigned>(a.width()), h = static_cast<unsigned>(a.height());
    if (sharedMemory_) {
        lastPut_ = NextRequest(display_);
        XShmPutImage(display_, drawable, gc, image_, a.minX, a.minY, a.minX, a.minY, w, h, True);
    } else {
        XPutImage(display_, drawable, gc, image_, a.minX, a.minY, a.minX, a.minY, w, h);
    }
}
