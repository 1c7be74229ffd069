/*
 * HeadlessWindow passes synthetic input straight to the listener and, on request, copies the
 * listener's freshly redrawn areas into its own picture. renderDirty must ask for the redraw
 * before it reads any area, because each area index refers to that redraw's list. mouseMove,
 * mouseClick and mouseRelease all record the last position, so a move's dx and dy count from
 * whichever of them came last. The wheel does not record a position. openUIHeadless hands the
 * editor a factory, and the editor then owns the window it returns.
 */
#include "framework/graphics/headless.h"

#include "framework/core/memory.h"
#include "framework/graphics/guigraphics.h"

#include <cstdint>

HeadlessWindow::HeadlessWindow(IWindowListener* listener, int width, int height)
    : listener_(listener), image_(width, height)
{
}

int HeadlessWindow::renderDirty()
{
    // The count comes first: windowUpdatedArea(i) and windowPixels describe the redraw this call
    // just triggered.
    const int areas = listener_->onWindowRedraw();
    int  w = 0, h = 0;
    long pitch = 0;
    const std::uint8_t* pixels = listener_->windowPixels(&w, &h, &pitch);
    for (int i = 0; i < areas; ++i) {
        int x0, y0, x1, y1;
        listener_->windowUpdatedArea(i, &x0, &y0, &x1, &y1);
        // Right and bottom edges are clamped to the picture, so an area reaching x 500 on a
        // 400-wide picture stops at 400.
        x1 = x1 < image_.width() ? x1 : image_.width();
        y1 = y1 < image_.height() ? y1 : image_.height();
        for (int y = y0; y < y1; ++y) {
            const RGBA* src = reinterpret_cast<const RGBA*>(pixels + pitch * y);
            for (int x = x0; x < x1; ++x) {
                RGBA p = src[x];
                p.a = 255; // a window shows the raw layer opaque
                image_.pixel(x, y) = p;
            }
        }
    }
    return areas;
}

void HeadlessWindow::tick(double dt)
{
    time_ += dt;
    listener_->onWindowAnimate(dt, time_);
}

void HeadlessWindow::mouseMove(int x, int y, unsigned flags)
{
    // The first move is measured from (0, 0), since lastX_ and lastY_ start there.
    const int dx = x - lastX_, dy = y - lastY_;
    lastX_ = x;
    lastY_ = y;
    listener_->onWindowMouseMove(x, y, dx, dy, flags);
}

void HeadlessWindow::mouseClick(int x, int y, int button, bool isDoubleClick, unsigned flags)
{
    lastX_ = x;
    lastY_ = y;
    listener_->onWindowMouseClick(x, y, button, isDoubleClick, flags);
}

void HeadlessWindow::mouseRelease(int x, int y, int button, unsigned flags)
{
    lastX_ = x;
    lastY_ = y;
    listener_->onWindowMouseRelease(x, y, button, flags);
}

void HeadlessWindow::mouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, unsigned flags)
{
    listener_->onWindowMouseWheel(x, y, wheelDeltaX, wheelDeltaY, flags);
}

void HeadlessWindow::mouseExit() { listener_->onWindowMouseExit(); }

void HeadlessWindow::key(Key key, bool down) { listener_->onWindowKey(key, down); }

MouseCursor HeadlessWindow::cursor() { return listener_->windowCursor(); }

HeadlessWindow* openUIHeadless(GUIGraphics& editor)
{
    IWindow* window = editor.openUIIn([](IWindowListener* listener, int width, int height) -> IWindow* {
        return mallocNew<HeadlessWindow>(listener, width, height);
    });
    // The cast holds because the factory above only makes HeadlessWindow; a null result stays
    // null.
    return static_cast<HeadlessWindow*>(window);
}
