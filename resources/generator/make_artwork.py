#!/usr/bin/python3
"""Draws the editor's artwork and writes it next to this folder (resources/).

    /usr/bin/python3 resources/generator/make_artwork.py

Needs Debian's python3-pil and python3-numpy; the fonts come from resources/font.
The output is the same byte for byte on every run (fixed random seeds).

The geometry below is the editor's layout at its fixed size of 1241 x 671: each
caption, knob well, value box, slot and frame is drawn where the widgets are
placed. Light falls from the top left everywhere.
"""

import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of caches

import numpy as np
from PIL import Image

import draw as d

OUT = Path(__file__).resolve().parent.parent

W, H = 1241, 671

# ---- layout of the widgets (window pixels; boxes are min inclusive, max exclusive)
RING_LEFTS = (50, 214, 378, 541)
RING_TOPS = (179, 454)
KNOB_LEFTS = (76, 240, 404, 567)
KNOB_TOPS = (186, 461)
KNOB_SIZE = 84
READOUT_LEFTS = (73, 236, 401, 565)
READOUT_TOPS = (289, 565)
READOUT_SIZE = (94, 35)
WETDRY_BOX = (713, 565, 768, 600)
SLIDER_BOX = (723, 161, 763, 576)
FB_BOX = (542, 443, 556, 454)
FF_BOX = (664, 443, 676, 454)
SWITCH_LEFTS = (834, 1022)
SWITCH_TOP = 159
SWITCH_SIZE = (132, 51)
DISPLAY_BOX = (829, 233, 1167, 578)
DISPLAY_PAD = 17
SCALE = ((0.0, "-48"), (0.2, "-24"), (0.4, "-12"), (0.6, "-6"), (0.8, "-3"), (1.0, "0"))

TOP_CAPTIONS = ("THRESHOLD", "ATTACK", "RELEASE", "RATIO")
BOTTOM_CAPTIONS = ("KNEE", "GAIN", "DRIVE", "DETECTOR HIPASS")

# Knob caps: fully opaque exactly over these columns and rows.
CAP_COLUMNS = ((79, 159), (242, 322), (407, 487), (570, 651))
CAP_ROWS = ((187, 268), (462, 542))
CAP_COLOUR = (42, 43, 48)

# Slider: the value bar fills x 734..742; the handle picture's column 15 lies on its middle.
SLIDER_BAR_CENTRE_X = SLIDER_BOX[0] + 15.0
HANDLE_SIZE = (41, 84)

# ---- palette
PANEL_TOP = np.array((41, 43, 48), np.float32)
PANEL_BOTTOM = np.array((29, 30, 34), np.float32)
PLATE_TOP = np.array((47, 49, 55), np.float32)
PLATE_BOTTOM = np.array((36, 37, 42), np.float32)
WELL = (20, 21, 24)
TRACK = (46, 47, 54)
CAPTION = (176, 180, 190)
LEGEND = (128, 132, 142)
BLUE = (110, 125, 255)
LIGHT_GREY = (200, 200, 200)
RED_FB = (255, 101, 104)
RED_FF = (255, 101, 103)
POINTER_GREY = 165

CAPTION_FONT = d.font("SemiBold", 10)
CAPTION_TRACKING = 0.8
LEGEND_FONT = d.font("Medium", 10)
BOTTOM_CAPTION_BASELINE = 451.0


def ring_centre(col, row):
    """Centre of a value ring (the well's centre), continuous window coordinates."""
    return RING_LEFTS[col] + 68.5, RING_TOPS[row] + 49.5


def knob_centre(col, row):
    return KNOB_LEFTS[col] + KNOB_SIZE / 2.0, KNOB_TOPS[row] + KNOB_SIZE / 2.0


def display_x(p):
    x0, _, x1, _ = DISPLAY_BOX
    return x0 + DISPLAY_PAD + p * (x1 - x0 - 2 * DISPLAY_PAD)


def display_y(p):
    _, y0, _, y1 = DISPLAY_BOX
    return y0 + DISPLAY_PAD + (1.0 - p) * (y1 - y0 - 2 * DISPLAY_PAD)


# ---- shading helpers -------------------------------------------------------------------

