// UIContext: what the elements of one editor share: the root, the dirty list,
// and the mouse state of the window (which element is dragged, which has the
// keyboard focus, which cursor to show). The window backend feeds it events
// in window pixels; it turns them into the elements' callbacks in
// element-local pixels.
//
// A press is offered to the root's children in creation order, each child's
// own children before the child itself, then to the root; it reaches an
// element whose `contains` accepts it as onMouseClick, and the first element
// that returns true becomes the dragged element: a drag in progress is ended
// first (onStopDrag), then the new one begins (onBeginDrag). While an element
// is dragged, every movement reaches its onMouseDrag wherever the pointer is;
// releasing any button ends the drag. Every element under the pointer gets
// onMouseEnter when the pointer comes in and onMouseExit when it leaves.
#pragma once

#include "framework/graphics/dirtylist.h"
#include "framework/graphics/element.h"

class UIContext
{
public:
    UIContext() noexcept = default;

    UIContext(const UIContext&)            = delete;
    UIContext& operator=(const UIContext&) = delete;

    /// The element tree's root; set once by the root itself.
    void       setRoot(UIElement* root) noexcept { root_ = root; }
    UIElement* root() const noexcept { return root_; }

    /// The raw layer's dirty areas, in window pixels (any thread).
    DirtyList& dirtyListRaw() noexcept { return dirtyListRaw_; }

    // ---- events from the window (editor thread, window pixels) -------------

    /// A button press; true when an element took it.
    bool mouseClick(int x, int y, int button, bool isDoubleClick, MouseState mstate);

    /// A button release: ends the drag in progress, if any.
    void mouseRelease(int x, int y, int button, MouseState mstate);

    /// A pointer movement by (dx, dy) to (x, y).
    void mouseMove(int x, int y, int dx, int dy, MouseState mstate);

    /// A wheel turn, offered in the order of a press; true when an element took it.
    bool mouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState mstate);

    /// The pointer left the window: every element under it gets onMouseExit.
    void mouseExitWindow();

    /// Keys go to the focused element; true when handled.
    bool keyDown(Key key);
    bool keyUp(Key key);

    // ---- state -------------------------------------------------------------

    UIElement*  dragged() const noexcept { return dragged_; }
    UIElement*  focused() const noexcept { return focused_; }

    /// The cursor to show: the dragged element's cursorWhenDragged while a drag is
    /// under way, else the first cursorWhenMouseOver other than the pointer among
    /// the elements under the pointer (in the order of a press), else the pointer.
    MouseCursor currentCursor() const;

    /// Ends the drag in progress, if any (onStopDrag).
    void stopDragging();

    /// Forgets an element that is being destroyed (no callback is made on it).
    void forget(UIElement* element) noexcept;

private:
    bool dispatchClick(UIElement* e, int x, int y, int button, bool isDoubleClick, MouseState mstate);
    bool dispatchWheel(UIElement* e, int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState mstate);
    void updateExits(UIElement* e, int x, int y, bool pointerInWindow);
    void updateEnters(UIElement* e, int x, int y, int dx, int dy, MouseState mstate, bool sendMoves);
    const UIElement* cursorElement(const UIElement* e) const;
    void setFocused(UIElement* e);

    UIElement* root_    = nullptr;
    UIElement* dragged_ = nullptr;
    UIElement* focused_ = nullptr;
    DirtyList  dirtyListRaw_;
};
