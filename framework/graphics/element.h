// UIElement: one node of an editor's element tree. An element has a box in
// window pixels, flags that say which layer it draws into, a parent and
// children that it owns, and virtual operations grouped by the moment at
// which the framework calls them: layout, mouse and keys, animation, drawing.
//
//     class Lamp : public UIElement
//     {
//     public:
//         explicit Lamp(UIContext* context) : UIElement(context, flagRaw) {}
//         void onDrawRaw(ImageRef raw, std::span<const Box> dirtyRects) override { ... }
//     };
//     root->addChild(mallocNew<Lamp>(root->context()));
//     lamp->setPosition(Box(10, 10, 60, 30));
//     lamp->setDirtyWhole();            // from any thread
//
// Coordinates handed to an element (mouse positions, the raw layer it draws
// into, its dirty rectangles) are element-local: origin at the top-left corner
// of its box, y growing downwards. Boxes themselves (position, setPosition,
// reflow) are in window pixels, for children as well.
#pragma once

#include "framework/core/vec.h"
#include "framework/graphics/image.h"
#include "framework/math/box.h"
#include "framework/window/input.h"

#include <atomic>
#include <cstdint>
#include <span>

class UIContext;

/// Element flags: which layers an element draws into, and whether the window
/// timer animates it.
enum UIFlags : unsigned
{
    flagRaw      = 1, ///< draws into the raw RGBA layer (onDrawRaw)
    flagPBR      = 2, ///< reserved for a lit layer; this framework draws none
    flagAnimated = 4, ///< receives onAnimate on every timer tick
};

/// Buttons and modifier keys held at the time of a mouse event.
struct MouseState
{
    bool leftButtonDown   = false;
    bool rightButtonDown  = false;
    bool middleButtonDown = false;
    bool ctrlPressed      = false;
    bool shiftPressed     = false;
    bool altPressed       = false;

    constexpr bool operator==(const MouseState&) const = default;
};

/// The button of a press or a release.
enum MouseButton : int
{
    mouseButtonLeft   = 0,
    mouseButtonRight  = 1,
    mouseButtonMiddle = 2,
};

/// The size of an element's box.
struct BoxSize
{
    int w = 0, h = 0;

    constexpr int width() const noexcept { return w; }
    constexpr int height() const noexcept { return h; }
};

/// A box that one thread writes while others read it, always whole: a reader
/// never sees half of an old box and half of a new one; it retries while a
/// store of four integers is under way.
class SharedBox
{
public:
    Box  load() const noexcept;
    void store(const Box& b) noexcept; // one writer at a time

    /// The box's width and height in one load that never waits, for readers that
    /// must not wait (the audio thread) and need no more than the size.
    BoxSize loadSize() const noexcept;

private:
    std::atomic<unsigned>      sequence_{0}; // odd while a store is under way
    std::atomic<int>           minX_{0}, minY_{0}, maxX_{0}, maxY_{0};
    std::atomic<std::uint64_t> size_{0}; // width in the low half, height in the high half
};

class UIElement
{
public:
    UIElement(UIContext* context, unsigned flags);

    /// Destroys and frees every child (destroyFree), last child first.
    virtual ~UIElement();

    UIElement(const UIElement&)            = delete;
    UIElement& operator=(const UIElement&) = delete;

    // ---- tree --------------------------------------------------------------

    /// Makes `child` (made with mallocNew) this element's last child; this element
    /// now owns it.
    void addChild(UIElement* child);

    UIElement*       parent() const noexcept { return parent_; }
    UIElement*       child(int i) const noexcept { return children_[i]; }
    int              childCount() const noexcept { return children_.length(); }
    UIContext*       context() const noexcept { return context_; }
    unsigned         flags() const noexcept { return flags_; }

    // ---- layout ------------------------------------------------------------

    /// The element's box in window pixels. Safe to read from any thread.
    Box  position() const noexcept { return position_.load(); }