def facing_light(sd):
    """For each pixel, how much the outward normal of the shape faces the light
    (top left): 1 facing it, -1 facing away."""
    gy, gx = np.gradient(sd)
    n = np.hypot(gx, gy) + 1e-6
    return (-(gx + gy) / np.sqrt(2.0)) / n


def drop_shadow(rgb, shape, dx, dy, sigma, strength):
    """Soft shadow of a coverage plane, cast down and to the right."""
    s = d.blur(d.shift(shape, dx, dy), sigma) * strength
    d.over(rgb, (0, 0, 0), s)


def raised(rgb, xs, ys, sd, top, bottom, y0, y1, shadow=(2, 3, 4.0, 0.55), rim=0.22):
    """A raised surface: soft shadow, vertical gradient fill, light rim on the
    top-left edge and a dark one on the bottom-right."""
    m = d.cover(sd)
    if shadow:
        drop_shadow(rgb, m, *shadow)
    t = np.clip((ys - y0) / max(1.0, y1 - y0), 0, 1)
    d.over(rgb, d.mix(top, bottom, t), m)
    edge = d.cover(np.abs(sd + 0.75) - 0.75)  # a 1.5 px band just inside the outline
    f = facing_light(sd)
    d.over(rgb, (255, 255, 255), edge * np.clip(f, 0, 1) * rim)
    d.over(rgb, (0, 0, 0), edge * np.clip(-f, 0, 1) * rim * 1.4)
    return m


def recessed(rgb, sd, fill, depth=0.7, lip=0.10):
    """A recess: dark fill, inner shadow along its top-left edge, a faint lit lip
    on the bottom-right outside edge."""
    m = d.cover(sd)
    d.over(rgb, fill, m)
    inner = d.blur(d.shift(1.0 - m, 1, 2), 2.0) * m * depth
    d.over(rgb, (0, 0, 0), inner)
    ring = d.cover(np.abs(sd - 0.9) - 0.6)
    f = facing_light(sd)
    d.over(rgb, (255, 255, 255), ring * np.clip(-f, 0, 1) * lip)
    d.over(rgb, (0, 0, 0), ring * np.clip(f, 0, 1) * lip * 1.6)
    return m


def caption(rgb, text, x, baseline, colour=CAPTION, f=CAPTION_FONT, tracking=CAPTION_TRACKING, align="centre"):
    h, w = rgb.shape[:2]
    m = d.text_mask(w, h, text, f, x, baseline, tracking, align)
    # A one-pixel dark engraving under the letters keeps them crisp on the plates.
    d.over(rgb, (0, 0, 0), d.shift(m, 0, 1) * 0.35)
    d.over(rgb, colour, m)


# ---- background ------------------------------------------------------------------------

def wood(h, w, seed):
    """A vertical strip of dark walnut: wavy grain, fine pores, rounded edges."""
    xs, ys = d.pixel_centres(w, h)
    warp = d.noise(h, w, seed, 8, 160) * 5.0 + d.noise(h, w, seed + 1, 4, 37) * 1.4
    grain = np.sin((xs + warp) * (2 * np.pi / 7.3) + d.noise(h, w, seed + 2, 16, 300) * 2.5)
    grain = (0.5 + 0.5 * grain) ** 2.2
    rng = np.random.default_rng(seed + 3)
    pores = d.blur(rng.normal(0, 1, (h, w)).astype(np.float32), 0.6)
    pores = np.asarray(Image.fromarray(pores, "F").resize((w, h)), np.float32)
    streak = d.noise(h, w, seed + 4, 1, 23)
    light = np.array((132, 84, 52), np.float32)
    dark = np.array((58, 33, 20), np.float32)
    t = np.clip(0.35 + 0.45 * grain + 0.12 * streak + 0.05 * pores, 0, 1)
    rgb = d.mix(light, dark, t)
    # Rounded profile: lit on its left half, falling off to the right.
    u = xs / w
    shade = 1.08 - 0.28 * u ** 1.5 - 0.25 * np.clip(0.12 - u, 0, 1) / 0.12
    rgb *= shade[..., None]
    # Varnish sheen along the upper part.
    rgb += (np.exp(-((ys - h * 0.18) / (h * 0.35)) ** 2) * 10.0)[..., None]
    # Hard edges: a light bevel on the left, a dark one on the right.
    rgb[:, 0] = rgb[:, 0] * 0.7 + 40
    rgb[:, 1] = rgb[:, 1] * 0.85 + 22
    rgb[:, -1] *= 0.45
    rgb[:, -2] *= 0.7
    return rgb


