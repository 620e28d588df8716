#!/usr/bin/env python3
"""Draws the pictures of the simulator's advert fixture (dev/ad_fixture/images/): three made-up
apps' icons for the embedded slots (140 x 140, "fx_embed_N.png") and the completion rows
(72 x 72, "fx_icon_N.png"), and the full-screen promotion (400 x 600, "fx_screen.png").

Usage: tools/art/make_ad_fixture.py [fixture folder]   (default: dev/ad_fixture of this checkout)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art as art  # noqa: E402

# The three apps: a tile game (accent), a wave game (right), a star game (selected).
APPS = [("tiles", art.ACCENT), ("wave", art.RIGHT), ("star", (0xD9, 0xA4, 0x41))]


def star(cx, cy, r_out, r_in):
    points = []
    for i in range(10):
        r = r_out if i % 2 == 0 else r_in
        a = -math.pi / 2 + i * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return art.polygon(points)


def wave(x0, x1, cy, amp, thick, s):
    def inside(x, y):
        if x < x0 or x > x1:
            return False
        mid = cy + amp * math.sin((x - x0) / (x1 - x0) * 2 * math.pi)
        return abs(y - mid) <= thick / 2
    return inside


def symbol(c, kind, ox, oy, s):
    """Draws the app's symbol into the square (ox, oy, s) of canvas c."""
    if kind == "tiles":
        t = s * 0.26
        for i, (dx, dy) in enumerate([(0.16, 0.40), (0.37, 0.30), (0.58, 0.40)]):
            x, y = ox + dx * s, oy + dy * s
            c.fill(art.rrect(x, y + s * 0.03, x + t, y + t + s * 0.03, s * 0.05), (0, 0, 0), art.SHADOW_ALPHA)
            c.fill(art.rrect(x, y, x + t, y + t, s * 0.05), art.FACE)
    elif kind == "wave":
        for k, alpha in ((0, 1.0), (1, 0.6)):
            c.fill(wave(ox + s * 0.16, ox + s * 0.84, oy + s * (0.42 + 0.18 * k), s * 0.08, s * 0.09, s), art.FACE,
                   alpha)
    else:
        c.fill(star(ox + s / 2, oy + s * 0.52, s * 0.32, s * 0.14), art.FACE)


def app_icon(size, kind, color):
    c = art.Canvas(size, size)
    r = size * 0.2
    c.fill(art.rrect(1, 1, size - 1, size - 1, r), art.darker(color, 0.85))
    c.fill(art.rrect(1, 1, size - 1, size - size * 0.06, r), color)
    symbol(c, kind, 0, 0, size)
    return c


def screen_promo():
    w, h = 400, 600
    c = art.Canvas(w, h)
    card = art.rrect(0, 0, w, h, 24)
    top, bottom = art.WASH_TOP, art.WASH_BOTTOM
    for y in range(h):
        t = y / (h - 1)
        color = tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))
        c.fill(lambda x, yy, y0=y: card(x, yy) and y0 <= yy < y0 + 1, color, 1.0, (0, y, w, y + 1))
    # Hills at the foot.
    for layer, color in enumerate([art.darker(art.RIGHT, 1.15), art.RIGHT, art.darker(art.RIGHT, 0.8)]):
        base = 420 + layer * 45
        amp = 18 + layer * 6

        def hill(x, y, base=base, amp=amp, layer=layer):
            return card(x, y) and y >= base + amp * math.sin(x / w * (2.2 + layer) * math.pi + layer)
        c.fill(hill, color)
    # The app's icon and its word tiles.
    icon = app_icon(168, "tiles", art.ACCENT)
    c.blit(icon, (w - 168) // 2, 70)
    for i in range(4):
        x = 62 + i * 72
        art.draw_tile(c, x, 280, art.SELECTED if i == 1 else art.FACE, art.EDGE)
    # A play pill.
    c.fill(art.rrect(110, 508, 290, 568, 30), (0, 0, 0), art.SHADOW_ALPHA)
    c.fill(art.rrect(110, 504, 290, 564, 30), art.WRONG)
    c.fill(art.polygon([(188, 518), (188, 550), (216, 534)]), art.WHITE)
    return c


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "dev",
                                                              "ad_fixture")
    out = os.path.join(root, "images")
    for n, (kind, color) in enumerate(APPS, start=1):
        art.write_png(app_icon(140, kind, color), os.path.join(out, "fx_embed_%d.png" % n))
        art.write_png(app_icon(72, kind, color), os.path.join(out, "fx_icon_%d.png" % n))
    art.write_png(screen_promo(), os.path.join(out, "fx_screen.png"))


if __name__ == "__main__":
    main()
