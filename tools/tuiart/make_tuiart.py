#!/usr/bin/env python3
"""Draws the art of the framework's own layouts (resources/tiltmoss/images/):

  alert_panel.png        the alert popup's panel: a paper face with an edge and a soft shadow
  alert_btn.png          the alert popup's button
  alert_btn_over.png     the same button one step darker, for the pressed look

Flat rounded rectangles on the project palette, antialiased by 4 x 4 supersampling at their
edges. Nothing random and no timestamps: a run writes the same bytes every time.

Usage: tools/tuiart/make_tuiart.py [resources folder]   (default: resources/ of this checkout)
"""
import os
import struct
import sys
import zlib

FACE = (0xFF, 0xF8, 0xEC)
EDGE = (0xD9, 0xC3, 0xA0)
ACCENT = (0x11, 0x8A, 0xB2)
SHADOW = (0x00, 0x00, 0x00)
SHADOW_ALPHA = 0x26 / 255.0


def darker(c, f=0.82):
    return tuple(int(round(v * f)) for v in c)


def inside_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def blend(self, i, color, alpha):
        p = self.px[i]
        da = p[3]
        oa = alpha + da * (1 - alpha)
        if oa <= 0:
            return
        for k in range(3):
            p[k] = (color[k] / 255.0 * alpha + p[k] * da * (1 - alpha)) / oa
        p[3] = oa

    def round_rect(self, x0, y0, x1, y1, r, color, alpha=1.0):
        for y in range(max(0, int(y0)), min(self.h, int(y1) + 1)):
            for x in range(max(0, int(x0)), min(self.w, int(x1) + 1)):
                corners = sum(inside_round_rect(x + dx, y + dy, x0, y0, x1, y1, r) for dx in (0, 1) for dy in (0, 1))
                if corners == 4:
                    cov = 1.0
                elif corners == 0 and not inside_round_rect(x + 0.5, y + 0.5, x0, y0, x1, y1, r):
                    continue
                else:
                    cov = sum(inside_round_rect(x + (i + 0.5) / 4, y + (j + 0.5) / 4, x0, y0, x1, y1, r)
                              for i in range(4) for j in range(4)) / 16.0
                if cov > 0:
                    self.blend(y * self.w + x, color, alpha * cov)

    def png(self):
        rows = b""
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                row += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))
            rows += bytes(row)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


def panel(w, h):
    c = Canvas(w, h)
    # Shadow below and a little to the side; then the edge; then the face a step inside it.
    c.round_rect(4, 8, w - 4, h - 1, 24, SHADOW, SHADOW_ALPHA)
    c.round_rect(2, 2, w - 6, h - 8, 22, EDGE)
    c.round_rect(5, 5, w - 9, h - 14, 19, FACE)
    return c


def button(w, h, color):
    c = Canvas(w, h)
    c.round_rect(0, 3, w - 1, h - 1, 18, darker(color, 0.7))  # bottom edge for depth
    c.round_rect(0, 0, w - 1, h - 5, 18, color)
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    out = os.path.join(res, "tiltmoss", "images")
    os.makedirs(out, exist_ok=True)
    files = {
        "alert_panel.png": panel(520, 380),
        "alert_btn.png": button(200, 72, ACCENT),
        "alert_btn_over.png": button(200, 72, darker(ACCENT)),
    }
    for name, canvas in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(canvas.png())
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