def draw_background():
    xs, ys = d.pixel_centres(W, H)
    rgb = d.mix(PANEL_TOP, PANEL_BOTTOM, np.clip(ys / H, 0, 1))
    # A broad soft light from the top left.
    glow = np.exp(-(((xs - 260) / 900.0) ** 2 + ((ys + 80) / 520.0) ** 2))
    rgb += (glow * 9.0)[..., None]
    # Very fine grain so gradients do not band.
    rng = np.random.default_rng(7)
    rgb += d.blur(rng.normal(0, 1.6, (H, W)).astype(np.float32), 0.5)[..., None]

    draw_header(rgb, xs, ys)
    draw_plates(rgb, xs, ys)
    for row in range(2):
        for col in range(4):
            draw_knob_well(rgb, xs, ys, col, row)
    for row in range(2):
        for col in range(4):
            x0, y0 = READOUT_LEFTS[col], READOUT_TOPS[row]
            value_box(rgb, xs, ys, x0, y0, x0 + READOUT_SIZE[0], y0 + READOUT_SIZE[1])
    draw_captions(rgb)
    draw_mix(rgb, xs, ys)
    draw_switch_captions(rgb)
    draw_display(rgb, xs, ys)
    draw_wood(rgb)
    return rgb


def draw_header(rgb, xs, ys):
    name_font = d.font("Light", 33)
    name = "Morvane"
    tracking = 3.0
    name_w = d.text_width(name_font, name, tracking)
    mark_r = 17.0
    gap = 16.0
    group = 2 * mark_r + gap + name_w
    left = (W - group) / 2.0
    cx, cy = left + mark_r, 58.0
    baseline = 70.0

    # The mark: a ring shading from blue to red around a transfer curve that bends at its knee.
    sd = d.sd_circle(xs, ys, cx, cy, mark_r)
    disc = d.cover(sd)
    drop_shadow(rgb, disc, 1, 2, 2.5, 0.5)
    d.over(rgb, (24, 25, 29), disc)
    ring = d.cover(np.abs(sd + 1.2) - 1.2)
    t = np.clip((xs - (cx - mark_r) + (ys - (cy - mark_r))) / (4 * mark_r), 0, 1)
    d.over(rgb, d.mix(BLUE, (255, 101, 101), t), ring)
    k = (cx + 1.5, cy - 1.5)
    a = (cx - 9.5, cy + 9.5)
    b = (cx + 10.0, cy - 5.5)
    curve = np.minimum(d.sd_capsule(xs, ys, *a, *k, 1.25), d.sd_capsule(xs, ys, *k, *b, 1.25))
    d.over(rgb, (236, 238, 244), d.cover(curve))

    name_x = left + 2 * mark_r + gap
    m = d.text_mask(W, H, name, name_font, name_x, baseline, tracking, "left")
    d.over(rgb, (0, 0, 0), d.blur(d.shift(m, 1, 2), 1.5) * 0.6)
    d.over(rgb, (232, 234, 240), m)

    sub = d.font("SemiBold", 9)
    caption(rgb, "STEREO COMPRESSOR", W / 2.0, 95.0, colour=(136, 140, 152), f=sub, tracking=3.2)
    # A fine groove under the header.
    groove_y = 114.5
    line = np.clip(1.0 - np.abs(ys - groove_y), 0, 1) * ((xs > 44) & (xs < W - 44))
    d.over(rgb, (0, 0, 0), line * 0.45)
    d.over(rgb, (255, 255, 255), d.shift(line, 0, 1) * 0.06)


PLATES = (
    (40.0, 130.0, 690.0, 646.0),   # the eight knobs
    (701.0, 130.0, 780.0, 646.0),  # the Mix slider
    (793.0, 130.0, 1199.0, 646.0),  # switches and the display
)


