// The X11 window in a real X server: a plain window stands in for the host's,
// the editor opens as its child, and what the server shows is read back and
// compared with the headless rendering of the same editor. Input is
// synthesised with XTest. The program runs in an X server of its own (see
// HostWindow), so no other program's windows cover ours or take its input.
#include "graphics/testelements.h"

#include "framework/graphics/headless.h"
#include "support/hostwindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Xlib after the framework headers: its macros must not meet them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int editorW = 240, editorH = 160;
constexpr int hostW = 320, hostH = 200;

/// The host window, with what these tests read of the editor's window.
struct EditorHost : HostWindow
{
    EditorHost() : HostWindow(hostW, hostH) {}

    /// How many pixels of `editorWindow` differ from `expected` (RGB; -1 if unreadable).
    int differingPixels(void* editorWindow, const OwnedImage& expected) const
    {
        OwnedImage shown;
        if (!captureChild(editorWindow, editorW, editorH, shown))
            return -1;
        int differing = 0;
        for (int y = 0; y < editorH; ++y)
            for (int x = 0; x < editorW; ++x) {
                const RGBA s = shown.pixel(x, y), e = expected.pixel(x, y);
                differing += s.r == e.r && s.g == e.g && s.b == e.b ? 0 : 1;
            }
        return differing;
    }
};

/// Counts its draws and can be made slow; animated, it marks itself dirty on every tick.
class Ticker : public BlendElement
{
public:
    Ticker(UIContext* context, RGBA colour) : BlendElement(context, colour, flagRaw | flagAnimated) {}

    void onAnimate(double, double) override
    {
        if (animating.load())
            setDirtyWhole();
    }
    void onDrawRaw(ImageRef raw, std::span<const Box> dirtyRects) override
    {
        drawing.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(slowMs.load()));
        BlendElement::onDrawRaw(raw, dirtyRects);
        ++draws;
        drawing.store(false);
    }

    std::atomic<bool> animating{false}, drawing{false};
    std::atomic<int>  draws{0}, slowMs{0};
};

/// Logs the mouse callbacks it receives (on the window's thread).
class MouseLog : public BlendElement
{
public:
    MouseLog(UIContext* context, RGBA colour) : BlendElement(context, colour) {}

    bool onMouseClick(int x, int y, int button, bool isDoubleClick, MouseState m) override
    {
        add("click " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(button)
            + (isDoubleClick ? " double" : "") + (m.shiftPressed ? " shift" : ""));
        return true;
    }
    void onMouseDrag(int x, int y, int dx, int dy, MouseState m) override
    {
        add("drag " + std::to_string(x) + "," + std::to_string(y) + " d" + std::to_string(dx) + "," + std::to_string(dy)
            + (m.leftButtonDown ? " left" : ""));
    }
    bool onMouseWheel(int x, int y, int, int, MouseState) override
    {
        add("wheel " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    void onStopDrag() override { add("stop"); }
    void onMouseEnter() override { add("enter"); }
    void onMouseExit() override { add("exit"); }

    /// The entries logged so far; the log is empty afterwards.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(log_, {});
    }

private:
    void add(std::string s)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(std::move(s));
    }
    std::mutex               mutex_;
    std::vector<std::string> log_;
};

/// The small test editor: overlapping blended elements, one nested, one animated.
struct TestEditor
{
    TestEditor()
    {
        root.add(mallocNew<BlendElement>(root.context(), RGBA(250, 120, 10, 255)), Box(10, 10, 90, 70));
        UIElement* panel = root.add(mallocNew<BlendElement>(root.context(), RGBA(30, 200, 90, 140)), Box(60, 40, 200, 130));
        root.add(mallocNew<BlendElement>(root.context(), RGBA(240, 240, 255, 90)), Box(70, 50, 120, 90), panel);
        ticker = root.add(mallocNew<Ticker>(root.context(), RGBA(0, 0, 255, 200)), Box(180, 100, 230, 150));
        mouse  = root.add(mallocNew<MouseLog>(root.context(), RGBA(255, 0, 255, 255)), Box(150, 10, 230, 60));
    }

    TestRoot  root{editorW, editorH, RGBA(40, 44, 52, 255)};
    Ticker*   ticker;
    MouseLog* mouse;
};

/// What the test editor looks like, rendered without a window.
const OwnedImage& headlessPicture()
{
    static TestEditor      reference;
    static HeadlessWindow* window = [] {
        HeadlessWindow* w = openUIHeadless(reference.root);
        w->renderDirty();
        return w;
    }();
    return window->image();
}

class X11Editor : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(host.ready()) << host.problem(); }

    EditorHost host;
    TestEditor editor;
};

TEST_F(X11Editor, OpensAsAChildOfTheHostWindowAndShowsTheHeadlessPicture)
{
    void* child = editor.root.openUI(host.handle());
    ASSERT_NE(child, nullptr) << "the editor window could not be made";
    EXPECT_EQ(host.children(), std::vector<void*>{child}) << "the editor window must be the host window's child";
    int last = -1;
    EXPECT_TRUE(waitUntil([&] { return (last = host.differingPixels(child, headlessPicture())) == 0; }))
        << last << " pixels on the screen differ from the headless rendering";
    editor.root.closeUI();
    EXPECT_TRUE(host.children().empty()) << "closing must remove the editor window";
}

