#!/usr/bin/env python3
"""Draws the framework's images for the makers' own promotions: the full-screen promotion's
close button ("tiltmoss/images/ad_screen/btn_close.png" and its pressed look "_o"), and the
embedded slot's frame ("ad_embed/spr_frame.png", a rounded ring drawn over the picture) and mask
("ad_embed/mask_embed.png", white where the picture shows).

Usage: tools/art/make_ads.py [resources folder]   (default: resources/ of this checkout)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art as art  # noqa: E402


def icon_close(s):
    t = s * 0.07
    a, b = s * 0.32, s * 0.68
    bar1 = art.polygon([(a - t, a + t), (a + t, a - t), (b + t, b - t), (b - t, b + t)])
    bar2 = art.polygon([(b - t, a - t), (b + t, a + t), (a + t, b + t), (a - t, b - t)])
    return art.union(bar1, bar2)


EMBED = 140  # the slot's picture size in the menu's promotion cells


def embed_frame():
    c = art.Canvas(EMBED, EMBED)
    ring = art.minus(art.rrect(0, 0, EMBED, EMBED, 24), art.rrect(6, 6, EMBED - 6, EMBED - 6, 19))
    c.fill(ring, art.EDGE)
    c.fill(art.minus(art.rrect(6, 6, EMBED - 6, EMBED - 6, 19), art.rrect(8, 8, EMBED - 8, EMBED - 8, 17)),
           art.darker(art.EDGE), 0.5)
    return c


def embed_mask():
    c = art.Canvas(EMBED, EMBED, (0, 0, 0, 1.0))
    c.fill(art.rrect(6, 6, EMBED - 6, EMBED - 6, 19), art.WHITE)
    return c


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources")
    out = os.path.join(root, "tiltmoss", "images", "ad_screen")
    art.write_png(art.round_button(icon_close, art.ACCENT_DARK, 64), os.path.join(out, "btn_close.png"))
    art.write_png(art.round_button(icon_close, art.darker(art.ACCENT_DARK), 64), os.path.join(out, "btn_close_o.png"))
    embed = os.path.join(root, "tiltmoss", "images", "ad_embed")
    art.write_png(embed_frame(), os.path.join(embed, "spr_frame.png"))
    art.write_png(embed_mask(), os.path.join(embed, "mask_embed.png"))


if __name__ == "__main__":
    main()