def draw_plates(rgb, xs, ys):
    for x0, y0, x1, y1 in PLATES:
        sd = d.sd_round_rect(xs, ys, x0, y0, x1, y1, 10.0)
        raised(rgb, xs, ys, sd, PLATE_TOP, PLATE_BOTTOM, y0, y1, shadow=(0, 3, 6.0, 0.55), rim=0.16)


def draw_knob_well(rgb, xs, ys, col, row):
    cx, cy = ring_centre(col, row)
    sd = d.sd_circle(xs, ys, cx, cy, 48.9)
    recessed(rgb, sd, WELL, depth=0.8, lip=0.12)
    # The value track under the ring (which lights radii 42.1 to 48.0): the same
    # 270 degree arc, open at the bottom, a little wider on both sides.
    r = np.hypot(xs - cx, ys - cy)
    ang = d.clock_angle(xs, ys, cx, cy)
    band = d.cover(np.abs(r - 45.05) - 3.3)
    ends = d.cover(np.abs(ang) - 135.0, softness=np.degrees(1.0 / 45.0))  # one pixel at the middle radius
    track = band * ends
    d.over(rgb, TRACK, track)
    # Small dots at the two ends of the range.
    for a in (-135.0, 135.0):
        rad = np.radians(a)
        px, py = cx + 52.5 * np.sin(rad), cy - 52.5 * np.cos(rad)
        d.over(rgb, (96, 99, 108), d.cover(d.sd_circle(xs, ys, px, py, 1.3)))


def value_box(rgb, xs, ys, x0, y0, x1, y1):
    sd = d.sd_round_rect(xs, ys, x0, y0, x1, y1, 7.0)
    recessed(rgb, sd, (17, 18, 21), depth=0.75, lip=0.12)


def draw_captions(rgb):
    for col in range(4):
        cx, _ = ring_centre(col, 0)
        caption(rgb, TOP_CAPTIONS[col], cx, 176.0)
    for col in range(4):
        cx, _ = ring_centre(col, 1)
        caption(rgb, BOTTOM_CAPTIONS[col], cx, BOTTOM_CAPTION_BASELINE)


def draw_mix(rgb, xs, ys):
    x0, y0, x1, y1 = SLIDER_BOX
    cx = SLIDER_BAR_CENTRE_X
    caption(rgb, "MIX", cx, 152.0)
    # The slot the value bar rises in.
    sd = d.sd_round_rect(xs, ys, cx - 7.5, y0 + 2.0, cx + 7.5, y0 + 398.0, 7.5)
    recessed(rgb, sd, (10, 10, 12), depth=0.9, lip=0.14)
    # Ticks at 0, 25, 50, 75 and 100 %, where the bar's top edge stands.
    for i, n in enumerate((0.0, 0.25, 0.5, 0.75, 1.0)):
        y = y0 + max(8.0, round((1.0 - n) * 392.0)) + 0.5
        long = i % 2 == 0
        for side in (-1, 1):
            inner = cx + side * 11.0
            outer = cx + side * (17.0 if long else 14.5)
            tick = d.cover(d.sd_capsule(xs, ys, inner, y, outer, y, 0.55))
            d.over(rgb, (104, 108, 118), tick)
    value_box(rgb, xs, ys, *WETDRY_BOX)


def draw_switch_captions(rgb):
    for x, text in zip(SWITCH_LEFTS, ("AUTO GAIN", "BYPASS")):
        caption(rgb, text, x + SWITCH_SIZE[0] / 2.0, 152.0)


