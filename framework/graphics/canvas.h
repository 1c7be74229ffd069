// Canvas: path filling on an RGBA image. A path is made of sub-paths of
// straight and quadratic segments; fill() closes every sub-path and paints the
// inside (non-zero winding, anti-aliased) with a solid colour or a linear
// gradient, blended by coverage and the colour's alpha.
//
//     Canvas canvas;
//     canvas.initialize(image.cropImageRef(dirty));
//     canvas.translate(-dirty.minX, -dirty.minY);   // draw in element coordinates
//     canvas.fillStyle(RGBA(250, 250, 250, 255));
//     canvas.beginPath();
//     canvas.moveTo(10, 10); canvas.lineTo(20, 10); canvas.lineTo(20, 12);
//     canvas.fill();
//
// Points are kept in fixed point with 8 fractional bits (times 256, truncated
// toward zero); the point and the translation are converted apart and added,
// so a canvas translated by whole pixels draws exactly the pixels of an
// untranslated one, moved. Drawing per dirty rectangle (initialize on the
// sub-image, translate by minus its corner) thus joins seamlessly.
//
// A canvas is used by one thread at a time. Its gradients are owned by it and
// reused after the next initialize; once its buffers have grown to the largest
// path drawn, drawing allocates nothing.
#pragma once

#include "framework/core/vec.h"
#include "framework/graphics/image.h"
#include "framework/graphics/rasterizer.h"
#include "framework/math/vector.h"

#include <cstdint>

/// A linear gradient along the axis from (x0, y0) to (x1, y1) in the canvas's user
/// coordinates. Before the first stop and after the last the end colours hold.
/// One stop paints that colour everywhere; no stop paints nothing; an axis of no
/// length paints the colour of the last stop.
class CanvasGradient
{
public:
    void addColorStop(float offset, RGBA color);

private:
    friend class Canvas;
    struct Stop
    {
        float offset;
        RGBA  color;
    };

    void  reset(float x0, float y0, float x1, float y1);
    RGBA  colorAt(float t) const; // t along the axis: 0 at the start, 1 at the end

    float     x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    Vec<Stop> stops_;
};

class Canvas
{
public:
    Canvas() = default;
    ~Canvas();
    Canvas(const Canvas&)            = delete;
    Canvas& operator=(const Canvas&) = delete;

    /// Binds the canvas to `target`: identity transform, opaque black fill, an
    /// empty path clipped to the whole image, every gradient free for reuse.
    void initialize(ImageRef target);

    /// Moves the user coordinate system by (dx, dy) pixels.
    void translate(float dx, float dy);

    void fillStyle(RGBA color);
    void fillStyle(CanvasGradient* gradient);

    /// A gradient owned by the canvas, valid until the next initialize.
    CanvasGradient* createLinearGradient(float x0, float y0, float x1, float y1);

    /// Empties the path; the clip box becomes the whole target image.
    void beginPath();

    /// Closes the open sub-path back to its first point, then starts a new one.
    void moveTo(float x, float y);
    void moveTo(Vector p) { moveTo(p.x, p.y); }

    void lineTo(float x, float y);
    void lineTo(Vector p) { lineTo(p.x, p.y); }

    /// A quadratic curve from the current point, flattened into straight edges.
    void quadraticCurveTo(float cx, float cy, float x, float y);
    void quadraticCurveTo(Vector control, Vector end) { quadraticCurveTo(control.x, control.y, end.x, end.y); }

    /// Paints the inside of the path (every sub-path closed; the path itself is
    /// kept). A path with a not-a-number coordinate paints nothing.
    void fill();

private:
    struct FixedPoint
    {
        std::int32_t x, y;
    };

    FixedPoint toFixed(float x, float y);
    void       edgeTo(float x, float y);
    void       closeSubPath();

    ImageRef   target_;
    float      translateX_ = 0, translateY_ = 0;
    RGBA       color_{0, 0, 0, 255};
    CanvasGradient* gradient_ = nullptr;

    Vec<CanvasGradient*> gradients_;      // owned; the first gradientsInUse_ are handed out
    int                  gradientsInUse_ = 0;

    Rasterizer rasterizer_;
    bool       hasCurrent_ = false, invalid_ = false;
    Vector     current_, subPathStart_;       // user coordinates
    FixedPoint currentFixed_{}, startFixed_{}; // device fixed point
};