TEST_F(X11Editor, OpensClosesAndOpensAgain)
{
    for (int round = 0; round < 3; ++round) {
        void* child = editor.root.openUI(host.handle());
        ASSERT_NE(child, nullptr) << "opening number " << round + 1;
        EXPECT_EQ(host.children().size(), 1u);
        int last = -1;
        EXPECT_TRUE(waitUntil([&] { return (last = host.differingPixels(child, headlessPicture())) == 0; }))
            << "opening number " << round + 1 << ": " << last << " pixels differ";
        editor.root.closeUI();
        EXPECT_TRUE(host.children().empty());
        EXPECT_FALSE(editor.root.isUIOpen());
    }
}

TEST_F(X11Editor, ConcurrentCloseWhileTheTimerRedrawsIsSafe)
{
    Ticker& t = *editor.ticker;
    t.animating.store(true);
    t.slowMs.store(4);
    for (int round = 0; round < 8; ++round) {
        ASSERT_NE(editor.root.openUI(host.handle()), nullptr);
        const int before = t.draws.load();
        ASSERT_TRUE(waitUntil([&] { return t.draws.load() > before + 1 && t.drawing.load(); }))
            << "the timer does not redraw the animated element";
        editor.root.closeUI(); // in the middle of a draw
        const int afterClose = t.draws.load();
        EXPECT_FALSE(t.drawing.load()) << "a draw was still running when close returned";
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(t.draws.load(), afterClose) << "the element was drawn after the window closed";
    }
}

TEST_F(X11Editor, MouseInputReachesTheElementsInTheirCoordinates)
{
    ASSERT_TRUE(host.canFakeInput()) << "the X server has no XTest";
    Display* const display = host.display();
    host.parkPointerOutside();
    void* child = editor.root.openUI(host.handle());
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(waitUntil([&] { return host.differingPixels(child, headlessPicture()) == 0; }));

    int      rootX = 0, rootY = 0;
    ::Window unused;
    XTranslateCoordinates(display, static_cast<::Window>(reinterpret_cast<std::uintptr_t>(child)),
                          DefaultRootWindow(display), 0, 0, &rootX, &rootY, &unused);
    // The synthesised input is only queued here; handled() sends it all at once,
    // so that the server stamps the presses of a double click close together
    // however slowly this thread runs.
    auto moveTo = [&](int x, int y) { XTestFakeMotionEvent(display, -1, rootX + x, rootY + y, CurrentTime); };
    auto button = [&](unsigned b, bool down) { XTestFakeButtonEvent(display, b, down ? True : False, CurrentTime); };
    // The server passes the input to the editor's connection in the order it was
    // sent, and the editor's thread handles it in that order. A wheel turn with
    // the pointer on the logging element closes what was sent: once the element
    // has logged the turn, it has logged everything before it. What it logged
    // (the turn last) is taken from the log.
    const std::string marker = "wheel 10,10";
    auto handled = [&] {
        button(Button4, true);
        button(Button4, false);
        XSync(display, False);
        std::vector<std::string> log;
        waitUntil([&] {
            for (std::string& entry : editor.mouse->take())
                log.push_back(std::move(entry));
            return !log.empty() && log.back() == marker;
        });
        return log;
    };

    moveTo(160, 20);
    EXPECT_EQ(handled(), (std::vector<std::string>{"enter", marker})) << "the pointer coming in";

    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    XTestFakeKeyEvent(display, shift, True, CurrentTime);
    button(Button1, true);
    XTestFakeKeyEvent(display, shift, False, CurrentTime);
    moveTo(170, 14);
    moveTo(300, 190); // outside the editor window
    button(Button1, false);
    moveTo(160, 20);
    EXPECT_EQ(handled(), (std::vector<std::string>{"click 10,10 b0 shift", "drag 20,4 d10,-6 left", "exit",
                                                   "drag 150,180 d130,176 left", "stop", "enter", marker}))
        << "press, drag inside and outside the window, release, come back";

    for (int i = 0; i < 2; ++i) {
        button(Button3, true);
        button(Button3, false);
    }
    EXPECT_EQ(handled(), (std::vector<std::string>{"click 10,10 b1", "stop", "click 10,10 b1 double", "stop", marker}))
        << "the second press of a quick pair is a double click";
    editor.root.closeUI();
}

TEST_F(X11Editor, AParentThatDoesNotExistGivesNoWindowAndNoCrash)
{
    void* bogus = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x3fffff0));
    EXPECT_EQ(editor.root.openUI(bogus), nullptr);
    EXPECT_FALSE(editor.root.isUIOpen());
    EXPECT_EQ(editor.root.openUI(nullptr), nullptr);
    ASSERT_NE(editor.root.openUI(host.handle()), nullptr) << "a failed opening must not spoil the next one";
    editor.root.closeUI();
}

} // namespace