    /// The box's width and height; one load that never waits, so the audio thread
    /// may use it.
    BoxSize size() const noexcept { return position_.loadSize(); }

    /// Stores the box as it is: no reflow of the children.
    void setPosition(Box p) noexcept { position_.store(p); }

    /// Lays the element out in `availableSpace` (window pixels). By default the box
    /// becomes `availableSpace` and every child is reflowed with it.
    virtual void reflow(Box availableSpace);

    // ---- mouse and keys (editor thread; element-local coordinates) --------

    /// A press inside the element. Returning true makes this element the dragged
    /// element; false offers the press to the next element.
    virtual bool onMouseClick(int x, int y, int button, bool isDoubleClick, MouseState mstate);

    /// A wheel turn over the element; true when handled.
    virtual bool onMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState mstate);

    /// A movement over the element while nothing is dragged.
    virtual void onMouseMove(int x, int y, int dx, int dy, MouseState mstate);

    /// The drag of this element starts (after its onMouseClick returned true).
    virtual void onBeginDrag();

    /// A movement while this element is dragged, wherever the pointer is.
    virtual void onMouseDrag(int x, int y, int dx, int dy, MouseState mstate);

    /// The drag ends: a button was released, or another element took the drag.
    virtual void onStopDrag();

    /// The pointer came into / left the element's box.
    virtual void onMouseEnter();
    virtual void onMouseExit();

    /// Keyboard focus: an element takes it when it accepts a press.
    virtual void onFocusEnter();
    virtual void onFocusExit();

    /// Keys, sent to the focused element; true when handled.
    virtual bool onKeyDown(Key key);
    virtual bool onKeyUp(Key key);

    /// Whether the element-local point (x, y) belongs to the element: by default,
    /// whether it lies inside the box.
    virtual bool contains(int x, int y);

    /// Whether the mouse pointer is over the element.
    bool isMouseOver() const noexcept { return mouseOver_; }

    /// Whether this element is the one being dragged.
    bool isDragged() const noexcept;

    // ---- animation (editor thread) -----------------------------------------

    /// Called on every timer tick for elements flagged flagAnimated: `dt` seconds
    /// since the previous tick, `time` seconds since the window opened.
    virtual void onAnimate(double dt, double time);

    /// Calls onAnimate on this element, if animated, and then on its children.
    void animate(double dt, double time);

    // ---- dirty marking (any thread) -----------------------------------------

    /// Puts the whole box in the editor's dirty list. Reads no box and never
    /// allocates, so the audio thread may call it.
    virtual void setDirtyWhole();

    /// Puts `localRect` (element-local, clipped to the box) in the dirty list.
    virtual void setDirty(Box localRect);

    // ---- cursors -------------------------------------------------------------

    MouseCursor  cursorWhenDragged() const noexcept { return cursorWhenDragged_; }
    void         setCursorWhenDragged(MouseCursor c) noexcept { cursorWhenDragged_ = c; }
    MouseCursor  cursorWhenMouseOver() const noexcept { return cursorWhenMouseOver_; }
    void         setCursorWhenMouseOver(MouseCursor c) noexcept { cursorWhenMouseOver_ = c; }

    // ---- drawing (editor thread or a drawing worker) ------------------------

    /// Draws into the raw layer. `rawMap` is cropped to the element's box (its
    /// pixel (0, 0) is the box's top-left corner); `dirtyRects` are element-local,
    /// disjoint, and lie inside `rawMap`. Draw only inside them.
    virtual void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects);

private:
    friend class UIContext;

    UIContext*      context_;
    UIElement*      parent_ = nullptr;
    Vec<UIElement*> children_;
    unsigned        flags_;
    SharedBox       position_;
    MouseCursor     cursorWhenDragged_   = MouseCursor::pointer;
    MouseCursor     cursorWhenMouseOver_ = MouseCursor::pointer;
    bool            mouseOver_           = false; // editor thread only
};
