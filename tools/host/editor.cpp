// editor: opens a plug-in's editor in a window of the X display, as a host
// does (effEditGetRect, then effEditOpen with the window), waits until the
// picture has settled, and writes what the screen shows to a PNG file. Needs an
// X server: $DISPLAY, or a virtual one (xvfb-run).
#include "commands.h"
#include "framework/graphics/pngfile.h"
#include "framework/window/x11pixels.h"
#include "plugin.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto pollPeriod = 50ms;
constexpr auto settleTime = 300ms; // the picture must stay the same this long after a change
constexpr auto blankTime  = 3s;    // an editor that never changes the first picture is taken after this
constexpr auto timeLimit  = 10s;

int fail(const std::string& message)
{
    std::fprintf(stderr, "morvane-host: %s\n", message.c_str());
    return 1;
}

bool samePixels(const OwnedImage& a, const OwnedImage& b)
{
    return a.width() == b.width() && a.height() == b.height()
        && std::memcmp(a.toRef().pixels, b.toRef().pixels, static_cast<std::size_t>(a.width()) * a.height() * 4) == 0;
}

/// A top-level window of the display, shown; closed with the object.
struct HostWindow
{
    Display* display;
    ::Window window;

    HostWindow(Display* d, int width, int height) : display(d)
    {
        const int screen = DefaultScreen(d);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(d, screen);
        attributes.event_mask       = StructureNotifyMask;
        window = XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWEventMask, &attributes);
        XStoreName(d, window, "morvane-host editor");
        XMapRaised(d, window);
        for (XEvent e;;) {
            XNextEvent(d, &e);
            if (e.type == MapNotify && e.xmap.window == window)
                break;
        }
    }
    ~HostWindow() { XDestroyWindow(display, window); }
};

} // namespace

int runEditor(const Args& args)
{
    if (args.size() != 2)
        return fail("usage: morvane-host editor PLUGIN.so OUT.png");
    const std::string& path   = args[0];
    const std::string& output = args[1];

    std::string error;
    auto plugin = LoadedPlugin::load(path, error);
    if (!plugin)
        return fail(error);
    if (!(plugin->effect()->flags & effFlagsHasEditor))
        return fail(path + " has no editor");
    plugin->dispatch(effOpen);

    ERect* rect = nullptr;
    if (plugin->dispatch(effEditGetRect, 0, 0, &rect) == 0 || !rect)
        return fail("the plug-in did not report its editor's size");
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0)
        return fail("the plug-in reported an empty editor");

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return fail("no X display: set DISPLAY, or run under xvfb-run");
    OwnedImage picture(width, height);
    {
        HostWindow host(display, width, height);
        plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(host.window)));

        // Idle the editor and look at the screen until the picture has changed from
        // the empty window and then stays the same.
        OwnedImage previous;
        const auto start   = Clock::now();
        auto       settled = start;
        bool       changed = false;
        for (;;) {
            plugin->dispatch(effEditIdle);
            XSync(display, False);
            const ImageRef shown = picture.toRef();
            readWindowPixels(display, host.window, width, height, reinterpret_cast<std::uint8_t*>(shown.pixels),
                             shown.pitch);
            const auto now = Clock::now();
            if (previous.width() == 0 || !samePixels(picture, previous)) {
                changed = previous.width() != 0;
                settled = now;
                previous.size(width, height);
                std::memcpy(previous.toRef().pixels, picture.toRef().pixels,
                            static_cast<std::size_t>(width) * height * 4);
            } else if (now - settled >= (changed ? settleTime : blankTime)) {
                break;
            }
            if (now - start >= timeLimit) {
                std::fprintf(stderr, "morvane-host: the editor's picture did not settle; writing the latest\n");
                break;
            }
            std::this_thread::sleep_for(pollPeriod);
        }
        plugin->dispatch(effEditClose);
    }
    XCloseDisplay(display);

    if (!writePngFile(output.c_str(), picture.toRef()))
        return fail("cannot write " + output);
    std::printf("%s: the editor of %s, %d x %d\n", output.c_str(), path.c_str(), width, height);
    return 0;
}
