#!/usr/bin/env python3
"""Draws the framework's images for the makers' own promotions: the full-screen promotion's
close button ("tiltmoss/images/ad_screen/btn_close.png" and its pressed look "_o"), and the
embedded slot's frame ("ad_embed/spr_frame.png", a rounded ring drawn over the picture) and mask
("ad_embed/mask_embed.png", white where the picture shows), and the task wall's list: the card
behind it ("bg_popup_rect.png", cut as a nine-slice with 100 px insets), the separator line
("spr_line.png"), its close button, the action buttons of the rows ("ad_task/btn_*.png", the
label is drawn by the list), the icons of the rows ("ad_task/spr_task_*.png") and the app icon
the rating row shows ("Icon-xhdpi.png" at the resource root); the more-apps list (on the same card
and line) with its close button ("ad_more/btn_close.png"), price button ("ad_more/btn_item.png",
the price is drawn over it) and installed mark ("ad_more/spr_installed.png"), and the corner button
that opens the list ("ad_corner/btn_corner.png"); every button with its pressed look "_o"; and the
completion popup's close button and app rows ("scn_complete/btn_close.png", "scn_complete/btn_ad.png",
each with "_o"); and the promotion bar's images and geometry files ("ad_xbar/...", one set for
portrait "p" and one for landscape "l").

Usage: tools/art/make_ads.py [resources folder]   (default: resources/ of this checkout)
"""
import json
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


# The task wall.

FACEBOOK = (0x3B, 0x59, 0x98)
TWITTER = (0x1D, 0x9B, 0xF0)
BUTTON_W, BUTTON_H = 150, 64
ICON = 100


def popup_card():
    s = 300
    c = art.Canvas(s, s)
    c.fill(art.rrect(6, 10, s - 6, s - 2, 24), (0, 0, 0), art.SHADOW_ALPHA)
    c.fill(art.rrect(6, 6, s - 6, s - 6, 24), art.EDGE)
    c.fill(art.rrect(9, 9, s - 9, s - 9, 22), art.FACE)
    return c


def line():
    c = art.Canvas(64, 4)
    c.fill(art.rrect(0, 1, 64, 3, 0), art.EDGE)
    return c


def pill(color):
    c = art.Canvas(BUTTON_W, BUTTON_H)
    r = (BUTTON_H - 6) / 2
    c.fill(art.rrect(2, 5, BUTTON_W - 2, BUTTON_H - 1, r), (0, 0, 0), art.SHADOW_ALPHA)
    c.fill(art.rrect(2, 2, BUTTON_W - 2, BUTTON_H - 4, r), art.darker(color, 0.8))
    c.fill(art.rrect(2, 2, BUTTON_W - 2, BUTTON_H - 7, r), color)
    return c


def tile(color):
    c = art.Canvas(ICON, ICON)
    c.fill(art.rrect(4, 7, ICON - 4, ICON - 1, 22), (0, 0, 0), art.SHADOW_ALPHA)
    c.fill(art.rrect(4, 4, ICON - 4, ICON - 4, 22), color)
    return c


def glyph_play(c):
    c.fill(art.polygon([(40, 30), (40, 70), (72, 50)]), art.WHITE)
    c.fill(art.minus(art.rrect(22, 22, 78, 78, 12), art.rrect(27, 27, 73, 73, 8)), art.WHITE, 0.55)


def glyph_f(c, ox=0.0):
    stem = art.rrect(44 + ox, 34, 56 + ox, 82, 2)
    hook = art.minus(art.rrect(44 + ox, 20, 74 + ox, 48, 14), art.rrect(56 + ox, 32, 80 + ox, 60, 4))
    bar = art.rrect(36 + ox, 44, 68 + ox, 55, 2)
    c.fill(art.union(stem, hook, bar), art.WHITE)


def glyph_share_arrow(c, ox, oy):
    c.fill(art.circle(ox, oy, 15), art.WHITE)
    c.fill(art.polygon([(ox - 8, oy + 6), (ox - 8, oy - 2), (ox + 1, oy - 2), (ox + 1, oy - 8),
                        (ox + 10, oy + 1), (ox + 1, oy + 10), (ox + 1, oy + 4), (ox - 2, oy + 4)]), FACEBOOK)