def draw_display(rgb, xs, ys):
    x0, y0, x1, y1 = DISPLAY_BOX
    bezel = d.sd_round_rect(xs, ys, x0 - 8, y0 - 8, x1 + 8, y1 + 8, 11.0)
    raised(rgb, xs, ys, bezel, (58, 60, 67), (40, 41, 46), y0 - 8, y1 + 8, shadow=(2, 3, 5.0, 0.6), rim=0.28)
    screen = d.sd_round_rect(xs, ys, x0, y0, x1, y1, 4.0)
    m = d.cover(screen)
    t = np.clip((ys - y0) / (y1 - y0), 0, 1)
    d.over(rgb, d.mix((21, 22, 26), (14, 15, 18), t), m)
    d.over(rgb, (0, 0, 0), d.blur(d.shift(1.0 - m, 2, 3), 3.0) * m * 0.8)
    ring = d.cover(np.abs(screen - 0.9) - 0.6)
    f = facing_light(screen)
    d.over(rgb, (0, 0, 0), ring * np.clip(f, 0, 1) * 0.35)
    d.over(rgb, (255, 255, 255), ring * np.clip(-f, 0, 1) * 0.08)

    # Ticks in the margin of the plot at the scale positions.
    for p, _ in SCALE:
        x, y = display_x(p), display_y(p)
        d.over(rgb, (70, 72, 80), d.cover(d.sd_capsule(xs, ys, x0 + 6.0, y, x0 + 11.0, y, 0.6)))
        d.over(rgb, (70, 72, 80), d.cover(d.sd_capsule(xs, ys, x, y1 - 6.0, x, y1 - 11.0, 0.6)))

    # Scale labels: down the left side, along the bottom.
    for p, text in SCALE:
        legend(rgb, text, x0 - 13.0, display_y(p) + 3.6, "right")
        legend(rgb, text, display_x(p), y1 + 21.0, "centre")

    caption(rgb, "INPUT", (x0 + x1) / 2.0, y0 - 12.0)
    # OUTPUT reads downward along the right edge.
    text = "OUTPUT"
    tw = int(np.ceil(d.text_width(CAPTION_FONT, text, CAPTION_TRACKING))) + 4
    m = d.text_mask(tw, 14, text, CAPTION_FONT, tw / 2.0, 11.0, CAPTION_TRACKING, "centre")
    m = np.rot90(m, k=-1)  # now 14 wide and tw tall, reading top to bottom
    plane = np.zeros((H, W), np.float32)
    top = int(round((y0 + y1) / 2.0 - tw / 2.0))
    left = x1 + 10
    plane[top:top + m.shape[0], left:left + m.shape[1]] = m
    d.over(rgb, (0, 0, 0), d.shift(plane, 1, 0) * 0.35)
    d.over(rgb, CAPTION, plane)


def legend(rgb, text, x, baseline, align):
    h, w = rgb.shape[:2]
    m = d.text_mask(w, h, text, LEGEND_FONT, x, baseline, 0.4, align)
    d.over(rgb, (0, 0, 0), d.shift(m, 0, 1) * 0.3)
    d.over(rgb, LEGEND, m)


def draw_wood(rgb):
    ww = 30
    left = wood(H, ww, 11)
    right = wood(H, ww, 23)
    # The strips stand above the panel: each casts a soft shadow to its right.
    mask = np.zeros((H, W), np.float32)
    mask[:, :ww] = 1.0
    drop_shadow(rgb, mask, 3, 0, 4.0, 0.7)
    rgb[:, :ww] = left
    mask = np.zeros((H, W), np.float32)
    mask[:, W - ww:] = 1.0
    ao = d.blur(mask, 3.0) * (1.0 - mask)
    d.over(rgb, (0, 0, 0), ao * 0.5)
    rgb[:, W - ww:] = right


# ---- knob caps -------------------------------------------------------------------------

def opaque_disc(cx, cy, r, x0, y0, w, h):
    """Pixels whose whole square lies inside the disc."""
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64)
    xs += x0
    ys += y0
    far_x = np.maximum(np.abs(xs - cx), np.abs(xs + 1 - cx))
    far_y = np.maximum(np.abs(ys - cy), np.abs(ys + 1 - cy))
    return np.hypot(far_x, far_y) <= r


def fit_skirt(cols, rows):
    """Centre and radius of the disc whose fully covered pixels span exactly the
    given columns and rows (continuous coordinates)."""
    cx = (cols[0] + cols[1] + 1) / 2.0
    cy = (rows[0] + rows[1] + 1) / 2.0
    x0, y0 = cols[0] - 4, rows[0] - 4
    w, h = cols[1] - cols[0] + 9, rows[1] - rows[0] + 9
    for r in np.arange(40.0, 43.0, 0.005):
        m = opaque_disc(cx, cy, r, x0, y0, w, h)
        c = np.nonzero(m.any(axis=0))[0]
        rr = np.nonzero(m.any(axis=1))[0]
        if len(c) and (c[0] + x0, c[-1] + x0, rr[0] + y0, rr[-1] + y0) == (cols[0], cols[1], rows[0], rows[1]):
            return cx, cy, float(r) + 0.002
    raise SystemExit(f"no disc fits columns {cols} and rows {rows}")


