#!/usr/bin/env python3
"""Draws the stage map's art and writes its layouts: the map picture of each map game type
(a winding path through ten stage stops over one landscape band per stage), the stage icon
sheet (grey locked and normal icon per stage), the current-stage highlight, the coming-soon
card, the title bar, the level panel and its level tiles, the level start popup, and the
stage pictures of the level start, level clear and level failed popups.

Small pictures use make_art's antialiased canvas; the large ones are filled span by span
(four sub-rows per pixel row) so that a 768 x 2560 map takes seconds, not minutes. No random
numbers beyond make_art's seeded generator, no timestamps: a run regenerates the same bytes.

Usage: tools/art/make_map.py [resources folder]   (default: resources/ of this checkout)
"""
import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art  # noqa: E402
from make_art import (ACCENT, ACCENT_DARK, EDGE, FACE, RIGHT, SELECTED, SHADOW_ALPHA, TEXT,  # noqa: E402
                      WHITE, WRONG, Canvas, Lcg, circle, darker, hsv, polygon, rrect, union, minus)

MAP_APPS = ("stonebloom", "bellpath", "shellcove")
STAGES = 10
LEVELS_PER_STAGE = 10

# ---- geometry shared by the pictures and the layouts ----
MAP_W, MAP_H = 768, 2560
ICON = 150              # one frame of the icon sheet, and of images/map/01_o.png
SHEET_COLS = 5
ITEM_W, ITEM_H = 220, 214
ICON_DY = 84 - ITEM_H / 2  # the icon's centre below the item's centre
LEVELS_ORIGIN = 330     # itm_levels stands this far above the map's bottom
STAGE_GAP = 220
FIRST_STAGE_UP = 240    # stage 1's centre above the map's bottom
STAGE_DX = (-150, 110, -60, 160, -110, 70, -160, 120, -40, 150)  # from the map's centre
LATER_W, LATER_H = 340, 110
BAR_H = 120
PANEL_W, PANEL_H = 600, 800
TILE = 104
PICTURE_W, PICTURE_H = 440, 260
CARD_W, CARD_H = 560, 780


def stage_hue(stage, app):
    shift = {"stonebloom": 0.0, "bellpath": 0.33, "shellcove": 0.55}.get(app, 0.0)
    return ((stage - 1) * 0.137 + 0.08 + shift) % 1.0


def stage_centre(stage):
    """(x from the map's left, y from the map's top) of a stage stop."""
    up = FIRST_STAGE_UP + (stage - 1) * STAGE_GAP
    return MAP_W / 2 + STAGE_DX[stage - 1], MAP_H - up


# ---------------------------------------------------------------- span drawing


