"""Small raster toolkit for the artwork generator: anti-aliased shapes from
signed distances, blurs for soft shadows, tracked text and layer compositing.

All pictures are float32 numpy arrays: colour planes (h, w, 3) in 0..255 and
coverage / alpha planes (h, w) in 0..1. Pixel (x, y) covers the square
[x, x+1) x [y, y+1); its centre is (x + 0.5, y + 0.5).
"""

from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT_DIR = Path(__file__).resolve().parent.parent / "font"


def pixel_centres(w, h, x0=0, y0=0):
    """Coordinates of the pixel centres of a w x h area whose top-left pixel is (x0, y0)."""
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    return xs + (x0 + 0.5), ys + (y0 + 0.5)


def cover(sdf, softness=1.0):
    """Coverage of a shape from its signed distance (negative inside), with an
    edge `softness` pixels wide."""
    return np.clip(0.5 - sdf / softness, 0.0, 1.0).astype(np.float32)


def sd_circle(xs, ys, cx, cy, r):
    return np.hypot(xs - cx, ys - cy) - r


def sd_round_rect(xs, ys, x0, y0, x1, y1, r):
    """Rectangle [x0, x1] x [y0, y1] with corner radius r."""
    cx, cy = (x0 + x1) * 0.5, (y0 + y1) * 0.5
    qx = np.abs(xs - cx) - ((x1 - x0) * 0.5 - r)
    qy = np.abs(ys - cy) - ((y1 - y0) * 0.5 - r)
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def sd_capsule(xs, ys, ax, ay, bx, by, r):
    """Segment from a to b with round ends, radius r."""
    px, py = xs - ax, ys - ay
    dx, dy = bx - ax, by - ay
    t = np.clip((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0)
    return np.hypot(px - dx * t, py - dy * t) - r


def clock_angle(xs, ys, cx, cy):
    """Angle of each pixel around (cx, cy) in degrees, 0 straight up, growing clockwise, in (-180, 180]."""
    return np.degrees(np.arctan2(xs - cx, -(ys - cy)))


def box_blur(a, radius, axis):
    if radius <= 0:
        return a
    n = 2 * radius + 1
    pad = [(0, 0)] * a.ndim
    pad[axis] = (radius + 1, radius)
    c = np.cumsum(np.pad(a, pad, mode="edge"), axis=axis, dtype=np.float64)
    hi = np.take(c, np.arange(n, c.shape[axis]), axis=axis)
    lo = np.take(c, np.arange(0, c.shape[axis] - n), axis=axis)
    return ((hi - lo) / n).astype(np.float32)


def blur(a, sigma):
    """Gaussian-like blur: three box passes per axis (edges clamp)."""
    if sigma <= 0:
        return a
    # Box widths whose three-pass variance matches sigma^2.
    radius = max(1, int(round((np.sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)))
    out = a
    for axis in (0, 1):
        for _ in range(3):
            out = box_blur(out, radius, axis)
    return out


def shift(a, dx, dy):
    """Moves a plane by whole pixels, filling with zeros."""
    out = np.zeros_like(a)
    h, w = a.shape[:2]
    sx0, sx1 = max(0, -dx), min(w, w - dx)
    sy0, sy1 = max(0, -dy), min(h, h - dy)
    out[sy0 + dy:sy1 + dy, sx0 + dx:sx1 + dx] = a[sy0:sy1, sx0:sx1]
    return out


def over(rgb, colour, alpha):
    """Paints `colour` (a triple or an (h, w, 3) plane) through `alpha` onto rgb, in place."""
    a = alpha[..., None]
    rgb *= 1.0 - a
    rgb += np.asarray(colour, dtype=np.float32) * a


def over_rgba(rgb, alpha, colour, a_src):
    """Straight-alpha 'over' into a picture with its own alpha plane, in place."""
    a_out = a_src + alpha * (1.0 - a_src)
    safe = np.where(a_out > 0, a_out, 1.0)
    col = np.asarray(colour, dtype=np.float32)
    if col.ndim == 1:
        col = np.broadcast_to(col, rgb.shape)
    rgb[...] = (col * a_src[..., None] + rgb * (alpha * (1.0 - a_src))[..., None]) / safe[..., None]
    alpha[...] = a_out


def mix(c0, c1, t):
    """Per-pixel blend of two colours by t (a plane)."""
    c0 = np.asarray(c0, dtype=np.float32)
    c1 = np.asarray(c1, dtype=np.float32)
    return c0 + (c1 - c0) * np.asarray(t, dtype=np.float32)[..., None]


def font(weight, size):
    return ImageFont.truetype(str(FONT_DIR / f"Manrope-{weight}.ttf"), size)


def text_width(f, text, tracking=0.0):
    return f.getlength(text) + tracking * (len(text) - 1)


def text_mask(w, h, text, f, x, baseline, tracking=0.0, align="left"):
    """Coverage of `text` in a w x h plane. x is the left edge, the centre or the
    right edge of the advance box (align left / centre / right); baseline is the y
    of the baseline. Tracking adds that many pixels after each letter; kerning is
    kept (positions come from the lengths of the prefixes)."""
    total = text_width(f, text, tracking)
    if align == "centre":
        x -= total / 2.0
    elif align == "right":
        x -= total
    img = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(img)
    for i, ch in enumerate(text):
        if ch == " ":
            continue
        px = x + f.getlength(text[:i]) + tracking * i
        d.text((px, baseline), ch, font=f, fill=255, anchor="ls")
    return np.asarray(img, dtype=np.float32) / 255.0


def noise(h, w, seed, scale_x=1, scale_y=1):
    """Smooth value noise in -1..1: random values on a coarse grid, enlarged with bicubic filtering."""
    rng = np.random.default_rng(seed)
    gh, gw = max(2, h // scale_y + 3), max(2, w // scale_x + 3)
    coarse = rng.uniform(-1.0, 1.0, (gh, gw)).astype(np.float32)
    img = Image.fromarray(coarse, mode="F").resize((gw * scale_x, gh * scale_y), Image.BICUBIC)
    a = np.asarray(img, dtype=np.float32)
    return a[scale_y:scale_y + h, scale_x:scale_x + w]


def to_u8(a):
    return np.clip(np.rint(a), 0, 255).astype(np.uint8)