def glyph_bird(c):
    body = art.union(art.circle(50, 56, 20), art.circle(64, 40, 11))
    wing = art.polygon([(28, 36), (48, 50), (40, 62)])
    beak = art.polygon([(72, 34), (82, 30), (74, 42)])
    tail = art.polygon([(22, 64), (36, 58), (34, 72)])
    c.fill(art.union(body, wing, beak, tail), art.WHITE)
    c.fill(art.circle(66, 38, 2.5), TWITTER)


def glyph_friends(c):
    c.fill(art.circle(38, 38, 11), art.WHITE)
    c.fill(art.rrect(20, 52, 56, 78, 12), art.WHITE)
    c.fill(art.circle(62, 42, 9), art.WHITE, 0.85)
    c.fill(art.rrect(48, 55, 76, 78, 10), art.WHITE, 0.85)
    plus = art.union(art.rrect(72, 20, 78, 40, 1), art.rrect(65, 27, 85, 33, 1))
    c.fill(plus, art.WHITE)


def task_icon(color, draw):
    c = tile(color)
    draw(c)
    return c


def app_icon():
    s = 96
    c = art.Canvas(s, s)
    c.fill(art.rrect(0, 0, s, s, 20), art.ACCENT)
    c.fill(art.rrect(18, 20, 78, 80, 8), art.EDGE)
    c.fill(art.rrect(18, 17, 78, 76, 8), art.FACE)
    w = art.polygon([(26, 28), (34, 28), (40, 56), (45, 38), (51, 38), (56, 56), (62, 28), (70, 28),
                     (60, 68), (53, 68), (48, 50), (43, 68), (36, 68)])
    c.fill(w, art.TEXT)
    return c


def task_wall(root):
    images = os.path.join(root, "tiltmoss", "images")
    art.write_png(popup_card(), os.path.join(images, "bg_popup_rect.png"))
    art.write_png(line(), os.path.join(images, "spr_line.png"))
    task = os.path.join(images, "ad_task")
    art.write_png(art.round_button(icon_close, art.ACCENT_DARK, 64), os.path.join(task, "btn_close.png"))
    art.write_png(art.round_button(icon_close, art.darker(art.ACCENT_DARK), 64), os.path.join(task, "btn_close_o.png"))
    buttons = {"free": art.RIGHT, "play": art.ACCENT, "rate": art.ACCENT_DARK, "connect": FACEBOOK,
               "share": FACEBOOK, "invite": art.RIGHT}
    for name, color in buttons.items():
        art.write_png(pill(color), os.path.join(task, "btn_%s.png" % name))
        art.write_png(pill(art.darker(color)), os.path.join(task, "btn_%s_o.png" % name))
    art.write_png(task_icon(art.ACCENT, glyph_play), os.path.join(task, "spr_task_vidoeads.png"))
    art.write_png(task_icon(FACEBOOK, glyph_f), os.path.join(task, "spr_task_fbc.png"))
    art.write_png(task_icon(FACEBOOK, lambda c: (glyph_f(c, -8), glyph_share_arrow(c, 72, 70))),
                  os.path.join(task, "spr_task_fbs.png"))
    art.write_png(task_icon(TWITTER, glyph_bird), os.path.join(task, "spr_task_tws.png"))
    art.write_png(task_icon(FACEBOOK, glyph_friends), os.path.join(task, "spr_task_tfi.png"))
    art.write_png(app_icon(), os.path.join(root, "Icon-xhdpi.png"))
# The promotion bar: a card along the bottom of the screen with a recessed track in which the
# tiles scroll, and a round more button on its right. The geometry files say where each part
# goes; the images are drawn from the same numbers.

XBAR_TILE = 160  # tile spacing; the tile card is 8 px narrower
XBAR_TRACK_H = 140


def xbar_geometry(width):
    """The bar's geometry for a bar width: as many tiles as fit beside the more button."""
    show = (width - 14 - 126) // XBAR_TILE
    content_w = show * XBAR_TILE
    return {
        "xbar_width": width, "xbar_height": 160, "xbar_bottom_space": 10,
        "xbar_morebtn_x": 14 + content_w + (width - 14 - content_w) // 2, "xbar_morebtn_y": 80,
        "xbar_content_x": 14, "xbar_content_y": 10,
        "xbar_content_width": content_w, "xbar_content_height": XBAR_TRACK_H,
        "xbar_show_num": show, "xbar_ad_width": XBAR_TILE, "xbar_ad_y": 70,
        "xbar_icon_x": 40, "xbar_icon_y": 8,
        "xbar_title_width": 140, "xbar_title_x": 6, "xbar_title_y": 110,
    }