class Img:
    """Straight-alpha RGBA rows, filled by spans."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        px = bytes(fill)
        self.rows = [bytearray(px * w) for _ in range(h)]

    def blend(self, x, y, color, a):
        if a <= 0:
            return
        row, i = self.rows[y], 4 * x
        da = row[i + 3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for k in range(3):
            row[i + k] = int(round((color[k] * a + row[i + k] * da * (1 - a)) / oa))
        row[i + 3] = int(round(oa * 255))

    def fill(self, spans, color, alpha=1.0, y0=0, y1=None):
        """Fills the shape whose row intervals spans(y) gives, antialiased."""
        y1 = self.h if y1 is None else y1
        solid = bytes(color) + b"\xff"
        for y in range(max(0, int(math.floor(y0))), min(self.h, int(math.ceil(y1)))):
            subs = [spans(y + (i + 0.5) / 4) for i in range(4)]
            if not any(subs):
                continue
            lo, hi = 0, -1
            if all(len(s) == 1 for s in subs):
                lo = max(int(math.ceil(max(0, s[0][0]))) for s in subs)
                hi = min(int(math.floor(min(self.w, s[0][1]))) for s in subs)
            cov = {}
            for s in subs:
                for a, b in s:
                    a, b = max(0.0, a), min(float(self.w), b)
                    if b <= a:
                        continue
                    ia, ib = int(math.floor(a)), int(math.floor(b))
                    if ia == ib:
                        cov[ia] = cov.get(ia, 0) + (b - a) / 4
                        continue
                    cov[ia] = cov.get(ia, 0) + (ia + 1 - a) / 4
                    if b > ib and ib < self.w:
                        cov[ib] = cov.get(ib, 0) + (b - ib) / 4
                    for x in range(ia + 1, min(ib, lo if hi > lo else ib)):
                        cov[x] = cov.get(x, 0) + 0.25
                    for x in range(max(ia + 1, hi if hi > lo else ib), ib):
                        cov[x] = cov.get(x, 0) + 0.25
            row = self.rows[y]
            if hi > lo:
                if alpha >= 1:
                    row[4 * lo:4 * hi] = solid * (hi - lo)
                else:
                    for x in range(lo, hi):
                        self.blend(x, y, color, alpha)
            for x, c in cov.items():
                if lo <= x < hi and hi > lo:
                    continue
                self.blend(x, y, color, alpha * min(1.0, c))

    def paste(self, canvas, ox, oy):
        """Draws a make_art canvas over this image."""
        for y in range(canvas.h):
            for x in range(canvas.w):
                p = canvas.px[y * canvas.w + x]
                if p[3] > 0 and 0 <= ox + x < self.w and 0 <= oy + y < self.h:
                    self.blend(ox + x, oy + y, tuple(int(round(c * 255)) for c in p[:3]), p[3])


def s_rrect(x0, y0, x1, y1, r):
    def spans(y):
        if y < y0 or y > y1:
            return []
        d = 0
        if y < y0 + r:
            d = y0 + r - y
        elif y > y1 - r:
            d = y - (y1 - r)
        inset = r - math.sqrt(max(0.0, r * r - d * d)) if d else 0
        return [(x0 + inset, x1 - inset)]
    return spans


def s_circle(cx, cy, r):
    def spans(y):
        d = y - cy
        if abs(d) > r:
            return []
        s = math.sqrt(r * r - d * d)
        return [(cx - s, cx + s)]
    return spans


def s_ring(cx, cy, r_out, r_in):
    def spans(y):
        d = y - cy
        if abs(d) > r_out:
            return []
        so = math.sqrt(r_out * r_out - d * d)
        if abs(d) >= r_in:
            return [(cx - so, cx + so)]
        si = math.sqrt(r_in * r_in - d * d)
        return [(cx - so, cx - si), (cx + si, cx + so)]
    return spans


def s_polygon(points):
    n = len(points)

    def spans(y):
        xs = []
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y):
                xs.append(ax + (bx - ax) * (y - ay) / (by - ay))
        xs.sort()
        return [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]
    return spans


def s_capsule(ax, ay, bx, by, r):
    """A thick segment with round ends, as a polygon plus two discs."""
    dx, dy = bx - ax, by - ay
    ln = math.hypot(dx, dy) or 1
    nx, ny = -dy / ln * r, dx / ln * r
    body = s_polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)])
    ends = [s_circle(ax, ay, r), s_circle(bx, by, r)]

    def spans(y):
        return merge(body(y) + ends[0](y) + ends[1](y))
    return spans


def merge(intervals):
    out = []
    for a, b in sorted(intervals):
        if out and a <= out[-1][1]:
            out[-1] = (out[-1][0], max(out[-1][1], b))
        else:
            out.append((a, b))
    return out


def s_union(*shapes):
    return lambda y: merge([iv for s in shapes for iv in s(y)])


def wash(img, top, bottom, y0=0, y1=None):
    y1 = img.h if y1 is None else y1
    for y in range(y0, y1):
        t = (y - y0) / max(1, y1 - y0 - 1)
        c = make_art.lerp(top, bottom, t)
        img.rows[y][:] = (bytes(c) + b"\xff") * img.w


def hill_band(img, base, amp, freq, phase, color, x0=0, x1=None, bottom=None):
    """The region under a wavy line y = base + wave(x), down to bottom."""
    x1 = img.w if x1 is None else x1
    bottom = img.h if bottom is None else bottom
    pts = []
    for i in range(0, 97):
        x = x0 + (x1 - x0) * i / 96
        pts.append((x, base + amp * math.sin(x * freq + phase) + 0.35 * amp * math.sin(x * freq * 2.3 + phase)))
    pts += [(x1, bottom), (x0, bottom)]
    img.fill(s_polygon(pts), color, 1.0, base - amp * 1.4 - 1, bottom + 1)


def star_points(cx, cy, r_out, r_in, turn=-math.pi / 2):
    pts = []
    for i in range(10):
        r = r_out if i % 2 == 0 else r_in
        a = turn + i * math.pi / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


STAR = SELECTED
STAR_RIM = (0xD9, 0xA4, 0x41)


def draw_star(img, cx, cy, r, earned=True):
    rim = STAR_RIM if earned else darker(EDGE, 0.95)
    face = STAR if earned else FACE
    img.fill(s_polygon(star_points(cx, cy + 2, r, r * 0.48)), (0, 0, 0), SHADOW_ALPHA, cy - r - 2, cy + r + 4)
    img.fill(s_polygon(star_points(cx, cy, r, r * 0.48)), rim, 1.0, cy - r - 1, cy + r + 1)
    img.fill(s_polygon(star_points(cx, cy, r * 0.8, r * 0.38)), face, 1.0, cy - r, cy + r)


def card(w, h, radius=24, color=FACE, edge=EDGE):
    img = Img(w, h)
    img.fill(s_rrect(4, 8, w - 4, h - 1, radius), (0, 0, 0), SHADOW_ALPHA)
    img.fill(s_rrect(4, 2, w - 4, h - 6, radius), edge)
    img.fill(s_rrect(4, 2, w - 4, h - 10, radius), color)
    return img


def write_png(img, path, opaque=False):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    os.makedirs(os.path.dirname(path), exist_ok=True)
    raw = bytearray()
    for row in img.rows:
        raw.append(0)
        if opaque:
            rgb = bytearray(len(row) // 4 * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[0::4], row[1::4], row[2::4]
            raw += rgb
        else:
            raw += row
    head = struct.pack(">IIBBBBB", img.w, img.h, 8, 2 if opaque else 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


def from_canvas(c):
    img = Img(c.w, c.h)
    img.paste(c, 0, 0)
    return img


# ---------------------------------------------------------------- the map picture


def landscape(img, hue, rnd, top, bottom, waves):
    """One stage's band: a sky wash in its hue and three rows of hills or waves."""
    wash(img, hsv(hue, 0.10, 0.97), hsv(hue, 0.20, 0.93), top, bottom)
    h = bottom - top
    for layer in range(3):
        base = top + h * (0.35 + layer * 0.2)
        amp = (10 if waves else 22) + rnd.next() * (10 if waves else 26)
        freq = (2.0 + rnd.next() * 2.0) * (3 if waves else 1) * math.pi / img.w
        phase = rnd.next() * 2 * math.pi
        color = hsv(hue, 0.22 + layer * 0.1, 0.93 - layer * 0.07)
        hill_band(img, base, amp, freq, phase, color, bottom=bottom)


