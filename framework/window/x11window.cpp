// The X11 window backend: a child of the host's window, with a display
// connection and a thread of its own. The thread handles the window's events
// and runs a 60 Hz timer whose every tick animates the editor, redraws its
// dirty areas and puts them on the screen (X11Image: converted and sent, the
// dirty areas only, through shared memory where the server allows). The X
// errors of its connection only mark the connection failed (x11errors.h).
//
// Xlib is included in the backend's sources only: it defines names (Window,
// Font, Bool, None, ...) that clash with the framework's.
#include "framework/window/window.h"

#include "framework/core/memory.h"
#include "framework/window/x11errors.h"
#include "framework/window/x11image.h"

#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// Our button numbers. A press is a double click when it is the same button as the last press,
// within 500 ms of it and within 4 pixels of it on each axis.
constexpr int  buttonLeft = 0, buttonRight = 1, buttonMiddle = 2;
constexpr long doubleClickMilliseconds = 500;
constexpr int  doubleClickDistance     = 4;

// X button 2 is the middle button and button 3 the right one. Mod1 is taken as Alt.
unsigned mouseFlagsFrom(unsigned state)
{
    unsigned f = 0;
    if (state & Button1Mask) f |= windowLeftButton;
    if (state & Button3Mask) f |= windowRightButton;
    if (state & Button2Mask) f |= windowMiddleButton;
    if (state & ControlMask) f |= windowCtrl;
    if (state & ShiftMask)   f |= windowShift;
    if (state & Mod1Mask)    f |= windowAlt;
    return f;
}

/// Our button number for X button 1 to 3; -1 for the others.
int buttonFrom(unsigned xButton)
{
    switch (xButton) {
        case Button1: return buttonLeft;
        case Button2: return buttonMiddle;
        case Button3: return buttonRight;
        default: return -1;
    }
}

// Any value other than left or right gives the middle flag, so callers pass only what buttonFrom
// returned for buttons 1 to 3.
unsigned buttonFlag(int button)
{
    return button == buttonLeft ? windowLeftButton : button == buttonRight ? windowRightButton : windowMiddleButton;
}

/// The Key of an X key symbol; Key::unsupported for the keys without one.
Key keyFrom(KeySym s)
{
    switch (s) {
        case XK_space: return Key::space;
        case XK_Up: return Key::upArrow;
        case XK_Down: return Key::downArrow;
        case XK_Left: return Key::leftArrow;
        case XK_Right: return Key::rightArrow;
        case XK_Return: case XK_KP_Enter: return Key::enter;
        case XK_BackSpace: return Key::backspace;
        case XK_Escape: return Key::escape;
        default: break;
    }
    // XK_0 to XK_9 are consecutive, so XK_7 becomes digit0 + 7; Key's digits are taken as
    // consecutive from digit0.
    if (s >= XK_0 && s <= XK_9)
        return static_cast<Key>(static_cast<int>(Key::digit0) + static_cast<int>(s - XK_0));
    return Key::unsupported;
}

/// The X cursor font shape of a cursor.
unsigned cursorShape(MouseCursor cursor)
{
    switch (cursor) {
        case MouseCursor::pointer: return XC_left_ptr;
        case MouseCursor::linkSelect: return XC_hand2;
        case MouseCursor::openHand: return XC_hand1;
        case MouseCursor::crosshair: return XC_crosshair;
    }
    // Reached for a MouseCursor value the switch does not list.
    return XC_left_ptr;
}

// ---- the window ---------------------------------------------------------------

class X11Window final : public IWindow
{
public:
    // Only stores its arguments: open does the X work, and when open fails the destructor frees
    // whatever it got as far as making.
    X11Window(IWindowListener* listener, int width, int height, X11WindowOptions options)
        : listener_(listener), width_(width), height_(height), options_(options)
    {
    }
    ~X11Window() override;

    // X errors come in asynchronously, so open reads the connection's flag only after a round
    // trip, which is an XGetWindowAttributes or an XSync.
    bool  open(::Window parent);
    void* nativeHandle() override { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_)); }
    bool  usesSharedMemory() const noexcept { return image_.usesSharedMemory(); }

