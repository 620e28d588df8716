#!/usr/bin/env python3
"""Draws the game scene's art: key sheet, word bars, buttons, hand, header, tip, background
and the stage pictures.

Flat shapes on a paper-tile palette, antialiased by 4 x 4 supersampling at edges. Everything
is computed here (no random numbers beyond a seeded generator of our own, no timestamps in
the files), so a run regenerates the same bytes. PNGs are written by this script; the stage
pictures are written as PPM and encoded with cjpeg at a fixed quality.

Usage: tools/art/make_art.py [resources folder]   (default: resources/ of this checkout)
Needs: python3, cjpeg (apt-get install libjpeg-turbo-progs) for the stage pictures.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

# Palette (sRGB)
WASH_TOP = (0xF6, 0xEF, 0xE3)
WASH_BOTTOM = (0xEA, 0xDC, 0xC6)
FACE = (0xFF, 0xF8, 0xEC)
EDGE = (0xD9, 0xC3, 0xA0)
SELECTED = (0xFF, 0xD1, 0x66)
HINT = (0x06, 0xD6, 0xA0)
WRONG = (0xEF, 0x47, 0x6F)
RIGHT = (0x2A, 0x9D, 0x8F)
TEXT = (0x3D, 0x2C, 0x1E)
ACCENT = (0x11, 0x8A, 0xB2)
ACCENT_DARK = (0x07, 0x3B, 0x4C)
WHITE = (0xFF, 0xFF, 0xFF)
SHADOW_ALPHA = 0x26 / 255.0
STAR_RIM = (0xD9, 0xA4, 0x41)  # the gold rim of stars and badges


def darker(c, f=0.82):
    return tuple(int(round(v * f)) for v in c)


class Canvas:
    """Straight-alpha RGBA canvas of floats 0..1 with 'over' compositing."""

    def __init__(self, w, h, fill=(0, 0, 0, 0.0)):
        self.w, self.h = w, h
        r, g, b, a = fill
        self.px = [[r / 255.0, g / 255.0, b / 255.0, a] for _ in range(w * h)]

    def blend(self, x, y, color, alpha):
        if alpha <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        p = self.px[y * self.w + x]
        sr, sg, sb = (c / 255.0 for c in color)
        da = p[3]
        oa = alpha + da * (1 - alpha)
        if oa <= 0:
            return
        for i, s in enumerate((sr, sg, sb)):
            p[i] = (s * alpha + p[i] * da * (1 - alpha)) / oa
        p[3] = oa

    def fill(self, inside, color, alpha=1.0, box=None):
        """Fills the shape given by inside(x, y) (pixel-space floats), antialiased."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                corners = sum(inside(x + dx, y + dy) for dx in (0.0, 1.0) for dy in (0.0, 1.0))
                if corners == 4 and inside(x + 0.5, y + 0.5):
                    cov = 1.0
                elif corners == 0 and not inside(x + 0.5, y + 0.5):
                    cov = 0.0
                else:
                    cov = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4)
                              for i in range(4) for j in range(4)) / 16.0
                if cov > 0:
                    self.blend(x, y, color, alpha * cov)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y * other.w + x]
                if p[3] > 0:
                    self.blend(ox + x, oy + y, tuple(int(round(c * 255)) for c in p[:3]), p[3])

    def rgba_bytes(self):
        out = bytearray()
        for y in range(self.h):
            out.append(0)  # filter: none
            for x in range(self.w):
                p = self.px[y * self.w + x]
                out += bytes(max(0, min(255, int(round(c * 255)))) for c in p)
        return bytes(out)