def map_picture(app):
    img = Img(MAP_W, MAP_H)
    waves = app == "shellcove"
    rnd = Lcg({"stonebloom": 11, "bellpath": 23, "shellcove": 37}[app])
    # Bands from the bottom (stage 1) up, meeting half-way between stops; the top band is
    # the coming-soon sky.
    edges = [MAP_H]
    for k in range(1, STAGES):
        edges.append((stage_centre(k)[1] + stage_centre(k + 1)[1]) / 2)
    edges.append(stage_centre(STAGES)[1] - STAGE_GAP / 2)
    for k in range(1, STAGES + 1):
        landscape(img, stage_hue(k, app), rnd, int(edges[k]), int(edges[k - 1]), waves)
    sky_bottom = int(edges[STAGES])
    wash(img, hsv(0.58, 0.06, 0.99), hsv(0.58, 0.12, 0.96), 0, sky_bottom)
    for cx, cy, r in ((150, 120, 46), (210, 100, 60), (270, 126, 40), (560, 210, 40), (610, 190, 52),
                      (660, 214, 36)):
        img.fill(s_circle(cx, cy, r), WHITE, 0.9, cy - r - 1, cy + r + 1)
    # The path: a soft shadow, an edge and the tile-face road, through every stop and on up
    # into the clouds, with little stepping stones along it.
    stops = [(x, y + ICON_DY) for x, y in (stage_centre(k) for k in range(1, STAGES + 1))]
    pts = [(MAP_W / 2 - 40, MAP_H + 40)] + stops + \
        [(MAP_W / 2, stage_centre(STAGES)[1] - 200)]
    curve = []
    for i in range(len(pts) - 1):
        (ax, ay), (bx, by) = pts[i], pts[i + 1]
        for j in range(12):
            t = j / 12
            s = t * t * (3 - 2 * t)
            curve.append((ax + (bx - ax) * s, ay + (by - ay) * t))
    curve.append(pts[-1])
    for width, color, alpha, dy in ((24, (0, 0, 0), SHADOW_ALPHA, 5), (24, EDGE, 1.0, 0), (18, FACE, 1.0, 0)):
        for i in range(len(curve) - 1):
            (ax, ay), (bx, by) = curve[i], curve[i + 1]
            img.fill(s_capsule(ax, ay + dy, bx, by + dy, width), color, alpha,
                     min(ay, by) + dy - width - 1, max(ay, by) + dy + width + 1)
    for i in range(3, len(curve) - 1, 3):
        (ax, ay) = curve[i]
        img.fill(s_circle(ax, ay, 5), darker(EDGE, 0.95), 1.0, ay - 6, ay + 6)
    # A pad under each stop.
    for cx, cy in stops:
        img.fill(s_circle(cx, cy + 8, 84), (0, 0, 0), SHADOW_ALPHA, cy - 80, cy + 94)
        img.fill(s_circle(cx, cy, 84), FACE, 1.0, cy - 85, cy + 85)
        img.fill(s_ring(cx, cy, 84, 78), EDGE, 1.0, cy - 85, cy + 85)
    return img


# ---------------------------------------------------------------- icons and small pieces


def lock_shape(cx, cy, s):
    shackle = minus(rrect(cx - s * 0.32, cy - s * 0.62, cx + s * 0.32, cy + s * 0.1, s * 0.32),
                    rrect(cx - s * 0.18, cy - s * 0.48, cx + s * 0.18, cy + s * 0.1, s * 0.18))
    body = rrect(cx - s * 0.46, cy - s * 0.12, cx + s * 0.46, cy + s * 0.55, s * 0.1)
    return union(shackle, body)


