#include "framework/graphics/guigraphics.h"

#include "framework/core/memory.h"
#include "framework/graphics/threadpool.h"

#include <algorithm>
#include <thread>

namespace {

/// Below this many pixels a wave is drawn on the redrawing thread alone: waking
/// the workers would cost more than it saves.
constexpr long minPixelsForWorkers = 16384;

int defaultDrawWorkerCount()
{
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors - 1, 0, 7);
}

MouseState toMouseState(unsigned f)
{
    MouseState s;
    s.leftButtonDown   = (f & windowLeftButton) != 0;
    s.rightButtonDown  = (f & windowRightButton) != 0;
    s.middleButtonDown = (f & windowMiddleButton) != 0;
    s.ctrlPressed      = (f & windowCtrl) != 0;
    s.shiftPressed     = (f & windowShift) != 0;
    s.altPressed       = (f & windowAlt) != 0;
    return s;
}

/// Appends to `out` the parts of `p` outside `hole` (at most four boxes).
void subtract(const Box& p, const Box& hole, Vec<Box>& out)
{
    const Box h = p.intersection(hole);
    if (h.empty()) {
        out.pushBack(p);
        return;
    }
    if (p.minY < h.minY) out.pushBack(Box(p.minX, p.minY, p.maxX, h.minY)); // above
    if (h.maxY < p.maxY) out.pushBack(Box(p.minX, h.maxY, p.maxX, p.maxY)); // below
    if (p.minX < h.minX) out.pushBack(Box(p.minX, h.minY, h.minX, h.maxY)); // left
    if (h.maxX < p.maxX) out.pushBack(Box(h.maxX, h.minY, p.maxX, h.maxY)); // right
}

} // namespace

GUIGraphics::GUIGraphics(SizeConstraints sizeConstraints, unsigned flags)
    : UIElement(&ownedContext, flags), sizeConstraints_(sizeConstraints), drawWorkerCount_(defaultDrawWorkerCount())
{
    ownedContext.setRoot(this);
}

GUIGraphics::~GUIGraphics()
{
    closeUI();
    pool_.reset();
}

void* GUIGraphics::openUI(void* parentWindow)
{
    IWindow* window = openUIIn([this, parentWindow](IWindowListener* listener, int width, int height) {
        return createX11Window(parentWindow, listener, width, height, x11WindowOptions_);
    });
    return window ? window->nativeHandle() : nullptr;
}

IWindow* GUIGraphics::openUIIn(const WindowFactory& createWindow)
{
    closeUI();
    const int w = sizeConstraints_.width, h = sizeConstraints_.height;
    reflow(Box(0, 0, w, h));
    setDirtyWhole();
    ensureRawLayer();
    IWindowListener* listener = this;
    window_.reset(createWindow(listener, w, h));
    return window_.get();
}

void GUIGraphics::closeUI()
{
    if (!window_)
        return;
    window_.reset(); // the window's thread, if any, has stopped once this returns
    ownedContext.stopDragging();
    ownedContext.mouseExitWindow();
}

void GUIGraphics::getGUISize(int* widthLogicalPixels, int* heightLogicalPixels)
{
    if (widthLogicalPixels)
        *widthLogicalPixels = sizeConstraints_.width;
    if (heightLogicalPixels)
        *heightLogicalPixels = sizeConstraints_.height;
}

void GUIGraphics::setDrawWorkerCount(int count) { drawWorkerCount_ = std::max(count, 0); }

void GUIGraphics::ensureRawLayer()
{
    if (rawLayer_.width() != sizeConstraints_.width || rawLayer_.height() != sizeConstraints_.height)
        rawLayer_.size(sizeConstraints_.width, sizeConstraints_.height);
}

// ---- redraw -------------------------------------------------------------------

std::span<const Box> GUIGraphics::redrawDirtyAreas()
{
    ensureRawLayer();
    takeDisjointAreas();
    if (areas_.empty())
        return {};
    buildDrawList();
    const int waveCount = assignWaves();
    groupByWave(waveCount);
    drawWaves(waveCount);
    return {areas_.begin(), static_cast<std::size_t>(areas_.length())};
}

