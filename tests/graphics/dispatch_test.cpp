// Mouse dispatch, drags, hovering, cursors and keys on a small element tree,
// driven through a headless window as the X11 window drives it.
#include "testelements.h"

#include "framework/graphics/headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Builds a log entry of the form "name what x,y". For example, str("click", "A1", 10, 10) gives
// "A1 click 10,10". Every expected log below is written in this exact form.
std::string str(const char* what, const std::string& name, int x, int y) { return name + " " + what + " " + std::to_string(x) + "," + std::to_string(y); }

/// Logs every callback it receives; accepts presses when told to.
class Recorder : public UIElement
{
public:
    // acceptsPress decides what both onMouseClick and onMouseWheel return. The log is held by
    // reference, so it must outlive the element.
    Recorder(UIContext* context, std::string name, Log& log, bool acceptsPress)
        : UIElement(context, flagRaw), name_(std::move(name)), log_(log), acceptsPress_(acceptsPress)
    {
    }

    // A false return lets the press go on to the parent or the next sibling. A true return ends
    // the search; the expected logs then show focus and a drag begin for this element.
    bool onMouseClick(int x, int y, int button, bool isDoubleClick, MouseState mstate) override
    {
        // The button is logged as its number: the expected logs show "b0" for mouseButtonLeft and
        // "b1" for mouseButtonRight.
        log_.push_back(str("click", name_, x, y) + (isDoubleClick ? " double" : "") + " b" + std::to_string(button));
        lastState = mstate;
        return acceptsPress_;
    }
    // Only the vertical delta is logged. Like a click, the return value decides whether the wheel
    // goes on to the next candidate.
    bool onMouseWheel(int x, int y, int, int wheelDeltaY, MouseState) override
    {
        log_.push_back(str("wheel", name_, x, y) + " " + std::to_string(wheelDeltaY));
        return acceptsPress_;
    }
    void onMouseMove(int x, int y, int, int, MouseState) override { log_.push_back(str("move", name_, x, y)); }
    void onBeginDrag() override { log_.push_back(name_ + " begin"); }
    // lastState is overwritten on every drag event, so a test sees the modifiers of the latest
    // event only, not the ones held earlier.
    void onMouseDrag(int x, int y, int dx, int dy, MouseState mstate) override
    {
        log_.push_back(str("drag", name_, x, y) + " d" + std::to_string(dx) + "," + std::to_string(dy));
        lastState = mstate;
    }
    void onStopDrag() override { log_.push_back(name_ + " stop"); }
    void onMouseEnter() override { log_.push_back(name_ + " enter"); }
    void onMouseExit() override { log_.push_back(name_ + " exit"); }
    void onFocusEnter() override { log_.push_back(name_ + " focus"); }
    void onFocusExit() override { log_.push_back(name_ + " unfocus"); }
    // This handler always claims the key. The key is logged as the integer value of the enum, so
    // expected entries such as "B key 2" depend on the enum's values.
    bool onKeyDown(Key k) override
    {
        log_.push_back(name_ + " key " + std::to_string(static_cast<int>(k)));
        return true;
    }

    // This is written only by onMouseClick and onMouseDrag, so it holds the state of whichever of
    // those came last.
    MouseState lastState;

private:
    std::string name_;
    // All four elements of a SmallTree append to this one vector, so the order of the entries is
    // the order of the callbacks across elements.
    Log&        log_;
    bool        acceptsPress_;
};