def write_png(canvas, path):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    os.makedirs(os.path.dirname(path), exist_ok=True)
    head = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + \
        chunk(b"IDAT", zlib.compress(canvas.rgba_bytes(), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


# Shapes as inside(x, y) predicates


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        n, hit = len(points), False
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                hit = not hit
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# Key sheet: 10 x 3 frames of 68 x 68; frames 1..28 plain, 29 hint, 30 selected.


def draw_tile(c, ox, oy, face, edge):
    r = 8
    c.fill(rrect(ox + 2, oy + 4, ox + 66, oy + 67, r), (0, 0, 0), SHADOW_ALPHA,
           (ox, oy, ox + 68, oy + 68))
    c.fill(rrect(ox + 2, oy + 2, ox + 66, oy + 65, r), edge, 1.0, (ox, oy, ox + 68, oy + 68))
    c.fill(rrect(ox + 2, oy + 2, ox + 66, oy + 62, r), face, 1.0, (ox, oy, ox + 68, oy + 68))


def card():
    """Nine-slice source of the popups' cards: 120 x 120, 24 px corners, a soft shadow and an edge at the foot."""
    c = Canvas(120, 120)
    c.fill(rrect(4, 8, 116, 118, 26), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(4, 2, 116, 114, 24), EDGE)
    c.fill(rrect(4, 2, 116, 110, 24), FACE)
    return c


def star_points(cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(earned, size=100):
    c = Canvas(size, size)
    s = size / 100.0
    outer = polygon(star_points(50 * s, 53 * s, 46 * s, 20 * s))
    inner = polygon(star_points(50 * s, 53 * s, 38 * s, 16 * s))
    if earned:
        c.fill(lambda x, y: outer(x - 1, y - 3), (0, 0, 0), SHADOW_ALPHA)
        c.fill(outer, STAR_RIM)
        c.fill(inner, SELECTED)
    else:
        c.fill(outer, STAR_RIM, 0.4)
        c.fill(inner, SELECTED, 0.4)
    return c


def pill(color, w=240, h=96):
    c = Canvas(w, h)
    c.fill(rrect(2, 6, w - 2, h - 1, (h - 8) / 2), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(2, 2, w - 2, h - 5, (h - 8) / 2), color)
    return c


def key_sheet():
    c = Canvas(680, 204)
    plain = Canvas(68, 68)
    draw_tile(plain, 0, 0, FACE, EDGE)
    for frame in range(1, 31):
        ox, oy = ((frame - 1) % 10) * 68, ((frame - 1) // 10) * 68
        if frame == 29:
            draw_tile(c, ox, oy, HINT, darker(HINT))
        elif frame == 30:
            draw_tile(c, ox, oy, SELECTED, darker(SELECTED))
        else:
            c.blit(plain, ox, oy)
    return c


# Word bars: left cap, right cap and a 1-px body, 48 px tall.

BAR_H = 48
CAP_W = 24


def bar_images(color):
    left = Canvas(CAP_W, BAR_H)
    left.fill(circle(CAP_W, BAR_H / 2, BAR_H / 2), color)
    right = Canvas(CAP_W, BAR_H)
    right.fill(circle(0, BAR_H / 2, BAR_H / 2), color)
    body = Canvas(1, BAR_H)
    body.fill(lambda x, y: True, color)
    return left, right, body


# Round buttons with a white icon; the over image is one step darker.


def icon_home(s):
    roof = polygon([(s * 0.22, s * 0.50), (s * 0.50, s * 0.24), (s * 0.78, s * 0.50)])
    walls = rrect(s * 0.30, s * 0.46, s * 0.70, s * 0.76, 2)
    door = rrect(s * 0.45, s * 0.58, s * 0.55, s * 0.77, 1)
    return minus(union(roof, walls), door)


def icon_map(s):
    p1 = polygon([(s * .24, s * .30), (s * .40, s * .24), (s * .40, s * .70), (s * .24, s * .76)])
    p2 = polygon([(s * .43, s * .24), (s * .57, s * .30), (s * .57, s * .76), (s * .43, s * .70)])
    p3 = polygon([(s * .60, s * .30), (s * .76, s * .24), (s * .76, s * .70), (s * .60, s * .76)])
    return union(p1, p2, p3)


def icon_pause(s):
    return union(rrect(s * .33, s * .28, s * .45, s * .72, 3), rrect(s * .55, s * .28, s * .67, s * .72, 3))


def icon_hint(s):
    bulb = circle(s * .5, s * .42, s * .18)
    neck = polygon([(s * .38, s * .50), (s * .62, s * .50), (s * .58, s * .64), (s * .42, s * .64)])
    base = rrect(s * .42, s * .66, s * .58, s * .76, 2)
    return union(bulb, neck, base)


def round_button(icon, color, size=88):
    c = Canvas(size, size)
    c.fill(circle(size / 2, size / 2 + 3, size / 2 - 3), (0, 0, 0), SHADOW_ALPHA)
    c.fill(circle(size / 2, size / 2, size / 2 - 3), color)
    c.fill(icon(size), WHITE)
    return c


# The hand: a pointing finger whose tip is at the top-left corner of the picture.


def hand():
    w, h = 72, 96
    c = Canvas(w, h)
    finger = rrect(4, 2, 24, 58, 10)
    palm = rrect(4, 40, 62, 92, 18)
    knuckles = union(rrect(24, 34, 40, 62, 8), rrect(38, 38, 54, 64, 8), rrect(50, 44, 64, 68, 7))
    shape = union(finger, palm, knuckles)
    grown = lambda x, y: any(shape(x + dx, y + dy) for dx, dy in ((-2, 0), (2, 0), (0, -2), (0, 2)))
    c.fill(lambda x, y: shape(x - 2, y - 3), (0, 0, 0), SHADOW_ALPHA)
    c.fill(grown, TEXT)
    c.fill(shape, WHITE)
    return c


# Header plate behind the title and the buttons.


def header():
    w, h = 640, 120
    c = Canvas(w, h)
    c.fill(rrect(8, -20, 632, 112, 24), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(8, -20, 632, 108, 24), EDGE)
    c.fill(rrect(8, -20, 632, 104, 24), FACE)
    return c


# A tiny 5 x 7 pixel font, enough for the tip's text.
GLYPHS = {
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    " ": ["00000"] * 7,
}


def text_cells(text, cell):
    """Filled squares of the pixel font, (x0, y0) per lit dot, origin at the text's top left."""
    dots = []
    for i, ch in enumerate(text):
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    dots.append(((i * 6 + col) * cell, row * cell))
    return dots, (len(text) * 6 - 1) * cell, 7 * cell


def tip():
    text, cell = "NOT IN THIS LEVEL", 3
    dots, tw, th = text_cells(text, cell)
    w, h = tw + 48, th + 28
    c = Canvas(w, h)
    c.fill(rrect(0, 3, w, h, h / 2), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(0, 0, w, h - 3, h / 2 - 2), ACCENT_DARK)
    ox, oy = 24, (h - 3 - th) // 2
    for x, y in dots:
        for yy in range(cell):
            for xx in range(cell):
                c.blend(ox + x + xx, oy + y + yy, WHITE, 1.0)
    return c


# Full-screen pictures (640 x 1136) drawn by scanline for speed.

SCREEN_W, SCREEN_H = 640, 1136


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def wash_rows(top, bottom):
    return [lerp(top, bottom, y / (SCREEN_H - 1)) for y in range(SCREEN_H)]


def background():
    c = Canvas(SCREEN_W, SCREEN_H)
    rows = wash_rows(WASH_TOP, WASH_BOTTOM)
    for y in range(SCREEN_H):
        r, g, b = (v / 255.0 for v in rows[y])
        for x in range(SCREEN_W):
            c.px[y * SCREEN_W + x] = [r, g, b, 1.0]
    return c


class Lcg:
    """A small seeded generator, so the stage pictures do not depend on Python's own."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.s / 4294967296.0


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return (int(round(r * 255)), int(round(g * 255)), int(round(b * 255)))


def stage_picture(stage):
    """Rolling hills in one hue under a pale sky with a sun: rows of RGB tuples."""
    rnd = Lcg(stage)
    hue = ((stage - 1) * 0.137 + 0.08) % 1.0
    sky_top, sky_bottom = hsv(hue, 0.10, 0.98), hsv(hue, 0.18, 0.95)
    img = [[c] * SCREEN_W for c in wash_rows(sky_top, sky_bottom)]
    sun_x, sun_y, sun_r = 120 + rnd.next() * 400, 180 + rnd.next() * 120, 60
    sun = hsv((hue + 0.5) % 1.0, 0.25, 1.0)
    for y in range(int(sun_y - sun_r) - 1, int(sun_y + sun_r) + 2):
        for x in range(int(sun_x - sun_r) - 1, int(sun_x + sun_r) + 2):
            d = math.hypot(x + 0.5 - sun_x, y + 0.5 - sun_y)
            a = max(0.0, min(1.0, sun_r - d + 0.5))
            if a > 0:
                img[y][x] = lerp(img[y][x], sun, a)
    for layer in range(5):
        base = 520 + layer * 130
        amp = 40 + rnd.next() * 50
        freq = (1.5 + rnd.next() * 2.0) * 2 * math.pi / SCREEN_W
        phase = rnd.next() * 2 * math.pi
        color = hsv(hue, 0.25 + layer * 0.12, 0.92 - layer * 0.1)
        for x in range(SCREEN_W):
            top = base + amp * math.sin(x * freq + phase) + 0.4 * amp * math.sin(x * freq * 2.3 + phase)
            ty = int(math.floor(top))
            if 0 <= ty < SCREEN_H:
                img[ty][x] = lerp(img[ty][x], color, 1 - (top - ty))
            for y in range(max(0, ty + 1), SCREEN_H):
                img[y][x] = color
    return img


def write_jpeg(rows, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "stage.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (SCREEN_W, SCREEN_H))
            for row in rows:
                f.write(bytes(v for px in row for v in px))
        with open(path, "wb") as out:
            subprocess.run(["cjpeg", "-quality", "88", "-optimize", ppm], stdout=out, check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    images = os.path.join(res, "res", "images")
    write_png(key_sheet(), os.path.join(images, "keys.png"))
    for name, color in (("green", RIGHT), ("red", WRONG), ("yellow", SELECTED)):
        left, right, body = bar_images(color)
        write_png(left, os.path.join(images, name + "_left.png"))
        write_png(right, os.path.join(images, name + "_right.png"))
        write_png(body, os.path.join(images, name + "0.png"))
    for name, icon in (("home", icon_home), ("map", icon_map), ("pause", icon_pause),
                       ("hint", icon_hint)):
        write_png(round_button(icon, ACCENT), os.path.join(images, "btn_" + name + ".png"))
        write_png(round_button(icon, darker(ACCENT)), os.path.join(images, "btn_" + name + "_over.png"))
    write_png(hand(), os.path.join(images, "hand.png"))
    write_png(header(), os.path.join(images, "game_header.png"))
    write_png(tip(), os.path.join(images, "not_in_this_stage.png"))
    write_png(background(), os.path.join(images, "bg.png"))
    for stage in range(1, 11):
        write_jpeg(stage_picture(stage), os.path.join(images, "stages", "%d.jpg" % stage))


if __name__ == "__main__":
    main()