private:
    void run();
    void handle(XEvent& e);
    void tick(double dt, double time);
    void put(Box area) { image_.put(window_, gc_, area); }
    void updateCursor();
    bool failed() const { return connectionFailed_->load(); }

    IWindowListener*   listener_;
    int                width_, height_;
    X11WindowOptions   options_;
    Display*           display_          = nullptr;
    std::atomic<bool>* connectionFailed_ = nullptr; // set by each X error on display_
    ::Window           window_           = 0;
    GC                 gc_               = nullptr;
    X11Image           image_;
    // Made in open for each value from 0 to mouseCursorCount - 1.
    Cursor             cursors_[mouseCursorCount] = {}; // by MouseCursor value
    // -1 matches no cursor, so the first updateCursor always defines one.
    int                shownCursor_ = -1;
    // A pipe whose write end the destructor uses to wake the thread's poll.
    int                wakeRead_ = -1, wakeWrite_ = -1;
    std::atomic<bool>  stop_{false};
    std::thread        thread_;

    // the window's thread only
    bool windowGone_ = false;
    int  lastX_ = 0, lastY_ = 0;
    int  lastPressButton_ = -1, lastPressX_ = 0, lastPressY_ = 0;
    Time lastPressTime_ = 0;
    bool lastPressWasDouble_ = false;
};

bool X11Window::open(::Window parent)
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return false;
    // Null when too many connections are already caught; the destructor then closes the display
    // without stopping any catching.
    connectionFailed_ = catchXErrorsOf(display_);
    if (!connectionFailed_)
        return false;

    XWindowAttributes parentAttributes;
    // A parent that does not exist makes an error that only sets the flag, instead of Xlib's
    // default handler ending the process.
    if (!XGetWindowAttributes(display_, parent, &parentAttributes) || failed())
        return false;

    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask
                          | LeaveWindowMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    window_ = XCreateWindow(display_, parent, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);
    XSync(display_, False);
    // window_ goes back to 0 so that the destructor does not destroy a window that failed.
    if (!window_ || failed()) {
        window_ = 0;
        return false;
    }

    XWindowAttributes own;
    if (!XGetWindowAttributes(display_, window_, &own) || failed())
        return false;
    // The window inherits the parent's visual and depth (CopyFromParent), so the image takes them
    // from our own window's attributes. A refused shared attach clears the flag again, so falling
    // back to a plain image does not leave the connection marked failed.
    if (!image_.create(display_, own.visual, own.depth, width_, height_, options_.sharedMemory, *connectionFailed_))
        return false;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    for (int i = 0; i < mouseCursorCount; ++i)
        cursors_[i] = XCreateFontCursor(display_, cursorShape(static_cast<MouseCursor>(i)));

    XMapWindow(display_, window_);
    XSync(display_, False);
    if (failed())
        return false;

    int pipeEnds[2];
    // The read end is non-blocking so that the drain loop in run stops once the pipe is empty.
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    wakeRead_  = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    // Started last: from here on only this thread uses the display until the destructor joins it.
    thread_ = std::thread([this] { run(); });
    return true;
}

X11Window::~X11Window()
{
    // The thread is stopped and joined before the display is touched here. The wake byte makes
    // poll return at once; if the pipe is full, the bytes already in it wake poll as well.
    if (thread_.joinable()) {
        stop_.store(true);
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = write(wakeWrite_, &wake, 1);
        thread_.join();
    }
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
    if (display_) {
        // The image goes before the display closes, since a shared image detaches its segment
        // through the connection.
        image_.destroy();
        if (gc_)
            XFreeGC(display_, gc_);
        for (Cursor c : cursors_)
            if (c)
                XFreeCursor(display_, c);
        if (window_ && !windowGone_)
            XDestroyWindow(display_, window_);
        // The errors of these last requests come in while the connection is still caught, before
        // catching stops and the display closes.
        XSync(display_, False);
        if (connectionFailed_)
            stopCatchingXErrorsOf(display_);
        XCloseDisplay(display_);
    }
}