def stage_icon(stage, locked):
    c = Canvas(ICON, ICON)
    hue = stage_hue(stage, "stonebloom")
    rnd = Lcg(stage * 7)
    r = ICON / 2 - 8
    cx = cy = ICON / 2
    base = hsv(hue, 0.45, 0.78) if not locked else (0xB8, 0xB0, 0xA4)
    light = hsv(hue, 0.14, 0.98) if not locked else (0xE4, 0xDF, 0xD8)
    c.fill(circle(cx, cy + 4, r), (0, 0, 0), SHADOW_ALPHA)
    c.fill(circle(cx, cy, r), WHITE)
    c.fill(circle(cx, cy, r - 6), light)
    # A little landscape inside the badge: a sun and two hills.
    inner = circle(cx, cy, r - 6)
    sun = circle(cx + 18 - rnd.next() * 36, cy - 20, 13)
    c.fill(lambda x, y: inner(x, y) and sun(x, y), (0xFF, 0xF1, 0xC4) if not locked else WHITE)
    for layer, (amp, off) in enumerate(((9, 6), (7, 26))):
        ph = rnd.next() * 6.28
        col = darker(base, 1.0 - layer * 0.12)
        c.fill(lambda x, y, ph=ph, off=off, amp=amp: inner(x, y) and y > cy + off - 18 + amp * math.sin(x / 14 + ph),
               col)
    c.fill(lambda x, y: (r - 6) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= (r - 1) ** 2,
           base if not locked else (0xA8, 0xA0, 0x94))
    if locked:
        c.fill(circle(cx, cy + 6, 30), (0x7A, 0x70, 0x64))
        c.fill(lock_shape(cx, cy + 8, 30), WHITE)
    return c