// Dirty areas, widened by the margin, clipped to the window, made disjoint: each
// new area keeps only its parts outside the areas before it.
void GUIGraphics::takeDisjointAreas()
{
    const Box window(0, 0, rawLayer_.width(), rawLayer_.height());
    taken_.clearContents();
    ownedContext.dirtyListRaw().takeAll(taken_);
    areas_.clearContents();
    const int m = updateMargin_.load();
    for (const Box& r : taken_) {
        pieces_.clearContents();
        pieces_.pushBack(Box(r.minX - m, r.minY - m, r.maxX + m, r.maxY + m).intersection(window));
        const int before = areas_.length();
        for (int a = 0; a < before && !pieces_.empty(); ++a) {
            nextPieces_.clearContents();
            for (const Box& p : pieces_)
                subtract(p, areas_[a], nextPieces_);
            std::swap(pieces_, nextPieces_);
        }
        for (const Box& p : pieces_)
            if (!p.empty())
                areas_.pushBack(p);
    }
}

// What each element draws, in pre-order.
void GUIGraphics::buildDrawList()
{
    drawList_.clearContents();
    localRects_.clearContents();
    collectDrawList(this);
}

// Waves: an element draws one wave after the latest earlier element whose box
// meets its own, so overlapping elements keep their order and never draw at
// the same time, and elements of one wave never overlap. The waves are searched
// from the latest down, each skipped at once when its bounds miss the box.
// Returns how many waves there are.
int GUIGraphics::assignWaves()
{
    int waveCount = 0;
    for (int i = 0; i < drawList_.length(); ++i) {
        DrawItem& item = drawList_[i];
        int wave = 0;
        for (int w = waveCount - 1; w >= 0 && wave == 0; --w) {
            if (!waveBounds_[w].intersects(item.drawnBox))
                continue;
            for (int j = waveLast_[w]; j >= 0; j = drawList_[j].previousInWave)
                if (drawList_[j].drawnBox.intersects(item.drawnBox)) {
                    wave = w + 1;
                    break;
                }
        }
        if (wave == waveCount) {
            waveLast_.resize(waveCount + 1);
            waveBounds_.resize(waveCount + 1);
            wavePixels_.resize(waveCount + 1);
            waveLast_[wave]   = -1;
            waveBounds_[wave] = Box();
            wavePixels_[wave] = 0;
            ++waveCount;
        }
        item.wave           = wave;
        item.previousInWave = waveLast_[wave];
        waveLast_[wave]     = i;
        waveBounds_[wave]   = waveBounds_[wave].expand(item.drawnBox);
        wavePixels_[wave] += item.pixels;
    }
    return waveCount;
}

// Group by wave: waveOrder_ from waveStarts_[w] on holds the items of wave w
// (counting sort keeps the pre-order inside each wave).
void GUIGraphics::groupByWave(int waveCount)
{
    waveOrder_.resize(drawList_.length());
    waveStarts_.resize(waveCount + 1);
    waveFill_.resize(waveCount + 1);
    for (int w = 0; w <= waveCount; ++w)
        waveStarts_[w] = 0;
    for (const DrawItem& item : drawList_)
        ++waveStarts_[item.wave + 1];
    for (int w = 0; w < waveCount; ++w)
        waveStarts_[w + 1] += waveStarts_[w];
    for (int w = 0; w <= waveCount; ++w)
        waveFill_[w] = waveStarts_[w];
    for (int i = 0; i < drawList_.length(); ++i)
        waveOrder_[waveFill_[drawList_[i].wave]++] = i;
}

