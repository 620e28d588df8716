#!/usr/bin/env python3
"""Draws the picture shared with the app, "share.jpg" of each game type (1200 x 630, the shape
of a link card): the paper wash, gentle hills and a sun in the game type's hue, the game's
logo from its letter tiles in the middle, and a row of blank tiles under it.

Written as PPM and encoded with cjpeg at a fixed quality, so a run regenerates the same bytes.

Usage: tools/art/make_share.py [resources folder]   (default: resources/ of this checkout)
Needs: python3, cjpeg (apt-get install libjpeg-turbo-progs).
"""
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import EDGE, FACE, SHADOW_ALPHA, WASH_BOTTOM, WASH_TOP, Canvas, lerp, rrect  # noqa: E402
from make_menu import GAMES, TILE, logo_sheet  # noqa: E402

W, H = 1200, 630


def card(hue, word, ink):
    c = Canvas(W, H)
    for y in range(H):
        r, g, b = (v / 255.0 for v in lerp(WASH_TOP, WASH_BOTTOM, y / (H - 1)))
        for x in range(W):
            c.px[y * W + x] = [r, g, b, 1.0]
    # A pale sun and two soft hills in the game's hue.
    sun = lerp(hue, (255, 255, 255), 0.72)
    c.fill(lambda x, y: (x - 1040) ** 2 + (y - 110) ** 2 <= 62 ** 2, sun, 1.0, (970, 40, 1110, 180))
    for k, (base, amp, freq, phase, mix) in enumerate(((470, 30, 1.6, 0.4, 0.62), (530, 24, 2.3, 2.1, 0.42))):
        color = lerp(hue, (255, 255, 255), mix)
        for x in range(W):
            top = base + amp * math.sin(x / W * freq * 2 * math.pi + phase)
            ty = int(math.floor(top))
            if 0 <= ty < H:
                c.blend(x, ty, color, 1 - (top - ty))
            for y in range(max(0, ty + 1), H):
                c.blend(x, y, color, 1.0)
    logo = logo_sheet(word, hue, ink)
    c.blit(logo, (W - logo.w) // 2, 200)
    # Blank letter tiles under the logo, as on a table.
    n, t, gap = 5, 56, 14
    x0 = (W - (n * t + (n - 1) * gap)) // 2
    for i in range(n):
        ox, oy = x0 + i * (t + gap), 330
        c.fill(rrect(ox, oy + 3, ox + t, oy + t + 1, 7), (0, 0, 0), SHADOW_ALPHA, (ox - 2, oy, ox + t + 2, oy + t + 4))
        c.fill(rrect(ox, oy, ox + t, oy + t - 1, 7), EDGE, 1.0, (ox - 2, oy - 2, ox + t + 2, oy + t + 2))
        c.fill(rrect(ox, oy, ox + t, oy + t - 4, 7), FACE, 1.0, (ox - 2, oy - 2, ox + t + 2, oy + t + 2))
    return c


def write_jpeg(canvas, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "share.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (canvas.w, canvas.h))
            f.write(bytes(max(0, min(255, int(round(v * 255)))) for p in canvas.px for v in p[:3]))
        with open(path, "wb") as out:
            subprocess.run(["cjpeg", "-quality", "88", "-optimize", ppm], stdout=out, check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    for app, (word, hue, ink, _form) in sorted(GAMES.items()):
        write_jpeg(card(hue, word, ink), os.path.join(res, "apps", app, "share.jpg"))


if __name__ == "__main__":
    main()