/// root 200 × 100
///   A  (0, 0)-(100, 100)
///     A1 (10, 10)-(50, 50)
///   B  (50, 0)-(150, 100)     overlaps A
///   C  (150, 0)-(200, 100)
struct SmallTree
{
    // Elements are added in the order A, A1, B, C, and the press tests rely on this creation
    // order: the earlier sibling is offered a press first. A1 is made a child of A, and the window
    // is opened only once the tree is complete.
    SmallTree(bool aAccepts, bool a1Accepts, bool bAccepts, bool cAccepts)
    {
        a  = root.add(mallocNew<Recorder>(root.context(), "A", log, aAccepts), Box(0, 0, 100, 100));
        a1 = root.add(mallocNew<Recorder>(root.context(), "A1", log, a1Accepts), Box(10, 10, 50, 50), a);
        b  = root.add(mallocNew<Recorder>(root.context(), "B", log, bAccepts), Box(50, 0, 150, 100));
        c  = root.add(mallocNew<Recorder>(root.context(), "C", log, cAccepts), Box(150, 0, 200, 100));
        window = openUIHeadless(root);
    }

    // log is declared before root, so it is constructed first and destroyed after the root and its
    // Recorders, which hold references to it.
    Log             log;
    TestRoot        root{200, 100};
    Recorder*       a;
    Recorder*       a1;
    Recorder*       b;
    Recorder*       c;
    HeadlessWindow* window;
};

struct PressCase
{
    const char* why;
    bool        aAccepts, a1Accepts, bAccepts, cAccepts;
    int         x, y;
    Log         expected;
};

TEST(MouseDispatch, APressIsOfferedChildrenFirstInCreationOrderAndTheFirstTakerIsDragged)
{
    // For example, in the second case the press at (20, 20) lies in A and A1 but not in B, which
    // starts at x = 50. A1 gets local (10, 10) and declines, so A gets (20, 20), accepts, takes
    // the focus and begins the drag.
    const PressCase cases[] = {
        {"a child is offered the press before its parent", true, true, true, true, 20, 20,
         {"A1 click 10,10 b0", "A1 focus", "A1 begin"}},
        {"a child that declines passes the press to its parent", true, false, true, true, 20, 20,
         {"A1 click 10,10 b0", "A click 20,20 b0", "A focus", "A begin"}},
        {"of two overlapping siblings the earlier one is offered first", true, true, true, true, 75, 60,
         {"A click 75,60 b0", "A focus", "A begin"}},
        {"a sibling that declines passes the press to the next sibling", false, true, true, true, 75, 60,
         {"A click 75,60 b0", "B click 25,60 b0", "B focus", "B begin"}},
        {"an element whose box misses the press is not offered it", false, false, false, true, 175, 5,
         {"C click 25,5 b0", "C focus", "C begin"}},
        {"a press nobody takes starts no drag", false, false, false, false, 20, 20,
         {"A1 click 10,10 b0", "A click 20,20 b0"}},
    };
    // Each case builds a fresh tree, so focus, drag and log do not carry over from the previous
    // case.
    for (const PressCase& c : cases) {
        SmallTree t(c.aAccepts, c.a1Accepts, c.bAccepts, c.cAccepts);
        t.window->mouseClick(c.x, c.y, mouseButtonLeft);
        EXPECT_EQ(t.log, c.expected) << c.why;
        // In every expected log where an element accepts, that element's "begin" entry comes last.
        // So a drag must exist exactly when the last entry ends with "begin".
        const bool someoneTookIt = !t.log.empty() && t.log.back().ends_with("begin");
        EXPECT_EQ(t.root.context()->dragged() != nullptr, someoneTookIt) << c.why;
    }
}

