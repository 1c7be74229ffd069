// GUIGraphics: the root of an editor's element tree and the editor as the
// client sees it (IGraphics). It owns the UIContext that every element of the
// editor shares, the raw layer (the RGBA picture of the whole window) and the
// window while one is open.
//
// Redraw: the dirty areas are taken from the dirty list, widened by the update
// margin, clipped to the window and split into disjoint boxes; then the root's
// own onDrawRaw paints them, and every other element that meets them draws in
// the pre-order of the tree (each child right after its parent, children in
// creation order). Elements whose boxes do not intersect are drawn at the same
// time on a pool of worker threads; two that overlap never are, and the later
// one in the order always draws after the earlier, so the picture is the one a
// sequential redraw gives.
//
//     class Editor : public GUIGraphics
//     {
//     public:
//         Editor() : GUIGraphics(makeSizeConstraintsFixed(400, 300), flagRaw)
//         {
//             addChild(mallocNew<Knob>(context()));
//         }
//     };
//     void* window = editor->openUI(hostWindow);   // X11 child window
//     editor->openUIIn(createWindow);              // or a window of another kind
//
// The editor knows its window only as an IWindow: the kinds of window are made
// behind the window interface (createX11Window), or by their own opener
// (openUIHeadless of framework/graphics/headless.h, which renders into a picture).
//
// Threads: the tree is built, opened and closed on one thread (the host's);
// while a window is open its events, its timer and the redraw run on the
// window's thread (the caller's for a headless window), the drawing also on
// the workers; marking dirty and reading boxes are safe from any thread.
#pragma once

#include "framework/core/memory.h"
#include "framework/core/vec.h"
#include "framework/graphics/context.h"
#include "framework/graphics/element.h"
#include "framework/graphics/igraphics.h"
#include "framework/graphics/image.h"
#include "framework/window/window.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

class ThreadPool;

/// The sizes an editor window may take; this framework knows fixed sizes only.
struct SizeConstraints
{
    int width  = 0;
    int height = 0;
};

/// An editor of exactly `width` × `height` pixels.
constexpr SizeConstraints makeSizeConstraintsFixed(int width, int height) { return {width, height}; }

/// Makes the window an editor opens in, for the editor's events and drawing
/// (`listener`) and its size; null when none could be made. The window is made
/// by mallocNew: the editor owns it from then on and destroys it when it closes.
using WindowFactory = std::function<IWindow*(IWindowListener* listener, int width, int height)>;

/// Holds the context so that it exists before the UIElement part of the root,
/// which needs it, and outlives it.
struct GUIGraphicsContextHolder
{
    UIContext ownedContext;
};

class GUIGraphics : private GUIGraphicsContextHolder,
                    public UIElement,
                    public IGraphics,
                    private IWindowListener
{
public:
    GUIGraphics(SizeConstraints sizeConstraints, unsigned flags);

    /// Closes the window if one is open, then destroys the tree. An editor whose
    /// drawing uses members of its own (a font, pictures) calls closeUI() first in
    /// its own destructor: the window's thread may be drawing until it returns.
    ~GUIGraphics() override;

    // ---- what the client sees -----------------------------------------------

    /// Opens the editor as an X11 child window of `parentWindow`: reflows the tree
    /// with (0, 0) to (width, height), marks everything dirty and creates the
    /// window. Returns the window's handle, or null when it could not be made.
    /// A window already open is closed first.
    void* openUI(void* parentWindow) override;

    /// Closes the window (X11 or headless) if one is open; the editor lives on.
    void closeUI() override;

    void getGUISize(int* widthLogicalPixels, int* heightLogicalPixels) override;

    /// Opens the editor as openUI does, in the window `createWindow` makes. The
    /// window belongs to the editor and lives until closeUI. Returns it, or null.
    IWindow* openUIIn(const WindowFactory& createWindow);

    bool isUIOpen() const noexcept { return window_ != nullptr; }

    // ---- settings ------------------------------------------------------------

    /// Pixels added around every dirty area before it is redrawn.
    void setUpdateMargin(int margin) noexcept { updateMargin_ = margin; }

    /// How the X11 windows opened from now on put their pixels on the screen
    /// (shared memory where the server offers it, by default).
    void setX11WindowOptions(X11WindowOptions options) noexcept { x11WindowOptions_ = options; }

    /// How many worker threads draw besides the redrawing thread; 0 draws
    /// everything on the redrawing thread. By default one fewer than the
    /// processors, at most 7.
    void setDrawWorkerCount(int count);

    // ---- redraw (the window's thread) ---------------------------------------

    /// Redraws the dirty areas into the raw layer; returns the disjoint areas that
    /// were redrawn, in window pixels, valid until the next call.
    std::span<const Box> redrawDirtyAreas();

    /// The raw layer: the picture of the whole window, alpha as drawn.
    ImageRef rawLayer() const noexcept { return rawLayer_.toRef(); }

private:
    void  ensureRawLayer();

    // The steps of redrawDirtyAreas, in order.
    void  takeDisjointAreas();
    void  buildDrawList();
    int   assignWaves();
    void  groupByWave(int waveCount);
    void  drawWaves(int waveCount);

    void  collectDrawList(UIElement* e);
    void  drawElement(int index);

    // IWindowListener
    void onWindowMouseMove(int x, int y, int dx, int dy, unsigned mouseFlags) override;
    void onWindowMouseClick(int x, int y, int button, bool isDoubleClick, unsigned mouseFlags) override;
    void onWindowMouseRelease(int x, int y, int button, unsigned mouseFlags) override;
    void onWindowMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, unsigned mouseFlags) override;
    void onWindowMouseExit() override;
    void onWindowKey(Key key, bool down) override;
    MouseCursor windowCursor() override;
    void onWindowAnimate(double dt, double time) override;
    int  onWindowRedraw() override;
    void windowUpdatedArea(int i, int* minX, int* minY, int* maxX, int* maxY) override;
    const std::uint8_t* windowPixels(int* width, int* height, long* pitch) override;

    /// One element to draw in a redraw: where its rectangles lie in localRects_,
    /// and the wave in which it draws.
    struct DrawItem
    {
        UIElement* element;
        Box        drawnBox;   // the box clipped to the window
        int        firstRect;  // into localRects_
        int        rectCount;
        long       pixels;     // in the rectangles
        int        wave;
        int        previousInWave; // the item before it in its wave, -1 for none
    };

    SizeConstraints sizeConstraints_;
    std::atomic<int> updateMargin_{20};
    OwnedImage      rawLayer_;
    Owned<IWindow>  window_;
    X11WindowOptions x11WindowOptions_;
    std::atomic<int> drawWorkerCount_;
    Owned<ThreadPool> pool_;

    // redraw scratch, reused from one redraw to the next
    Vec<Box>      taken_;
    Vec<Box>      areas_;      // disjoint, window pixels
    Vec<Box>      pieces_, nextPieces_;
    Vec<Box>      localRects_;
    Vec<DrawItem> drawList_;
    Vec<int>      waveOrder_;  // indices into drawList_, grouped by wave
    Vec<int>      waveStarts_, waveFill_;
    Vec<int>      waveLast_;   // per wave: its latest item
    Vec<Box>      waveBounds_; // per wave: the box around its items
    Vec<long>     wavePixels_; // per wave: the pixels its items draw
};