def icon_sheet():
    rows = (2 * STAGES + SHEET_COLS - 1) // SHEET_COLS
    img = Img(SHEET_COLS * ICON, rows * ICON)
    for stage in range(1, STAGES + 1):
        for j, locked in enumerate((True, False)):
            f = (stage - 1) * 2 + j
            img.paste(stage_icon(stage, locked), (f % SHEET_COLS) * ICON, (f // SHEET_COLS) * ICON)
    return img


def bright_ring(size):
    img = Img(size, size)
    c = size / 2
    for i, a in enumerate((0.18, 0.3, 0.45)):
        img.fill(s_ring(c, c, c - 1 - i * 3, c - 14 + i * 2), SELECTED, a)
    img.fill(s_ring(c, c, c - 9, c - 15), STAR_RIM)
    return img


def small_star(size, earned=True):
    img = Img(size, size)
    draw_star(img, size / 2, size / 2 - 1, size / 2 - 3, earned)
    return img


def later_card():
    img = card(LATER_W, LATER_H, 30, WHITE, (0xE3, 0xE9, 0xEE))
    for cx, cy, r in ((40, 26, 30), (80, 16, 26), (LATER_W - 50, 22, 30), (LATER_W - 92, 14, 20)):
        img.fill(s_circle(cx, cy, r), WHITE, 1.0, cy - r - 1, cy + r + 1)
    return img


def title_bar():
    img = Img(MAP_W, BAR_H)
    img.fill(s_rrect(-30, -30, MAP_W + 30, BAR_H - 1, 26), (0, 0, 0), SHADOW_ALPHA)
    img.fill(s_rrect(-30, -30, MAP_W + 30, BAR_H - 5, 26), EDGE)
    img.fill(s_rrect(-30, -30, MAP_W + 30, BAR_H - 9, 26), FACE)
    return img


def foot_strip():
    h = 40
    img = Img(MAP_W, h)
    img.fill(s_rrect(-30, 4, MAP_W + 30, h + 30, 20), (0, 0, 0), SHADOW_ALPHA)
    img.fill(s_rrect(-30, 8, MAP_W + 30, h + 30, 20), EDGE)
    img.fill(s_rrect(-30, 12, MAP_W + 30, h + 30, 20), FACE)
    return img


def icon_close(s):
    a = polygon([(s * .30, s * .36), (s * .36, s * .30), (s * .70, s * .64), (s * .64, s * .70)])
    b = polygon([(s * .64, s * .30), (s * .70, s * .36), (s * .36, s * .70), (s * .30, s * .64)])
    return union(a, b)


def icon_back(s):
    head = polygon([(s * .26, s * .5), (s * .5, s * .28), (s * .5, s * .72)])
    shaft = rrect(s * .44, s * .43, s * .74, s * .57, 3)
    return union(head, shaft)


def icon_play(s):
    return polygon([(s * .38, s * .28), (s * .74, s * .5), (s * .38, s * .72)])


def wide_button(w, h, color):
    img = Img(w, h)
    img.fill(s_rrect(2, 6, w - 2, h - 1, h / 2 - 4), (0, 0, 0), SHADOW_ALPHA)
    img.fill(s_rrect(2, 2, w - 2, h - 5, h / 2 - 4), darker(color, 0.85))
    img.fill(s_rrect(2, 2, w - 2, h - 9, h / 2 - 4), color)
    return img


# ---------------------------------------------------------------- the panel


def panel():
    img = card(PANEL_W, PANEL_H)
    # The title ribbon across the top.
    img.fill(s_rrect(40, 26, PANEL_W - 40, 106, 20), darker(ACCENT, 0.85))
    img.fill(s_rrect(40, 26, PANEL_W - 40, 100, 20), ACCENT)
    return img


def level_tile(kind, over=False):
    """A level's tile: "lock", "open" (no star yet) or "star" (played)."""
    img = Img(TILE, TILE + 6)
    face = {"lock": (0xEE, 0xE6, 0xD8), "open": FACE, "star": (0xFF, 0xEF, 0xC2)}[kind]
    edge = {"lock": (0xD6, 0xCD, 0xBE), "open": EDGE, "star": STAR_RIM}[kind]
    if over:
        face, edge = darker(face, 0.9), darker(edge, 0.9)
    img.fill(s_rrect(2, 6, TILE - 2, TILE + 5, 16), (0, 0, 0), SHADOW_ALPHA)
    img.fill(s_rrect(2, 2, TILE - 2, TILE + 2, 16), edge)
    img.fill(s_rrect(2, 2, TILE - 2, TILE - 2, 16), face)
    if kind == "lock":
        # A small lock where the other tiles carry their star, below the level's number.
        c = Canvas(28, 30)
        c.fill(lock_shape(14, 17, 20), (0xB8, 0xAE, 0x9E))
        img.paste(c, TILE // 2 - 14, TILE - 42)
    else:
        draw_star(img, TILE / 2, TILE - 24, 13, kind == "star")
    return img


# ---------------------------------------------------------------- the level start popup


def popup_card():
    img = card(CARD_W, CARD_H)
    img.fill(s_rrect(30, 28, CARD_W - 30, 112, 22), darker(ACCENT, 0.85))
    img.fill(s_rrect(30, 28, CARD_W - 30, 106, 22), ACCENT)
    # The frame the stage picture sits in, at the card's centre.
    fx, fy = (CARD_W - PICTURE_W) / 2 - 8, (CARD_H - PICTURE_H) / 2 - 8
    img.fill(s_rrect(fx, fy, fx + PICTURE_W + 16, fy + PICTURE_H + 16, 20), EDGE)
    return img


def star_slot(size):
    """The dim star behind each of the popup's stars."""
    img = Img(size, size)
    img.fill(s_polygon(star_points(size / 2, size / 2, size / 2 - 3, (size / 2 - 3) * 0.48)), EDGE, 0.4)
    return img


# ---------------------------------------------------------------- stage pictures


def stage_scene(stage, mood):
    """A stage's landscape with rounded corners: "play", "clear" (sunny, with sparkles) or
    "failed" (overcast, with rain)."""
    w, h = PICTURE_W, PICTURE_H
    hue = stage_hue(stage, "stonebloom")
    rnd = Lcg(stage)
    img = Img(w, h)
    sat = {"play": 1.0, "clear": 1.15, "failed": 0.35}[mood]
    val = {"play": 1.0, "clear": 1.03, "failed": 0.86}[mood]

    def col(s, v):
        return hsv(hue, min(1.0, s * sat), min(1.0, v * val))

    sky = Img(w, h)
    wash(sky, col(0.12, 0.98), col(0.22, 0.94))
    sun_x, sun_y = 90 + rnd.next() * 260, 60 + rnd.next() * 30
    if mood != "failed":
        sky.fill(s_circle(sun_x, sun_y, 44), hsv((hue + 0.5) % 1.0, 0.18, 1.0), 0.5, sun_y - 45, sun_y + 45)
        sky.fill(s_circle(sun_x, sun_y, 32), hsv((hue + 0.5) % 1.0, 0.28, 1.0), 1.0, sun_y - 33, sun_y + 33)
    for layer in range(4):
        base = 120 + layer * 34
        amp = 12 + rnd.next() * 16
        freq = (1.5 + rnd.next() * 2.0) * 2 * math.pi / w
        phase = rnd.next() * 2 * math.pi
        hill_band(sky, base, amp, freq, phase, col(0.28 + layer * 0.13, 0.92 - layer * 0.1))
    if mood == "failed":
        for cx, cy, r in ((90, 50, 34), (140, 40, 44), (200, 56, 30), (300, 46, 38), (350, 58, 30)):
            sky.fill(s_circle(cx, cy, r), (0xC9, 0xCF, 0xD6), 1.0, cy - r - 1, cy + r + 1)
        for i in range(18):
            x, y = 30 + rnd.next() * (w - 60), 90 + rnd.next() * (h - 120)
            sky.fill(s_capsule(x, y, x - 6, y + 16, 1.6), (0x9F, 0xB3, 0xC6), 0.8, y - 3, y + 19)
    if mood == "clear":
        for i in range(14):
            x, y = 20 + rnd.next() * (w - 40), 16 + rnd.next() * (h * 0.5)
            r = 5 + rnd.next() * 6
            sky.fill(s_polygon(star_points(x, y, r, r * 0.45)), WHITE, 0.9, y - r - 1, y + r + 1)
    # Rounded corners: copy the scene through a rounded mask.
    mask = Img(w, h)
    mask.fill(s_rrect(0, 0, w, h, 18), WHITE)
    for y in range(h):
        src, dst, m = sky.rows[y], img.rows[y], mask.rows[y]
        dst[0::4], dst[1::4], dst[2::4], dst[3::4] = src[0::4], src[1::4], src[2::4], m[3::4]
    return img


# ---------------------------------------------------------------- layouts


def label(node_id, text, x, y, w, h, size, color=TEXT, pos_code=1, halign=1, bold=True, anchor=(0.5, 0.5)):
    return {"type": "label", "id": node_id, "text": text, "pos": [x, y, pos_code], "anchor": list(anchor),
            "boxsize": [w, h, 0], "fontsize": size, "font": "systemFontBold" if bold else "systemFont",
            "color": list(color), "halign": halign, "valign": 1}


def sprite(node_id, image, x, y, pos_code=1, anchor=(0.5, 0.5), **extra):
    node = {"type": "sprite", "id": node_id, "image": ["", image], "pos": [x, y, pos_code],
            "anchor": list(anchor)}
    node.update(extra)
    return node


def image_button(node_id, image, x, y, pos_code=1, children=None, visible=True):
    node = {"type": "button", "id": node_id, "pos": [x, y, pos_code], "anchor": [0.5, 0.5],
            "imagedefault": ["", image + ".png"], "imageover": ["", image + "_over.png"],
            "zoominontouch": True}
    if children:
        node["children"] = children
    if not visible:
        node["visible"] = False
    return node


def stage_item(stage):
    cx, cy = stage_centre(stage)
    up = (MAP_H - cy) - LEVELS_ORIGIN
    return {
        "type": "group", "id": "itm_level%d" % stage, "pos": [cx - MAP_W / 2, up, 0],
        "anchor": [0.5, 0.5], "boxsize": [ITEM_W, ITEM_H, 0],
        "children": [
            {"type": "group", "id": "lay_stage", "pos": [ITEM_W / 2, 84, 1], "anchor": [0.5, 0.5],
             "boxsize": [ICON, ICON, 0],
             "children": [
                 sprite("spr_bright_bg", "images/map/bright_bg.png", ICON / 2, ICON / 2, visible=False),
                 sprite("spr_icon_grid", "images/map/01_o.png", ICON / 2, ICON / 2, visible=False),
             ]},
            # The title and the star count sit on a small plate below the icon.
            {"type": "scale9sprite", "id": "spr_plate", "image": ["", "images/map/plate.png"],
             "imagesize": [60, 40], "insetleft": 20, "insettop": 18, "insetright": 20, "insetbottom": 18,
             "pos": [ITEM_W / 2, 181, 1], "anchor": [0.5, 0.5], "boxsize": [196, 62, 0]},
            label("lbl_stage_title", "Stage %d" % stage, ITEM_W / 2, 167, 190, 30, 24),
            sprite("spr_star", "images/map/star_s.png", ITEM_W / 2 - 34, 196),
            label("lbl_level", "0/10", ITEM_W / 2 + 26, 196, 80, 26, 20, halign=0, bold=False),
        ],
    }


def map_content(app):
    later_x, later_y = MAP_W / 2, stage_centre(STAGES)[1] - 190
    return {
        "ver": 3,
        "type": "group", "id": "root", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, MAP_H, 3],
        "children": [
            {"type": "sprite", "id": "itm_map", "image": ["", "images/map/map.png"], "pos": [50, 0, 2, 0],
             "anchor": [0.5, 0]},
            {"type": "sprite", "id": "itm_later", "image": ["", "images/map/later.png"],
             "pos": [50, later_y, 2, 1], "anchor": [0.5, 0.5],
             "children": [label("lbl_level_soon", "More stages coming soon", LATER_W / 2, LATER_H / 2 - 4,
                                300, 40, 26, ACCENT_DARK)]},
            {"type": "group", "id": "itm_embeds", "pos": [50, 0, 2, 1], "boxsize": [0, 0, 0], "children": []},
            {"type": "group", "id": "itm_levels", "pos": [50, LEVELS_ORIGIN, 2, 0], "boxsize": [0, 0, 0],
             "children": [stage_item(k) for k in range(1, STAGES + 1)]},
        ],
    }


def level_item(i):
    col, row = (i - 1) % 4, (i - 1) // 4
    x = 96 + col * 136
    y = 230 + row * 150
    if i > 8:  # the last row of two, centred
        x = 96 + (col + 1) * 136
    stars = [image_button("btn_star_%d" % n, "images/map/level_star", TILE / 2, TILE / 2) for n in (1, 2, 3)]
    return {
        "type": "group", "id": "item%d" % i, "pos": [x, y, 1], "anchor": [0.5, 0.5], "boxsize": [TILE, TILE, 0],
        "children": [
            sprite("spr_bright_bg", "images/map/level_bright.png", TILE / 2, TILE / 2),
            sprite("spr_subitem", "images/map/level_lock.png", TILE / 2, TILE / 2 + 3),
            {"type": "group", "id": "grp_buttons", "pos": [0, 0, 1], "anchor": [0, 1],
             "boxsize": [TILE, TILE, 0],
             "children": [image_button("btn_no_star", "images/map/level_open", TILE / 2, TILE / 2)] + stars},
            label("lbl_level", str(i), TILE / 2, TILE / 2 - 12, 80, 44, 36),
        ],
    }


def panel_layout():
    return {
        "type": "group", "id": "itm_sublevels", "pos": [50, BAR_H + 12, 2, 1], "anchor": [0.5, 1],
        "boxsize": [PANEL_W, PANEL_H, 0],
        "children": [
            sprite("spr_panel", "images/map/panel.png", PANEL_W / 2, PANEL_H / 2),
            label("lbl_title", "", PANEL_W / 2, 62, 480, 56, 36, WHITE),
            label("lbl_hint", "Choose a level", PANEL_W / 2, 146, 480, 36, 26, ACCENT_DARK, bold=False),
            {"type": "group", "id": "lay_level_items", "pos": [0, 0, 1], "anchor": [0, 1],
             "boxsize": [PANEL_W, PANEL_H, 0],
             "children": [level_item(i) for i in range(1, LEVELS_PER_STAGE + 1)]},
            image_button("btn_back", "images/map/btn_wide", PANEL_W / 2, PANEL_H - 84,
                         children=[label("lbl_back", "Back to map", 0, 0, 240, 44, 30, WHITE, 1)]),
            # While the panel is open the scene's corner button is centred on this point, beside
            # the back button and clear of the title and the level buttons.
            {"type": "group", "id": "lay_panel_morecorner", "pos": [PANEL_W - 68, PANEL_H - 84, 1],
             "boxsize": [0, 0, 0]},
        ],
    }


def map_layout(app):
    banner = {
        "type": "group", "id": "grp_banner", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, BAR_H, 3],
        "children": [
            sprite("spr_bar", "images/map/title_bar.png", 50, 0, pos_code=None, anchor=(0.5, 1)),
            image_button("btn_home", "images/btn_home", 64, 54),
            image_button("btn_close", "images/map/btn_close", 64, 54, visible=False),
            label("lbl_title", "Stage Map", 50, 54, 400, 56, 38, pos_code=None),
            dict(label("lbl_poptitle", "", 50, 54, 400, 56, 38, pos_code=None), visible=False),
        ],
    }
    # Positions across the bar are percent of its width, down from its top.
    for child in banner["children"]:
        if child["pos"][2] is None:
            child["pos"] = [child["pos"][0], child["pos"][1], 2, 1]
    return {
        "ver": 3,
        "type": "group", "id": "root", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 100, 1],
        "children": [
            {"type": "scrollview", "id": "scr_map_view", "tui": "ccb/map/scn_map_content.tui", "direction": 1,
             "pos": [50, 50, 4], "anchor": [0.5, 0.5], "boxsize": [100, 100, 1]},
            {"type": "rect", "id": "spr_banner_mask", "color": [246, 239, 227], "pos": [0, 0, 1],
             "anchor": [0, 1], "boxsize": [100, BAR_H, 3]},
            {"type": "sprite", "id": "spr_banner_foot", "image": ["", "images/map/foot.png"],
             "pos": [50, 0, 4], "anchor": [0.5, 0.5]},
            {"type": "group", "id": "lay_sublevels", "pos": [0, 0, 1], "anchor": [0, 1],
             "boxsize": [100, 100, 1], "visible": False,
             "children": [
                 {"type": "rect", "id": "spr_panel_dim", "color": [7, 59, 76], "alpha": 0.55,
                  "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 100, 1]},
                 panel_layout(),
             ]},
            banner,
            # The corner button is centred on this point, in from the right edge.
            {"type": "group", "id": "lay_morecorner", "pos": [52, 200, 2], "boxsize": [0, 0, 0]},
        ],
    }


def popup_layout():
    stars = []
    for n in (1, 2, 3):
        x = CARD_W / 2 + (n - 2) * 104
        y = 196 + (0 if n == 2 else 12)
        stars.append({"type": "group", "id": "grp_star_item%d" % n, "pos": [x, y, 1], "anchor": [0.5, 0.5],
                      "boxsize": [0, 0, 0],
                      "children": [sprite("spr_star_slot%d" % n, "images/map/star_slot.png", 0, 0),
                                   sprite("gamestar_item%d" % n, "images/map/star_big.png", 0, 0)]})
    return {
        "ver": 3,
        "type": "group", "id": "root", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 100, 1],
        "children": [
            {"type": "group", "id": "grp_card", "pos": [50, 50, 4], "anchor": [0.5, 0.5],
             "boxsize": [CARD_W, CARD_H, 0],
             "children": [
                 sprite("spr_card", "images/map/pop_card.png", CARD_W / 2, CARD_H / 2),
                 label("lbl_title", "", CARD_W / 2, 66, 420, 56, 38, WHITE),
                 *stars,
                 label("lbl_text", "Find every word to clear the level", CARD_W / 2, 572, 480, 40, 26,
                       ACCENT_DARK, bold=False),
                 {"type": "group", "id": "grp_btn", "pos": [0, CARD_H - 104, 1], "anchor": [0, 1],
                  "boxsize": [CARD_W, 0, 0],
                  "children": [
                      image_button("btn_cancel", "images/map/btn_cancel", 150, 0,
                                   children=[label("lbl_cancel", "Cancel", 0, 0, 170, 44, 30, TEXT, 1)]),
                      image_button("btn_play", "images/map/btn_play", 386, 0,
                                   children=[label("lbl_play", "Play", 0, 0, 170, 50, 38, WHITE, 1)]),
                  ]},
                 image_button("btn_close", "images/map/btn_close", CARD_W - 26, 26),
             ]},
            # The stage picture is put at the centre of the screen, which is the card's centre.
            {"type": "group", "id": "grp_showicon", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 100, 1],
             "children": [sprite("spr_stage_test", "images/map/play/stage_1.png", 50, 50, pos_code=4)]},
        ],
    }


