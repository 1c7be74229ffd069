/*
 * SharedBox is a sequence lock: the writer makes the counter odd, stores the four coordinates and
 * the packed size, then makes it even again, and readers retry until their reads fall between two
 * equal even counts. UIElement owns its children and frees them in its destructor. Its default
 * callbacks do nothing, its default reflow gives every child the same space, animate recurses
 * through the tree, and dirty marking goes to the context's raw dirty list.
 */
#include "framework/graphics/element.h"

#include "framework/core/memory.h"
#include "framework/graphics/context.h"

// ---- SharedBox: a sequence lock over four atomic integers ------------------

Box SharedBox::load() const noexcept
{
    for (;;) {
        const unsigned before = sequence_.load();
        // Busy-waits until the writer finishes.
        if (before & 1u)
            continue; // a store is under way
        const Box b(minX_.load(), minY_.load(), maxX_.load(), maxY_.load());
        // An unchanged count means no store began or ended during the four loads.
        if (sequence_.load() == before)
            return b;
    }
}

void SharedBox::store(const Box& b) noexcept
{
    const unsigned s = sequence_.load();
    sequence_.store(s + 1);
    minX_.store(b.minX);
    minY_.store(b.minY);
    maxX_.store(b.maxX);
    maxY_.store(b.maxY);
    // Width 40 and height 20 pack as 20·2^32 + 40 in one atomic, so loadSize reads a matching pair
    // without the sequence.
    size_.store(static_cast<std::uint32_t>(b.width()) |
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(b.height())) << 32);
    sequence_.store(s + 2);
}

BoxSize SharedBox::loadSize() const noexcept
{
    const std::uint64_t packed = size_.load();
    return BoxSize{static_cast<int>(static_cast<std::uint32_t>(packed)),
                   static_cast<int>(static_cast<std::uint32_t>(packed >> 32))};
}

// ---- UIElement --------------------------------------------------------------

UIElement::UIElement(UIContext* context, unsigned flags) : context_(context), flags_(flags) {}

UIElement::~UIElement()
{
    // Each child's destructor frees its own children before forgetting itself.
    for (int i = children_.length() - 1; i >= 0; --i)
        destroyFree(children_[i]);
    if (context_)
        context_->forget(this);
}

void UIElement::addChild(UIElement* child)
{
    child->parent_ = this;
    children_.pushBack(child);
}

void UIElement::reflow(Box availableSpace)
{
    setPosition(availableSpace);
    // Every child is reflowed with the parent's space in window pixels, so by default each child
    // fills the parent's box.
    for (UIElement* c : children_)
        c->reflow(availableSpace);
}

bool UIElement::onMouseClick(int, int, int, bool, MouseState) { return false; }
bool UIElement::onMouseWheel(int, int, int, int, MouseState) { return false; }
void UIElement::onMouseMove(int, int, int, int, MouseState) {}
void UIElement::onBeginDrag() {}
void UIElement::onMouseDrag(int, int, int, int, MouseState) {}
void UIElement::onStopDrag() {}
void UIElement::onMouseEnter() {}
void UIElement::onMouseExit() {}
void UIElement::onFocusEnter() {}
void UIElement::onFocusExit() {}
bool UIElement::onKeyDown(Key) { return false; }
bool UIElement::onKeyUp(Key) { return false; }

bool UIElement::contains(int x, int y)
{
    const Box p = position();
    // For a 40-wide box, local x 0 through 39 are inside and 40 is not.
    return x >= 0 && y >= 0 && x < p.width() && y < p.height();
}

bool UIElement::isDragged() const noexcept { return context_ && context_->dragged() == this; }

void UIElement::onAnimate(double, double) {}

void UIElement::animate(double dt, double time)
{
    if (flags_ & flagAnimated)
        onAnimate(dt, time);
    // Children are animated even when this element is not flagged.
    for (UIElement* c : children_)
        c->animate(dt, time);
}

// Requires a context; the box is read only when the list is taken.
void UIElement::setDirtyWhole() { context_->dirtyListRaw().addElementWhole(this); }

void UIElement::setDirty(Box localRect) { context_->dirtyListRaw().addElementArea(this, localRect); }

void UIElement::onDrawRaw(ImageRef, std::span<const Box>) {}
