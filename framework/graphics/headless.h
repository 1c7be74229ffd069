// HeadlessWindow: a window without a window system. It renders the editor's
// dirty areas into a picture when asked, exactly as a real window would show
// them (every alpha byte 255), and passes synthetic input to the editor. Used
// by tests and by tools that write the editor's picture. It is made of the
// editor's own picture types, so it lives with the graphics code, above the
// window interface it implements.
//
//     HeadlessWindow* w = openUIHeadless(*editor);
//     w->mouseClick(100, 40, 0);
//     w->mouseRelease(100, 40, 0);
//     w->renderDirty();
//     RGBA p = w->image().pixel(100, 40);
#pragma once

#include "framework/graphics/image.h"
#include "framework/window/window.h"

class GUIGraphics;

class HeadlessWindow : public IWindow
{
public:
    HeadlessWindow(IWindowListener* listener, int width, int height);

    /// Not a native window: returns this object.
    void* nativeHandle() override { return this; }

    /// Redraws the dirty areas and copies them into the picture; returns how many
    /// disjoint areas were redrawn.
    int renderDirty();

    /// What the window shows.
    const OwnedImage& image() const noexcept { return image_; }

    /// One timer tick of `dt` seconds: animates, without redrawing.
    void tick(double dt);

    // ---- synthetic input (window pixels; flags: WindowMouseFlags bits) -----
    /// A movement to (x, y); dx and dy are measured from the previous position.
    void mouseMove(int x, int y, unsigned flags = 0);
    void mouseClick(int x, int y, int button, bool isDoubleClick = false, unsigned flags = 0);
    void mouseRelease(int x, int y, int button, unsigned flags = 0);
    void mouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, unsigned flags = 0);
    void mouseExit();
    void key(Key key, bool down);

    /// The cursor the editor asks for now.
    MouseCursor cursor();

private:
    IWindowListener* listener_;
    OwnedImage       image_;
    int              lastX_ = 0, lastY_ = 0;
    double           time_  = 0;
};

/// Opens `editor` as its openUI does, in a new headless window, which belongs to
/// the editor until it closes.
HeadlessWindow* openUIHeadless(GUIGraphics& editor);