TEST(MouseDispatch, TheDraggedElementGetsEveryMovementWhereverThePointerIsUntilRelease)
{
    SmallTree t(true, true, true, true);
    t.window->mouseMove(20, 20);
    // The held buttons passed here are windowLeftButton. The later moves pass it too, as a real
    // drag would.
    t.window->mouseClick(20, 20, mouseButtonLeft, false, windowLeftButton);
    t.log.clear();

    // Worked example: A1's origin is (10, 10) and the previous pointer was (20, 20). So (25, 17)
    // gives local (15, 7) and delta (5, -3). The next move, to (180, 90), gives local (170, 80)
    // and delta (155, 73).
    t.window->mouseMove(25, 17, windowLeftButton | windowShift);  // inside A1
    t.window->mouseMove(180, 90, windowLeftButton | windowShift); // over C
    t.window->mouseMove(400, -30, windowLeftButton);              // outside the window
    const Log expectedDrags = {"A1 drag 15,7 d5,-3", "A1 drag 170,80 d155,73", "A1 drag 390,-40 d220,-120"};
    // Both drag and move entries are kept, so a move delivered to any element other than A1 during
    // the drag would show up as a mismatch.
    Log drags;
    for (const std::string& s : t.log)
        if (s.find(" drag ") != std::string::npos || s.find(" move ") != std::string::npos)
            drags.push_back(s);
    EXPECT_EQ(drags, expectedDrags) << "only the dragged element hears movements, in its own coordinates, with the "
                                       "movement since the previous event";
    EXPECT_TRUE(t.a1->lastState.leftButtonDown);
    // Shift was held on the first two moves but not on the last one, so a value carried over from
    // an earlier event would fail here.
    EXPECT_FALSE(t.a1->lastState.shiftPressed) << "the modifier state is the one of each event";

    t.log.clear();
    // The release happens outside the window and still ends the drag.
    t.window->mouseRelease(400, -30, mouseButtonLeft);
    t.window->mouseMove(20, 20);
    // The expected log has A and A1 entering again, each followed by a move in its own
    // coordinates.
    EXPECT_EQ(t.log, (Log{"A1 stop", "A enter", "A move 20,20", "A1 enter", "A1 move 10,10"}))
        << "the release ends the drag; afterwards movements reach the elements under the pointer again";
    EXPECT_EQ(t.root.context()->dragged(), nullptr);
}

TEST(MouseDispatch, ANewPressEndsTheDragInProgressBeforeTheNewOneBegins)
{
    SmallTree t(true, true, true, true);
    t.window->mouseClick(20, 20, mouseButtonLeft);
    t.log.clear();
    // C is offered the right-button press first and logs its click. Only then does A1's drag stop
    // and A1 lose the focus, before C takes the focus and begins.
    t.window->mouseClick(175, 50, mouseButtonRight); // still holding the left button
    EXPECT_EQ(t.log, (Log{"C click 25,50 b1", "A1 stop", "A1 unfocus", "C focus", "C begin"}));
    EXPECT_EQ(t.root.context()->dragged(), t.c);
}

TEST(MouseDispatch, ReleasingAnyButtonEndsTheDrag)
{
    // Every drag here starts with the left button. Releasing the right or middle button, which was
    // never pressed, must end it just the same.
    for (int button : {mouseButtonLeft, mouseButtonRight, mouseButtonMiddle}) {
        SmallTree t(true, true, true, true);
        t.window->mouseClick(20, 20, mouseButtonLeft);
        t.log.clear();
        t.window->mouseRelease(20, 20, button);
        EXPECT_EQ(t.log, Log{"A1 stop"}) << "release of button " << button;
        t.window->mouseRelease(20, 20, button);
        // The log still holds only the first stop, so the second release produced no callback.
        EXPECT_EQ(t.log, Log{"A1 stop"}) << "a second release has no drag to end";
    }
}

TEST(MouseDispatch, TheDoubleClickFlagAndTheModifiersReachTheElement)
{
    SmallTree t(true, true, true, true);
    t.window->mouseClick(20, 20, mouseButtonLeft, false, windowLeftButton);
    t.window->mouseRelease(20, 20, mouseButtonLeft);
    t.window->mouseClick(20, 20, mouseButtonLeft, true, windowLeftButton | windowCtrl | windowAlt);
    // The second press logs no "focus" entry because A1 already holds the focus after the first
    // press.
    EXPECT_EQ(t.log, (Log{"A1 click 10,10 b0", "A1 focus", "A1 begin", "A1 stop", "A1 click 10,10 double b0", "A1 begin"}))
        << "both presses of a double click are reported, the second with the flag";
    // The whole state comes from the double-click press, whose held buttons and modifiers were
    // windowLeftButton, windowCtrl and windowAlt.
    EXPECT_EQ(t.a1->lastState, (MouseState{true, false, false, true, false, true}));
}

