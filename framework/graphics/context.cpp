/*
 * Routes pointer and key input through the element tree from root_. Clicks and wheel events try
 * children before their parent, in index order, and the first element that contains the point and
 * accepts wins. An accepted click also starts a drag and takes focus. On each move, exits are sent
 * over the whole tree before enters. forget() clears the stored root_, dragged_ and focused_
 * pointers when they name the element passed in.
 */
#include "framework/graphics/context.h"

bool UIContext::mouseClick(int x, int y, int button, bool isDoubleClick, MouseState mstate)
{
    return root_ && dispatchClick(root_, x, y, button, isDoubleClick, mstate);
}

bool UIContext::dispatchClick(UIElement* e, int x, int y, int button, bool isDoubleClick, MouseState mstate)
{
    // Children are tried whether or not the parent contains the point, so a child outside its
    // parent's box can still be hit.
    for (int i = 0; i < e->childCount(); ++i)
        if (dispatchClick(e->child(i), x, y, button, isDoubleClick, mstate))
            return true;

    const Box p = e->position();
    // Elements get coordinates relative to their own box's top-left corner: a click at (30, 40) on
    // an element at (10, 10) arrives as (20, 30).
    const int lx = x - p.minX, ly = y - p.minY;
    if (!e->contains(lx, ly) || !e->onMouseClick(lx, ly, button, isDoubleClick, mstate))
        return false;

    // An earlier drag is ended first, so onStopDrag comes before the new onBeginDrag.
    stopDragging();
    dragged_ = e;
    setFocused(e);
    e->onBeginDrag();
    return true;
}

void UIContext::mouseRelease(int, int, int, MouseState)
{
    stopDragging();
}

void UIContext::stopDragging()
{
    if (UIElement* d = dragged_) {
        // Cleared before the callback, so a stopDragging reached from inside onStopDrag finds no
        // drag and does nothing.
        dragged_ = nullptr;
        d->onStopDrag();
    }
}

void UIContext::mouseMove(int x, int y, int dx, int dy, MouseState mstate)
{
    if (!root_)
        return;
    if (dragged_) {
        const Box p = dragged_->position();
        // The dragged element gets every move, even when the pointer is outside its box.
        dragged_->onMouseDrag(x - p.minX, y - p.minY, dx, dy, mstate);
    }
    // Exits over the whole tree come first, so a left element gets onMouseExit before a newly
    // entered one gets onMouseEnter.
    updateExits(root_, x, y, true);
    // During a drag, enters still happen but onMouseMove is withheld.
    updateEnters(root_, x, y, dx, dy, mstate, dragged_ == nullptr);
}

void UIContext::mouseExitWindow()
{
    // With pointerInWindow false, every hovered element exits whatever the coordinates.
    if (root_)
        updateExits(root_, 0, 0, false);
}

void UIContext::updateExits(UIElement* e, int x, int y, bool pointerInWindow)
{
    if (e->mouseOver_) {
        const Box p = e->position();
        if (!pointerInWindow || !e->contains(x - p.minX, y - p.minY)) {
            e->mouseOver_ = false;
            e->onMouseExit();
        }
    }
    for (int i = 0; i < e->childCount(); ++i)
        updateExits(e->child(i), x, y, pointerInWindow);
}

void UIContext::updateEnters(UIElement* e, int x, int y, int dx, int dy, MouseState mstate, bool sendMoves)
{
    const Box p = e->position();
    const int lx = x - p.minX, ly = y - p.minY;
    if (e->contains(lx, ly)) {
        if (!e->mouseOver_) {
            e->mouseOver_ = true;
            e->onMouseEnter();
        }
        if (sendMoves)
            e->onMouseMove(lx, ly, dx, dy, mstate);
    }
    for (int i = 0; i < e->childCount(); ++i)
        updateEnters(e->child(i), x, y, dx, dy, mstate, sendMoves);
}

bool UIContext::mouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState mstate)
{
    return root_ && dispatchWheel(root_, x, y, wheelDeltaX, wheelDeltaY, mstate);
}

bool UIContext::dispatchWheel(UIElement* e, int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState mstate)
{
    for (int i = 0; i < e->childCount(); ++i)
        if (dispatchWheel(e->child(i), x, y, wheelDeltaX, wheelDeltaY, mstate))
            return true;
    const Box p = e->position();
    const int lx = x - p.minX, ly = y - p.minY;
    return e->contains(lx, ly) && e->onMouseWheel(lx, ly, wheelDeltaX, wheelDeltaY, mstate);
}

bool UIContext::keyDown(Key key) { return focused_ && focused_->onKeyDown(key); }

bool UIContext::keyUp(Key key) { return focused_ && focused_->onKeyUp(key); }

void UIContext::setFocused(UIElement* e)
{
    if (focused_ == e)
        return;
    if (UIElement* old = focused_) {
        // Cleared before onFocusExit, so the old element is no longer focused during its own
        // callback.
        focused_ = nullptr;
        old->onFocusExit();
    }
    focused_ = e;
    e->onFocusEnter();
}

MouseCursor UIContext::currentCursor() const
{
    // A drag decides the cursor even after the pointer has left the dragged element.
    if (dragged_)
        return dragged_->cursorWhenDragged();
    if (!root_)
        return MouseCursor::pointer;
    const UIElement* e = cursorElement(root_);
    return e ? e->cursorWhenMouseOver() : MouseCursor::pointer;
}

const UIElement* UIContext::cursorElement(const UIElement* e) const
{
    for (int i = 0; i < e->childCount(); ++i)
        if (const UIElement* found = cursorElement(e->child(i)))
            return found;
    // Only a hovered element with a cursor other than pointer is picked, and a child's cursor
    // takes precedence over its parent's.
    return e->mouseOver_ && e->cursorWhenMouseOver() != MouseCursor::pointer ? e : nullptr;
}

void UIContext::forget(UIElement* element) noexcept
{
    // Every pointer the context keeps to element is cleared, the dirty list included, so none is
    // used after the element is gone.
    dirtyListRaw_.forget(element);
    if (dragged_ == element)
        dragged_ = nullptr;
    if (focused_ == element)
        focused_ = nullptr;
    if (root_ == element)
        root_ = nullptr;
}