def draw_knob_caps():
    """Eight matte caps. Each has a face centred on its knob (the pointer turns about
    that centre) on a slightly larger, darker base whose silhouette is the opaque area."""
    rgb = np.zeros((H, W, 3), np.float32)
    alpha = np.zeros((H, W), np.float32)
    opaque = np.zeros((H, W), bool)
    margin = 60
    for row in range(2):
        for col in range(4):
            kx, ky = knob_centre(col, row)
            sx, sy, sr = fit_skirt(CAP_COLUMNS[col], CAP_ROWS[row])
            bx0, by0 = int(kx) - margin, int(ky) - margin
            bw = bh = 2 * margin
            xs, ys = d.pixel_centres(bw, bh, bx0, by0)
            crgb = np.zeros((bh, bw, 3), np.float32)
            ca = np.zeros((bh, bw), np.float32)

            skirt_sd = d.sd_circle(xs, ys, sx, sy, sr)
            skirt = d.cover(skirt_sd)
            # Soft shadow: a wide faint one and a tighter contact shadow.
            for dx, dy, sigma, strength in ((3, 5, 6.0, 0.45), (1, 2, 2.0, 0.55)):
                sh = d.blur(d.shift(skirt, dx, dy), sigma) * strength
                d.over_rgba(crgb, ca, (0, 0, 0), sh)
            # Base: dark, a lit chamfer on the top-left rim.
            f = facing_light(skirt_sd)
            base = d.mix((22, 23, 26), (34, 35, 40), np.clip(f * 0.5 + 0.5, 0, 1))
            d.over_rgba(crgb, ca, base, skirt)
            rim = d.cover(np.abs(skirt_sd + 0.8) - 0.8) * skirt
            d.over_rgba(crgb, ca, (120, 123, 134), rim * np.clip(f, 0, 1) ** 1.5 * 0.55)
            # Face: flat cap colour at its centre, a gentle gradient towards the light.
            face_sd = d.sd_circle(xs, ys, kx, ky, 38.6)
            face = d.cover(face_sd)
            g = np.clip(((kx - xs) + (ky - ys)) / (2 * 38.6 * np.sqrt(2.0)), -0.5, 0.5)
            face_col = np.asarray(CAP_COLOUR, np.float32) + (g * 12.0)[..., None]
            d.over_rgba(crgb, ca, face_col, face)
            ff = facing_light(face_sd)
            edge = d.cover(np.abs(face_sd + 0.6) - 0.6) * face
            d.over_rgba(crgb, ca, (92, 95, 106), edge * np.clip(ff, 0, 1) * 0.8)
            d.over_rgba(crgb, ca, (14, 15, 17), edge * np.clip(-ff, 0, 1) * 0.5)

            full = opaque_disc(sx, sy, sr, bx0, by0, bw, bh)
            sl = (slice(by0, by0 + bh), slice(bx0, bx0 + bw))
            # Far from the cap the shadow ends: beyond it the picture is clear.
            reach = np.hypot(xs - sx, ys - sy) > sr + 17.0
            ca[reach] = 0.0
            a_new = ca + alpha[sl] * (1.0 - ca)
            safe = np.where(a_new > 0, a_new, 1.0)
            rgb[sl] = (crgb * ca[..., None] + rgb[sl] * (alpha[sl] * (1.0 - ca))[..., None]) / safe[..., None]
            alpha[sl] = a_new
            opaque[sl] |= full
    a8 = np.clip(np.rint(alpha * 255.0), 0, 254).astype(np.uint8)
    a8[opaque] = 255
    a8[alpha < 0.5 / 255.0] = 0
    out = np.dstack([d.to_u8(rgb), a8])
    out[a8 == 0, :3] = 0
    return out