TEST(MouseDispatch, EnterAndExitFollowThePointerOverEveryElementUnderIt)
{
    SmallTree t(true, true, true, true);
    t.window->mouseMove(20, 20);
    // The parent enters before the child, and each gets a move in its own coordinates: A1 receives
    // (20, 20) − (10, 10) = (10, 10).
    EXPECT_EQ(t.log, (Log{"A enter", "A move 20,20", "A1 enter", "A1 move 10,10"}));
    t.log.clear();
    // (75, 20) is right of A1, which ends at x = 50, but still inside A (0..100) and B (50..150).
    // So A1 exits, A only moves, and B enters at local (25, 20).
    t.window->mouseMove(75, 20);
    EXPECT_EQ(t.log, (Log{"A1 exit", "A move 75,20", "B enter", "B move 25,20"}))
        << "leaving the child but not its parent, and coming into the overlapping sibling";
    t.log.clear();
    t.window->mouseExit();
    EXPECT_EQ(t.log, (Log{"A exit", "B exit"})) << "leaving the window leaves every element";
    EXPECT_FALSE(t.a->isMouseOver());
}

TEST(MouseDispatch, TheCursorIsTheDraggedElementsElseTheHoveredOnes)
{
    SmallTree t(true, true, true, true);
    t.a1->setCursorWhenMouseOver(MouseCursor::openHand);
    t.a1->setCursorWhenDragged(MouseCursor::crosshair);
    const auto cursor = [&] { return t.window->cursor(); };

    // (5, 5) lies in A only; A1 starts at (10, 10).
    t.window->mouseMove(5, 5);
    EXPECT_EQ(cursor(), MouseCursor::pointer) << "A, under the pointer, asks for no cursor";
    t.window->mouseMove(20, 20);
    EXPECT_EQ(cursor(), MouseCursor::openHand) << "the parent's plain cursor does not hide the child's";
    t.window->mouseClick(20, 20, mouseButtonLeft);
    // (180, 50) is over C, which sets no cursor; A1's drag cursor applies all the same.
    t.window->mouseMove(180, 50, windowLeftButton);
    EXPECT_EQ(cursor(), MouseCursor::crosshair) << "while dragged, wherever the pointer is";
    t.window->mouseRelease(180, 50, mouseButtonLeft);
    EXPECT_EQ(cursor(), MouseCursor::pointer);
}

TEST(MouseDispatch, WheelAndKeysReachTheRightElement)
{
    SmallTree t(false, false, true, false);
    // (75, 30) lies in A and B but not in A1. A declines, so B gets the wheel at local (25, 30).
    t.window->mouseWheel(75, 30, 0, -1);
    EXPECT_EQ(t.log, (Log{"A wheel 75,30 -1", "B wheel 25,30 -1"})) << "the wheel goes as a press does";
    t.log.clear();
    t.window->key(Key::upArrow, true);
    EXPECT_TRUE(t.log.empty()) << "no element has the focus yet";
    // B accepts this press, which gives it the focus that the next key needs.
    t.window->mouseClick(75, 30, mouseButtonLeft);
    t.log.clear();
    t.window->key(Key::upArrow, true);
    EXPECT_EQ(t.log, Log{"B key 2"}) << "keys go to the element that took the last press";
}

TEST(MouseDispatch, ClosingTheWindowEndsTheDrag)
{
    SmallTree t(true, true, true, true);
    t.window->mouseClick(20, 20, mouseButtonLeft);
    t.log.clear();
    // The drag was begun by the press at (20, 20) on A1.
    t.root.closeUI();
    EXPECT_EQ(t.log, Log{"A1 stop"}) << "a gesture must not stay open after the window closes";
}

} // namespace