def write_json(obj, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    shared = os.path.join(res, "res", "images", "map")
    for app in MAP_APPS:
        write_png(map_picture(app), os.path.join(res, "apps", app, "res", "images", "map", "map.png"), True)
        ccb = os.path.join(res, "apps", app, "res", "ccb", "map")
        write_json(map_layout(app), os.path.join(ccb, "scn_map.tui"))
        write_json(map_content(app), os.path.join(ccb, "scn_map_content.tui"))
        write_json(popup_layout(), os.path.join(ccb, "pop_map_play.tui"))
    write_png(icon_sheet(), os.path.join(shared, "world_icons.png"))
    write_png(from_canvas(stage_icon(1, False)), os.path.join(shared, "01_o.png"))
    write_png(bright_ring(ICON + 30), os.path.join(shared, "bright_bg.png"))
    write_png(small_star(30), os.path.join(shared, "star_s.png"))
    write_png(small_star(84), os.path.join(shared, "star_big.png"))
    write_png(star_slot(84), os.path.join(shared, "star_slot.png"))
    write_png(later_card(), os.path.join(shared, "later.png"))
    write_png(title_bar(), os.path.join(shared, "title_bar.png"))
    write_png(foot_strip(), os.path.join(shared, "foot.png"))
    plate = card(60, 40, 16, FACE, EDGE)
    write_png(plate, os.path.join(shared, "plate.png"))
    for name, icon, color in (("btn_close", icon_close, ACCENT), ("btn_back", icon_back, ACCENT)):
        write_png(from_canvas(make_art.round_button(icon, color)), os.path.join(shared, name + ".png"))
        write_png(from_canvas(make_art.round_button(icon, darker(color))), os.path.join(shared, name + "_over.png"))
    for name, w, h, color in (("btn_play", 250, 96, RIGHT), ("btn_cancel", 200, 84, EDGE),
                              ("btn_wide", 300, 84, ACCENT)):
        write_png(wide_button(w, h, color), os.path.join(shared, name + ".png"))
        write_png(wide_button(w, h, darker(color)), os.path.join(shared, name + "_over.png"))
    write_png(panel(), os.path.join(shared, "panel.png"))
    write_png(popup_card(), os.path.join(shared, "pop_card.png"))
    for kind, name in (("lock", "level_lock"), ("open", "level_open"), ("star", "level_star")):
        write_png(level_tile(kind), os.path.join(shared, name + ".png"))
        if kind != "lock":
            write_png(level_tile(kind, True), os.path.join(shared, name + "_over.png"))
    write_png(bright_ring(TILE + 26), os.path.join(shared, "level_bright.png"))
    for stage in range(1, STAGES + 1):
        for mood, folder in (("play", "play"), ("clear", "levelclear"), ("failed", "levelfailed")):
            write_png(stage_scene(stage, mood), os.path.join(shared, folder, "stage_%d.png" % stage))


if __name__ == "__main__":
    main()