# ---- knob filmstrip --------------------------------------------------------------------

FRAMES = 260


def draw_filmstrip():
    n = KNOB_SIZE
    xs, ys = d.pixel_centres(n, n)
    c = n / 2.0
    frames = []
    for k in range(FRAMES):
        angle = np.radians(-135.0 + 270.0 * k / (FRAMES - 1))
        ux, uy = np.sin(angle), -np.cos(angle)
        r0, r1 = 22.5, 33.0
        sd = d.sd_capsule(xs, ys, c + ux * r0, c + uy * r0, c + ux * r1, c + uy * r1, 2.3)
        a = d.cover(sd, softness=1.3)
        frames.append(a)
    alpha = np.vstack(frames)
    grey = np.full(alpha.shape, POINTER_GREY, np.uint8)
    return np.dstack([grey, d.to_u8(alpha * 255.0)])


# ---- switches --------------------------------------------------------------------------

def draw_switch(knob_left):
    w, h = SWITCH_SIZE
    xs, ys = d.pixel_centres(w, h)
    rgb = np.zeros((h, w, 3), np.float32)
    a = np.zeros((h, w), np.float32)
    cy = h / 2.0
    px0, px1 = 39.0, 93.0
    pr = 13.0
    pill_sd = d.sd_round_rect(xs, ys, px0, cy - pr, px1, cy + pr, pr)
    pill = d.cover(pill_sd)
    d.over_rgba(rgb, a, (0, 0, 0), d.blur(d.shift(pill, 1, 2), 2.5) * 0.55)
    # The pill: a dark recessed track with a fine rim.
    d.over_rgba(rgb, a, (19, 20, 23), pill)
    inner = d.blur(d.shift(1.0 - pill, 1, 2), 2.0) * pill
    d.over_rgba(rgb, a, (0, 0, 0), inner * 0.8)
    f = facing_light(pill_sd)
    rim = d.cover(np.abs(pill_sd + 0.6) - 0.6) * pill
    d.over_rgba(rgb, a, (255, 255, 255), rim * np.clip(-f, 0, 1) * 0.12)
    # The knob: a light raised disc with its own shadow.
    kx = px0 + pr if knob_left else px1 - pr
    ksd = d.sd_circle(xs, ys, kx, cy, 10.0)
    knob = d.cover(ksd)
    d.over_rgba(rgb, a, (0, 0, 0), d.blur(d.shift(knob, 1, 2), 1.6) * 0.7 * pill)
    t = np.clip(((xs - kx) + (ys - cy)) / 28.0 + 0.5, 0, 1)
    d.over_rgba(rgb, a, d.mix((214, 217, 225), (138, 141, 151), t), knob)
    kf = facing_light(ksd)
    krim = d.cover(np.abs(ksd + 0.6) - 0.6) * knob
    d.over_rgba(rgb, a, (255, 255, 255), krim * np.clip(kf, 0, 1) * 0.5)
    # The words: ON to the left, OFF to the right; the lit one has a faint glow of its own colour.
    f13 = d.font("SemiBold", 13)
    on = d.text_mask(w, h, "ON", f13, 20.0, cy + 4.7, 0.8, "centre")
    off = d.text_mask(w, h, "OFF", f13, 114.0, cy + 4.7, 0.8, "centre")
    lit, dim = (on, off) if knob_left else (off, on)
    d.over_rgba(rgb, a, BLUE, np.clip(d.blur(lit, 1.5) * 0.5, 0, 1))
    d.over_rgba(rgb, a, BLUE, lit)
    d.over_rgba(rgb, a, LIGHT_GREY, dim)
    return finish_rgba(rgb, a)


def finish_rgba(rgb, a):
    a8 = d.to_u8(a * 255.0)
    out = np.dstack([d.to_u8(rgb), a8])
    out[a8 == 0, :3] = 0
    return out


# ---- FB / FF indicators ----------------------------------------------------------------

def indicator_mask(text, w):
    # Same size and baseline as the DETECTOR HIPASS caption between the two indicators.
    return d.text_mask(w, 11, text, CAPTION_FONT, 1.0, BOTTOM_CAPTION_BASELINE - FB_BOX[1], CAPTION_TRACKING, "left")