def xbar_background(g):
    w, h = g["xbar_width"], g["xbar_height"]
    c = art.Canvas(w, h)
    c.fill(art.rrect(2, 5, w - 2, h, 26), (0, 0, 0), art.SHADOW_ALPHA)
    c.fill(art.rrect(2, 2, w - 2, h - 3, 26), art.EDGE)
    c.fill(art.rrect(2, 2, w - 2, h - 7, 26), art.FACE)
    x0, y0 = g["xbar_content_x"] - 4, g["xbar_content_y"] - 4
    x1, y1 = x0 + g["xbar_content_width"] + 8, y0 + g["xbar_content_height"] + 4
    c.fill(art.rrect(x0, y0, x1, y1, 20), art.EDGE, 0.55, (x0, y0, x1, y1))
    c.fill(art.rrect(x0, y0 + 3, x1, y1, 20), art.WASH_BOTTOM, 1.0, (x0, y0, x1, y1))
    return c


def xbar_mask(g):
    w, h = g["xbar_content_width"], g["xbar_content_height"]
    c = art.Canvas(w, h, (0, 0, 0, 1.0))
    c.fill(art.rrect(0, 0, w, h, 16), art.WHITE)
    return c


def xbar_tile():
    w, h = XBAR_TILE - 8, XBAR_TRACK_H - 4
    c = art.Canvas(w, h)
    c.fill(art.rrect(1, 4, w - 1, h, 16), (0, 0, 0), art.SHADOW_ALPHA)
    c.fill(art.rrect(1, 1, w - 1, h - 2, 16), art.EDGE)
    c.fill(art.rrect(1, 1, w - 1, h - 5, 16), art.FACE)
    return c


def icon_more(s):
    """Four rounded squares: the other apps."""
    a, b, t = s * 0.29, s * 0.53, s * 0.18
    return art.union(*(art.rrect(x, y, x + t, y + t, s * 0.04) for x in (a, b) for y in (a, b)))


def xbar(root):
    out = os.path.join(root, "tiltmoss", "images", "ad_xbar")
    for orientation, width in (("p", 620), ("l", 1100)):
        g = xbar_geometry(width)
        with open(os.path.join(out, "xbar_cfg_" + orientation + ".jsn"), "w") as f:
            json.dump(g, f, indent=2)
            f.write("\n")
        art.write_png(xbar_background(g), os.path.join(out, "bg_xbar_" + orientation + ".png"))
        art.write_png(xbar_mask(g), os.path.join(out, "mask_xbar_" + orientation + ".png"))
    art.write_png(xbar_tile(), os.path.join(out, "bg_ad.png"))
    art.write_png(art.round_button(icon_more, art.ACCENT, 100), os.path.join(out, "btn_more.png"))
    art.write_png(art.round_button(icon_more, art.darker(art.ACCENT), 100), os.path.join(out, "btn_more_o.png"))


# The more-apps list and its corner button.

ITEM_W, ITEM_H = 132, 58


def item_button(color):
    c = art.Canvas(ITEM_W, ITEM_H)
    c.fill(art.rrect(0, 4, ITEM_W, ITEM_H, 16), (0, 0, 0), art.SHADOW_ALPHA)
    c.fill(art.rrect(0, 0, ITEM_W, ITEM_H - 4, 16), color)
    c.fill(art.rrect(3, 3, ITEM_W - 3, (ITEM_H - 4) / 2, 12), art.WHITE, 0.12)
    return c


def icon_check(w, h):
    t = 4.5
    pts = [(0.00, 0.55), (0.35, 0.88), (1.00, 0.12)]
    size = h * 0.55
    x0, y0 = (w - size) / 2, (h - 4 - size) / 2

    def seg(a, b):
        (ax, ay), (bx, by) = a, b
        ax, ay, bx, by = x0 + ax * size, y0 + ay * size, x0 + bx * size, y0 + by * size
        dx, dy = bx - ax, by - ay
        n = (dx * dx + dy * dy) ** 0.5
        nx, ny = -dy / n * t / 2, dx / n * t / 2
        return art.union(art.polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)]),
                         art.circle(ax, ay, t / 2), art.circle(bx, by, t / 2))

    return art.union(seg(pts[0], pts[1]), seg(pts[1], pts[2]))