void X11Window::run()
{
    using Clock = std::chrono::steady_clock;
    // About 1/60 s.
    constexpr auto period = std::chrono::microseconds(16667);
    const auto     opened = Clock::now();
    auto           previousTick = opened;
    auto           nextTick = opened;

    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    while (!stop_.load()) {
        // XPending reads what the server has sent; the events it queued are then
        // handled without asking the socket again (poll wakes for anything newer).
        for (int queued = XPending(display_); queued > 0; queued = XQLength(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            handle(e);
        }
        // Skips the tick when the destructor asked to stop while events were being handled.
        if (stop_.load())
            break;

        auto now = Clock::now();
        if (now >= nextTick) {
            const double dt   = std::chrono::duration<double>(now - previousTick).count();
            const double time = std::chrono::duration<double>(now - opened).count();
            previousTick = now;
            nextTick += period;
            // With a period of 16.7 ms, a tick that runs at 40 ms when nextTick was 16.7 moves
            // nextTick to 33.3, which is not after now, so it becomes 56.7 instead of ticking
            // twice at once.
            if (nextTick <= now)
                nextTick = now + period; // fell behind: no burst of ticks
            if (!windowGone_)
                tick(dt, time);
            // Handles any events that came in during the tick before deciding whether to wait.
            continue;
        }
        // duration_cast truncates, so 5.9 ms left becomes 5 + 1 = 6 and poll does not wake just
        // before the tick is due.
        const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now).count() + 1;
        // Sends the requests that handle buffered before sleeping on the socket.
        XFlush(display_);
        fds[1].revents = 0;
        poll(fds, 2, static_cast<int>(waitMs));
        // Empties the pipe so that it does not stay readable and wake every later poll.
        if (fds[1].revents & POLLIN) {
            char drain[16];
            while (read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
    }
}

void X11Window::tick(double dt, double time)
{
    listener_->onWindowAnimate(dt, time);
    // The listener returns how many dirty areas it redrew; windowUpdatedArea then gives each of
    // them by index.
    const int areas = listener_->onWindowRedraw();
    if (areas > 0) {
        int  w = 0, h = 0;
        long pitch = 0;
        const std::uint8_t* pixels = listener_->windowPixels(&w, &h, &pitch);
        // A shared image may still be being read by the server for the previous tick's puts, so
        // the wait comes before any convert writes into it.
        image_.waitUntilRead();
        for (int i = 0; i < areas; ++i) {
            int x0, y0, x1, y1;
            listener_->windowUpdatedArea(i, &x0, &y0, &x1, &y1);
            // Clipped to the listener's pixel buffer; convert and put clip again to the image.
            const Box area = Box(x0, y0, x1, y1).intersection(Box(0, 0, w, h));
            image_.convert(pixels, pitch, area);
            put(area);
        }
    }
    updateCursor();
    // Sends the puts and the cursor change now instead of waiting for the next poll.
    XFlush(display_);
}

void X11Window::updateCursor()
{
    int c = static_cast<int>(listener_->windowCursor());
    // A value outside the cursor table falls back to the pointer. XDefineCursor is sent only when
    // the cursor changes.
    if (c < 0 || c >= mouseCursorCount)
        c = static_cast<int>(MouseCursor::pointer);
    if (c != shownCursor_) {
        XDefineCursor(display_, window_, cursors_[c]);
        shownCursor_ = c;
    }
}

void X11Window::handle(XEvent& e)
{
    // DestroyNotify comes because of StructureNotifyMask. After it no request may name the window,
    // so every later event is dropped.
    if (e.type == DestroyNotify && e.xdestroywindow.window == window_)
        windowGone_ = true; // the host destroyed its window, and ours with it
    if (windowGone_)
        return;
    switch (e.type) {
        case Expose:
            // Repaints from the image's last converted pixels, without asking the listener to
            // redraw.
            put(Box(e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height));
            break;

        case MotionNotify: {
            const int x = e.xmotion.x, y = e.xmotion.y;
            // The delta is taken from the last position seen, which enter and press events also
            // update.
            listener_->onWindowMouseMove(x, y, x - lastX_, y - lastY_, mouseFlagsFrom(e.xmotion.state));
            lastX_ = x;
            lastY_ = y;
            updateCursor();
            break;
        }

        case ButtonPress: {
            const XButtonEvent& b = e.xbutton;
            const unsigned flags = mouseFlagsFrom(b.state);
            // X reports the wheel as buttons 4 to 7; their releases are dropped below because
            // buttonFrom gives -1 for them.
            if (b.button >= 4 && b.button <= 7) { // wheel: up, down, left, right
                const int dy = b.button == 4 ? 1 : b.button == 5 ? -1 : 0;
                const int dx = b.button == 6 ? -1 : b.button == 7 ? 1 : 0;
                listener_->onWindowMouseWheel(b.x, b.y, dx, dy, flags);
                break;
            }
            const int button = buttonFrom(b.button);
            if (button < 0)
                break;
            // A press that was itself a double click can never start another, so three quick
            // clicks give single, double, single. Time is unsigned, hence the cast: presses at
            // 1000 and 1300 ms give 300, which is within 500.
            const bool isDouble = !lastPressWasDouble_ && button == lastPressButton_
                               && static_cast<long>(b.time - lastPressTime_) <= doubleClickMilliseconds
                               && std::abs(b.x - lastPressX_) <= doubleClickDistance
                               && std::abs(b.y - lastPressY_) <= doubleClickDistance;
            lastPressButton_    = button;
            lastPressTime_      = b.time;
            lastPressX_         = b.x;
            lastPressY_         = b.y;
            lastPressWasDouble_ = isDouble;
            lastX_ = b.x;
            lastY_ = b.y;
            // X gives the state from before the press, so the pressed button's flag is added here.
            listener_->onWindowMouseClick(b.x, b.y, button, isDouble, flags | buttonFlag(button));
            updateCursor();
            break;
        }

        case ButtonRelease: {
            const XButtonEvent& b = e.xbutton;
            const int button = buttonFrom(b.button);
            if (button < 0)
                break;
            // The state from before the release still holds the released button, so its flag is
            // taken out.
            listener_->onWindowMouseRelease(b.x, b.y, button, mouseFlagsFrom(b.state) & ~buttonFlag(button));
            updateCursor();
            break;
        }

        case EnterNotify:
            lastX_ = e.xcrossing.x;
            lastY_ = e.xcrossing.y;
            listener_->onWindowMouseMove(lastX_, lastY_, 0, 0, mouseFlagsFrom(e.xcrossing.state));
            updateCursor();
            break;

        case LeaveNotify:
            // Only a normal crossing counts as the mouse leaving; the crossings that grabs and
            // ungrabs make are ignored.
            if (e.xcrossing.mode == NotifyNormal) {
                listener_->onWindowMouseExit();
                updateCursor();
            }
            break;

        case KeyPress:
        case KeyRelease: {
            // Index 0 gives the key's unshifted symbol, so modifiers do not change which Key is
            // reported.
            const Key key = keyFrom(XLookupKeysym(&e.xkey, 0));
            if (key != Key::unsupported)
                listener_->onWindowKey(key, e.type == KeyPress);
            break;
        }

        default:
            break;
    }
}

} // namespace

IWindow* createX11Window(void* parentWindow, IWindowListener* listener, int width, int height, X11WindowOptions options)
{
    // The host's parent window arrives as an X window id held in a pointer.
    const auto parent = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(parentWindow));
    if (!parent || width <= 0 || height <= 0)
        return nullptr;
    auto* w = mallocNew<X11Window>(listener, width, height, options);
    // On failure the destructor frees whatever open had made before it is released.
    if (!w->open(parent)) {
        destroyFree(w);
        return nullptr;
    }
    return w;
}

// Valid only for a window that createX11Window returned.
bool x11WindowUsesSharedMemory(const IWindow& window) { return static_cast<const X11Window&>(window).usesSharedMemory(); }