// Drawing: the waves one after the other; the items of a wave at the same time
// on the workers when it has pixels enough to be worth waking them, else on the
// redrawing thread in order.
void GUIGraphics::drawWaves(int waveCount)
{
    const int workers = drawWorkerCount_.load();
    if (workers > 0 && (!pool_ || pool_->workerCount() != workers)) {
        pool_.reset(); // its workers end before the new ones start
        pool_ = mallocOwned<ThreadPool>(workers);
    }
    for (int w = 0; w < waveCount; ++w) {
        const int first = waveStarts_[w], count = waveStarts_[w + 1] - first;
        if (workers > 0 && wavePixels_[w] >= minPixelsForWorkers)
            pool_->parallelFor(count, [this, first](int k) { drawElement(waveOrder_[first + k]); });
        else
            for (int k = 0; k < count; ++k)
                drawElement(waveOrder_[first + k]);
    }
}

void GUIGraphics::collectDrawList(UIElement* e)
{
    const Box b = e->position();
    if ((e->flags() & flagRaw) && b.minX >= 0 && b.minY >= 0) {
        const Box drawn = b.intersection(Box(0, 0, rawLayer_.width(), rawLayer_.height()));
        if (!drawn.empty()) {
            const int first = localRects_.length();
            for (const Box& a : areas_) {
                const Box r = a.intersection(drawn);
                if (!r.empty())
                    localRects_.pushBack(r.translate(-b.minX, -b.minY));
            }
            if (localRects_.length() > first) {
                long pixels = 0;
                for (int k = first; k < localRects_.length(); ++k)
                    pixels += static_cast<long>(localRects_[k].width()) * localRects_[k].height();
                drawList_.pushBack(DrawItem{e, drawn, first, localRects_.length() - first, pixels, 0, -1});
            }
        }
    }
    for (int i = 0; i < e->childCount(); ++i)
        collectDrawList(e->child(i));
}

void GUIGraphics::drawElement(int index)
{
    const DrawItem& item = drawList_[index];
    const ImageRef  crop = rawLayer_.toRef().cropImageRef(item.drawnBox);
    item.element->onDrawRaw(crop, {localRects_.begin() + item.firstRect, static_cast<std::size_t>(item.rectCount)});
}

// ---- the window's calls -----------------------------------------------------

void GUIGraphics::onWindowMouseMove(int x, int y, int dx, int dy, unsigned mouseFlags)
{
    ownedContext.mouseMove(x, y, dx, dy, toMouseState(mouseFlags));
}

void GUIGraphics::onWindowMouseClick(int x, int y, int button, bool isDoubleClick, unsigned mouseFlags)
{
    ownedContext.mouseClick(x, y, button, isDoubleClick, toMouseState(mouseFlags));
}

void GUIGraphics::onWindowMouseRelease(int x, int y, int button, unsigned mouseFlags)
{
    ownedContext.mouseRelease(x, y, button, toMouseState(mouseFlags));
}

void GUIGraphics::onWindowMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, unsigned mouseFlags)
{
    ownedContext.mouseWheel(x, y, wheelDeltaX, wheelDeltaY, toMouseState(mouseFlags));
}

void GUIGraphics::onWindowMouseExit() { ownedContext.mouseExitWindow(); }

void GUIGraphics::onWindowKey(Key key, bool down)
{
    if (down)
        ownedContext.keyDown(key);
    else
        ownedContext.keyUp(key);
}

MouseCursor GUIGraphics::windowCursor() { return ownedContext.currentCursor(); }

void GUIGraphics::onWindowAnimate(double dt, double time) { animate(dt, time); }

int GUIGraphics::onWindowRedraw() { return static_cast<int>(redrawDirtyAreas().size()); }

void GUIGraphics::windowUpdatedArea(int i, int* minX, int* minY, int* maxX, int* maxY)
{
    const Box& a = areas_[i];
    *minX = a.minX;
    *minY = a.minY;
    *maxX = a.maxX;
    *maxY = a.maxY;
}

const std::uint8_t* GUIGraphics::windowPixels(int* width, int* height, long* pitch)
{
    ensureRawLayer();
    const ImageRef r = rawLayer_.toRef();
    *width = r.w;
    *height = r.h;
    *pitch = r.pitch;
    return reinterpret_cast<const std::uint8_t*>(r.pixels);
}