def installed_mark():
    c = art.Canvas(ITEM_W, ITEM_H)
    c.fill(art.rrect(1, 1, ITEM_W - 1, ITEM_H - 5, 16), art.RIGHT, 0.16)
    c.fill(art.minus(art.rrect(1, 1, ITEM_W - 1, ITEM_H - 5, 16), art.rrect(4, 4, ITEM_W - 4, ITEM_H - 8, 13)),
           art.RIGHT)
    c.fill(icon_check(ITEM_W, ITEM_H), art.RIGHT)
    return c


def icon_apps(s):
    q, g = s * 0.15, s * 0.05
    cells = []
    for i in (0, 1):
        for j in (0, 1):
            x0 = s * 0.5 - q - g / 2 + i * (q + g)
            y0 = s * 0.5 - q - g / 2 + j * (q + g)
            cells.append(art.rrect(x0, y0, x0 + q, y0 + q, s * 0.035))
    return art.union(*cells)


def more_apps(root):
    images = os.path.join(root, "tiltmoss", "images")
    more = os.path.join(images, "ad_more")
    art.write_png(art.round_button(icon_close, art.ACCENT_DARK, 64), os.path.join(more, "btn_close.png"))
    art.write_png(art.round_button(icon_close, art.darker(art.ACCENT_DARK), 64), os.path.join(more, "btn_close_o.png"))
    art.write_png(item_button(art.ACCENT), os.path.join(more, "btn_item.png"))
    art.write_png(item_button(art.darker(art.ACCENT)), os.path.join(more, "btn_item_o.png"))
    art.write_png(installed_mark(), os.path.join(more, "spr_installed.png"))
    corner = os.path.join(images, "ad_corner")
    art.write_png(art.round_button(icon_apps, art.ACCENT, 84), os.path.join(corner, "btn_corner.png"))
    art.write_png(art.round_button(icon_apps, art.darker(art.ACCENT), 84), os.path.join(corner, "btn_corner_o.png"))
# The completion popup. A row is a card whose upper band (tile face) carries the app's name in
# dark grey and whose lower band (accent) its description in white; the picture sits on the left.
ROW_W, ROW_H = 560, 100


def complete_row(face, band):
    c = art.Canvas(ROW_W, ROW_H + 4)
    r = 18
    c.fill(art.rrect(2, 4, ROW_W - 2, ROW_H + 3, r), (0, 0, 0), art.SHADOW_ALPHA)
    card = art.rrect(2, 1, ROW_W - 2, ROW_H, r)
    c.fill(card, band)
    c.fill(lambda x, y: card(x, y) and y < 56, face)
    c.fill(lambda x, y: card(x, y) and 54 <= y < 56, art.EDGE)
    # The picture's seat: a soft well behind the 72 x 72 image.
    c.fill(art.rrect(72 - 42, 50 - 42, 72 + 42, 50 + 42, 14), art.EDGE, 0.9)
    c.fill(art.rrect(72 - 39, 50 - 39, 72 + 39, 50 + 39, 12), face)
    return c


def complete_popup(root):
    out = os.path.join(root, "tiltmoss", "images", "scn_complete")
    # On the popup's near-black backdrop the close button takes the lighter accent.
    art.write_png(art.round_button(icon_close, art.ACCENT, 64), os.path.join(out, "btn_close.png"))
    art.write_png(art.round_button(icon_close, art.darker(art.ACCENT), 64), os.path.join(out, "btn_close_o.png"))
    art.write_png(complete_row(art.FACE, art.ACCENT), os.path.join(out, "btn_ad.png"))
    art.write_png(complete_row(art.darker(art.FACE, 0.9), art.darker(art.ACCENT)), os.path.join(out, "btn_ad_o.png"))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources")
    out = os.path.join(root, "tiltmoss", "images", "ad_screen")
    art.write_png(art.round_button(icon_close, art.ACCENT_DARK, 64), os.path.join(out, "btn_close.png"))
    art.write_png(art.round_button(icon_close, art.darker(art.ACCENT_DARK), 64), os.path.join(out, "btn_close_o.png"))
    embed = os.path.join(root, "tiltmoss", "images", "ad_embed")
    art.write_png(embed_frame(), os.path.join(embed, "spr_frame.png"))
    art.write_png(embed_mask(), os.path.join(embed, "mask_embed.png"))
    task_wall(root)
    more_apps(root)
    complete_popup(root)
    xbar(root)


if __name__ == "__main__":
    main()