def palette_png(mask, colour):
    """A palette picture of one colour at many opacities, transparency in tRNS."""
    levels = d.to_u8(mask * 255.0)
    values = sorted(set(levels.flatten().tolist()) | {0})
    index = {v: i for i, v in enumerate(values)}
    img = Image.fromarray(np.vectorize(index.get)(levels).astype(np.uint8), "P")
    img.putpalette(list(colour) * len(values))
    return img, bytes(values)


# ---- slider handle ---------------------------------------------------------------------

def draw_slider_handle():
    """A tall fader cap centred on the value bar. Its body spans picture rows 1 to 76:
    the bar's top edge, which runs from row 1 (near full) to row 62 (empty) of the
    picture, stays hidden under it at every value; a clear margin with the cap's
    shadow surrounds it."""
    w, h = HANDLE_SIZE
    xs, ys = d.pixel_centres(w, h)
    rgb = np.zeros((h, w, 3), np.float32)
    a = np.zeros((h, w), np.float32)
    cx = 15.0
    x0, x1, y0, y1 = cx - 13.5, cx + 13.5, 1.0, 77.0
    sd = d.sd_round_rect(xs, ys, x0, y0, x1, y1, 4.5)
    body = d.cover(sd)
    d.over_rgba(rgb, a, (0, 0, 0), d.blur(d.shift(body, 2, 3), 1.5) * 0.6)
    t = np.clip((ys - y0) / (y1 - y0), 0, 1)
    d.over_rgba(rgb, a, d.mix((68, 70, 78), (38, 39, 45), t), body)
    f = facing_light(sd)
    rim = d.cover(np.abs(sd + 0.7) - 0.7) * body
    d.over_rgba(rgb, a, (255, 255, 255), rim * np.clip(f, 0, 1) * 0.3)
    d.over_rgba(rgb, a, (0, 0, 0), rim * np.clip(-f, 0, 1) * 0.45)
    # Grip grooves above and below a bright centre line.
    mid = (y0 + y1) / 2.0
    for k in (-5, -4, -3, -2, 2, 3, 4, 5):
        y = mid + k * 5.0
        groove = d.cover(d.sd_capsule(xs, ys, x0 + 5.5, y, x1 - 5.5, y, 0.55))
        d.over_rgba(rgb, a, (16, 16, 19), groove * 0.9)
        d.over_rgba(rgb, a, (255, 255, 255), d.shift(groove, 0, 1) * 0.10)
    line = d.cover(d.sd_capsule(xs, ys, x0 + 3.0, mid, x1 - 3.0, mid, 1.0))
    d.over_rgba(rgb, a, (225, 228, 236), line)
    return finish_rgba(rgb, a)


# ---- output ----------------------------------------------------------------------------

def save_png(array, name, mode):
    Image.fromarray(array, mode).save(OUT / name, optimize=True)


def main():
    bg = d.to_u8(draw_background())
    Image.fromarray(bg, "RGB").save(OUT / "background.jpg", quality=94, subsampling=0, optimize=True,
                                    progressive=False)
    save_png(draw_knob_caps(), "knob-caps.png", "RGBA")
    save_png(draw_filmstrip(), "knob-filmstrip.png", "LA")
    save_png(draw_switch(knob_left=True), "switch-on.png", "RGBA")
    save_png(draw_switch(knob_left=False), "switch-off.png", "RGBA")
    save_png(draw_slider_handle(), "slider-handle.png", "RGBA")
    for name, text, w, colour, box in (("fb", "FB", 14, RED_FB, FB_BOX), ("ff", "FF", 13, RED_FF, FF_BOX)):
        mask = indicator_mask(text, w)
        if name == "ff":
            mask[:, box[2] - box[0]:] = 0.0  # the indicator's box is one column narrower
        img, trns = palette_png(mask, colour)
        img.save(OUT / f"{name}-lit.png", transparency=trns, bits=8, optimize=False)
        unlit = np.dstack([np.full(mask.shape, LIGHT_GREY[0], np.uint8), d.to_u8(mask * 255.0)])
        save_png(unlit, f"{name}-unlit.png", "LA")


if __name__ == "__main__":
    main()
