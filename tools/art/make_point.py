#!/usr/bin/env python3
"""Draws the point screens' art and writes their framework layouts.

Images (resources/tiltmoss/images/point/): the point counter's background "bg_total_point.png"
(a square coin badge on the left, a pill for the count to its right), the card of both popups,
the title ribbon, the close button, the free-points row with its gift and its "Get" button,
the two share tiles of the free-points page, the coin and the "already shared" tick.

Layouts (version 3, resources/tiltmoss/tui/): "tiltmoss_point_bg.tui" (the point shop: btn_close,
the container item_content and the counter's place grp_total), "tiltmoss_point_free.tui" (the
shop's free-points row: btn_free) and "tiltmoss_point_pagefree.tui" (the free-points page:
btn_close, btn_facebook and btn_twitter side by side, each with its coin and reward label and
its tick and "Shared" label).

Usage: tools/art/make_point.py [resources folder]   (default: resources/ of this checkout)
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import (ACCENT, ACCENT_DARK, EDGE, FACE, RIGHT, SELECTED, SHADOW_ALPHA, STAR_RIM, TEXT,  # noqa: E402
                      WHITE, Canvas, card, circle, darker, polygon, rrect, union, minus, write_png)

TEXT_RGB = list(TEXT)
WHITE_RGB = list(WHITE)

CARD_W = 560
SHOP_H, FREE_H = 530, 600  # the card's height in the shop and on the free page
TRAY_H = 150
ROW_W, ROW_H = 500, 120
TILE_W, TILE_H = 220, 250
TOTAL_W, TOTAL_H = 200, 56

# ---------------------------------------------------------------- images


def coin(size=48):
    c = Canvas(size, size)
    r = size / 2
    c.fill(circle(r, r + 1.5, r - 2), (0, 0, 0), SHADOW_ALPHA)
    c.fill(circle(r, r, r - 2), STAR_RIM)
    c.fill(circle(r, r - 1, r - 5), SELECTED)
    # a five-pointed star stamped on the face
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = (r - 11) if i % 2 == 0 else (r - 11) * 0.45
        pts.append((r + rr * math.cos(a), r - 1 + rr * math.sin(a)))
    c.fill(polygon(pts), STAR_RIM)
    return c


def total_point():
    """The counter: a square badge (the height) with the coin, then a pill holding the count."""
    c = Canvas(TOTAL_W, TOTAL_H)
    h = TOTAL_H
    c.fill(rrect(h / 2, 8, TOTAL_W - 2, h - 4, (h - 12) / 2), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(h / 2, 6, TOTAL_W - 2, h - 6, (h - 12) / 2), ACCENT_DARK)
    c.fill(rrect(h / 2 + 3, 9, TOTAL_W - 5, h - 9, (h - 18) / 2), darker(ACCENT_DARK, 0.8))
    c.blit(coin(h), 0, 0)
    return c


def tray():
    """Nine-slice source of the shop's item area: a shallow well in the card."""
    c = Canvas(60, 60)
    c.fill(rrect(0, 0, 60, 60, 16), darker(FACE, 0.93))
    c.fill(rrect(0, 3, 60, 60, 16), darker(FACE, 0.96))
    return c


def ribbon(w=420, h=96):
    c = Canvas(w, h)
    tail = 44
    dark = darker(ACCENT_DARK, 0.9)
    for side in (0, 1):
        x0 = 0 if side == 0 else w - tail - 20
        top, bottom = 22, h - 8
        mid = (top + bottom) / 2
        if side == 0:
            shape = polygon([(x0, top), (x0 + tail + 20, top), (x0 + tail + 20, bottom), (x0, bottom), (x0 + 20, mid)])
        else:
            shape = polygon([(x0, top), (x0 + tail + 20, top), (x0 + tail, mid), (x0 + tail + 20, bottom), (x0, bottom)])
        c.fill(shape, dark)
    c.fill(rrect(tail, 8, w - tail, h - 18, 10), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(tail, 4, w - tail, h - 22, 10), ACCENT)
    return c


def icon_close(s):
    t = s * 0.07
    a, b = s * 0.32, s * 0.68
    bar1 = polygon([(a - t, a + t), (a + t, a - t), (b + t, b - t), (b - t, b + t)])
    bar2 = polygon([(b - t, a - t), (b + t, a + t), (a + t, b + t), (a - t, b - t)])
    return union(bar1, bar2)


def close_button(color, size=72):
    c = Canvas(size, size)
    c.fill(circle(size / 2, size / 2 + 3, size / 2 - 3), (0, 0, 0), SHADOW_ALPHA)
    c.fill(circle(size / 2, size / 2, size / 2 - 3), WHITE)
    c.fill(circle(size / 2, size / 2, size / 2 - 7), color)
    c.fill(icon_close(size), WHITE)
    return c


def row():
    c = Canvas(ROW_W, ROW_H)
    c.fill(rrect(2, 6, ROW_W - 2, ROW_H - 1, 18), (0, 0, 0), SHADOW_ALPHA * 0.8)
    c.fill(rrect(2, 2, ROW_W - 2, ROW_H - 4, 18), EDGE)
    c.fill(rrect(4, 4, ROW_W - 4, ROW_H - 7, 16), WHITE)
    return c


def gift(size=84):
    c = Canvas(size, size)
    s = size / 84.0
    box = rrect(10 * s, 34 * s, 74 * s, 78 * s, 6 * s)
    lid = rrect(6 * s, 24 * s, 78 * s, 38 * s, 5 * s)
    c.fill(lambda x, y: box(x, y - 2), (0, 0, 0), SHADOW_ALPHA)
    c.fill(box, RIGHT)
    c.fill(lid, darker(RIGHT, 0.85))
    band = union(rrect(36 * s, 24 * s, 48 * s, 78 * s, 1), rrect(6 * s, 28 * s, 78 * s, 33 * s, 1))
    c.fill(band, SELECTED)
    loop_l = minus(circle(32 * s, 18 * s, 10 * s), circle(32 * s, 18 * s, 5 * s))
    loop_r = minus(circle(52 * s, 18 * s, 10 * s), circle(52 * s, 18 * s, 5 * s))
    c.fill(union(loop_l, loop_r), SELECTED)
    return c


def pill_button(w, h, color):
    c = Canvas(w, h)
    r = (h - 8) / 2
    c.fill(rrect(2, 6, w - 2, h - 1, r), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(2, 2, w - 2, h - 4, r), darker(color, 0.8))
    c.fill(rrect(2, 2, w - 2, h - 8, r), color)
    return c


def icon_share(c, cx, cy, s, color):
    """Three linked dots: the sharing sign."""
    a, b, d = (cx - 18 * s, cy), (cx + 16 * s, cy - 20 * s), (cx + 16 * s, cy + 20 * s)
    t = 4 * s
    for (x0, y0), (x1, y1) in ((a, b), (a, d)):
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy)
        nx, ny = -dy / n * t, dx / n * t
        c.fill(polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]), color)
    for (x, y) in (a, b, d):
        c.fill(circle(x, y, 11 * s), color)


def share_tile(color):
    c = Canvas(TILE_W, TILE_H)
    c.fill(rrect(4, 10, TILE_W - 4, TILE_H - 1, 26), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(4, 4, TILE_W - 4, TILE_H - 6, 26), darker(color, 0.8))
    c.fill(rrect(4, 4, TILE_W - 4, TILE_H - 12, 26), color)
    c.fill(circle(TILE_W / 2, 82, 50), darker(color, 0.86))
    icon_share(c, TILE_W / 2, 82, 1.3, WHITE)
    # the reward strip at the foot, where the coin and its label sit
    c.fill(rrect(22, TILE_H - 82, TILE_W - 22, TILE_H - 30, 22), darker(color, 0.75))
    return c


def tick(size=48):
    c = Canvas(size, size)
    r = size / 2
    c.fill(circle(r, r + 1.5, r - 2), (0, 0, 0), SHADOW_ALPHA)
    c.fill(circle(r, r, r - 2), RIGHT)
    s = size / 48.0
    t = 3.2 * s
    p0, p1, p2 = (13 * s, 25 * s), (21 * s, 33 * s), (36 * s, 16 * s)
    for (x0, y0), (x1, y1) in ((p0, p1), (p1, p2)):
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy)
        nx, ny = -dy / n * t, dx / n * t
        c.fill(polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]), WHITE)
    c.fill(circle(p1[0], p1[1], t), WHITE)
    return c


# ---------------------------------------------------------------- layouts

IMG = "tiltmoss/images/point/"


def sprite(id_, image, pos, anchor=(0.5, 0.5), **extra):
    node = {"type": "sprite", "id": id_, "image": ["", IMG + image], "pos": list(pos), "anchor": list(anchor)}
    node.update(extra)
    return node


def label(id_, text, pos, box, size, color, bold=True, halign=1, anchor=(0.5, 0.5), wrap=False):
    node = {"type": "label", "id": id_, "text": text, "font": "systemFontBold" if bold else "systemFont",
            "fontsize": size, "color": color, "halign": halign, "valign": 1,
            "pos": list(pos), "anchor": list(anchor), "boxsize": [box[0], box[1], 0]}
    if wrap:
        node["wrap"] = True
    return node


def button(id_, image, over, pos, children=(), **extra):
    node = {"type": "button", "id": id_, "pos": list(pos), "anchor": [0.5, 0.5],
            "imagedefault": ["", IMG + image], "imageover": ["", IMG + over]}
    if children:
        node["children"] = list(children)
    node.update(extra)
    return node


def root(children, box=(100, 100, 1)):
    return {"ver": 3, "type": "group", "id": "root", "pos": [0, 0, 0], "anchor": [0, 0],
            "boxsize": list(box), "children": children}


def panel(height, children):
    # Positions inside the panel: [x, y, 1] from its top-left corner, y downward.
    return {"type": "group", "id": "grp_panel", "pos": [50, 50, 4], "anchor": [0.5, 0.5],
            "boxsize": [CARD_W, height, 0], "children": children}


def nine(id_, image, size, box, pos, inset):
    return {"type": "scale9sprite", "id": id_, "image": ["", IMG + image], "imagesize": list(size),
            "insetleft": inset, "insettop": inset, "insetright": inset, "insetbottom": inset,
            "pos": list(pos), "anchor": [0.5, 0.5], "boxsize": [box[0], box[1], 0]}


def card_top(title, height):
    return [
        nine("spr_card", "spr_card.png", (120, 120), (CARD_W, height), (CARD_W / 2, height / 2, 1), 40),
        sprite("spr_ribbon", "spr_ribbon.png", (CARD_W / 2, 20, 1)),
        label("lbl_title", title, (CARD_W / 2, 13, 1), (320, 60), 38, WHITE_RGB),
        button("btn_close", "btn_close.png", "btn_close_o.png", (CARD_W - 30, 30, 1)),
    ]


def shop_layout():
    return root([panel(SHOP_H, card_top("Points", SHOP_H) + [
        {"type": "group", "id": "grp_total", "pos": [CARD_W / 2, 112, 1], "anchor": [0.5, 0.5],
         "boxsize": [TOTAL_W, TOTAL_H, 0]},
        label("lbl_desc", "Spend points on extras in the game.", (CARD_W / 2, 170, 1), (480, 44), 24,
              TEXT_RGB, bold=False),
        nine("spr_tray", "spr_tray.png", (60, 60), (ROW_W + 16, TRAY_H), (CARD_W / 2, 215 + TRAY_H / 2, 1), 20),
        label("lbl_empty", "More ways to earn points are coming soon.", (CARD_W / 2, 215 + TRAY_H / 2, 1),
              (440, 60), 22, [0x8A, 0x74, 0x5C], bold=False, wrap=True),
        {"type": "container", "id": "item_content", "pos": [CARD_W / 2, 215 + (TRAY_H - 130) / 2, 1],
         "anchor": [0.5, 1], "boxsize": [ROW_W + 10, 130, 0]},
        label("lbl_foot", "Come back after each level to earn more.", (CARD_W / 2, SHOP_H - 58, 1), (480, 44),
              22, [0x8A, 0x74, 0x5C], bold=False),
    ])])


def free_row_layout():
    get = button("btn_free", "btn_get.png", "btn_get_o.png", (ROW_W - 86, ROW_H / 2 - 2, 1), [
        label("lbl_free", "Get", (0, -2, 1), (120, 50), 30, WHITE_RGB),
    ])
    return root([
        sprite("spr_row", "spr_row.png", (ROW_W / 2, ROW_H / 2, 1)),
        sprite("spr_gift", "spr_gift.png", (62, ROW_H / 2 - 4, 1)),
        label("lbl_free_title", "Free Points", (118, 34, 1), (230, 40), 30, TEXT_RGB, halign=0, anchor=(0, 0.5)),
        label("lbl_free_desc", "Complete a task", (118, 72, 1), (230, 34), 22, [0x8A, 0x74, 0x5C], bold=False,
              halign=0, anchor=(0, 0.5)),
        get,
    ], box=(ROW_W, ROW_H, 0))


def tile(service, title, image, x):
    # Children of a button measure from its centre: [x, y, 1] with y downward.
    strip_y = TILE_H / 2 - 56
    return button("btn_" + service, image + ".png", image + "_o.png", (x, 345, 1), [
        label("lbl_" + service + "_name", title, (0, 22, 1), (200, 40), 28, WHITE_RGB),
        sprite("spr_" + service + "_gold", "spr_coin.png", (-44, strip_y, 1)),
        label("lbl_" + service + "_reward", "+0", (-14, strip_y, 1), (100, 44), 30, WHITE_RGB, halign=0,
              anchor=(0, 0.5)),
        sprite("spr_" + service + "_already", "spr_already.png", (-64, strip_y, 1)),
        label("lbl_" + service + "_already", "Shared", (-34, strip_y, 1), (120, 44), 28, WHITE_RGB, halign=0,
              anchor=(0, 0.5)),
    ])


def pagefree_layout():
    return root([panel(FREE_H, card_top("Free Points", FREE_H) + [
        label("lbl_desc", "Share the game with your friends and earn free points!", (CARD_W / 2, 150, 1),
              (460, 100), 28, TEXT_RGB, bold=False, wrap=True),
        tile("facebook", "Facebook", "btn_share_facebook", CARD_W / 2 - 122),
        tile("twitter", "Twitter", "btn_share_twitter", CARD_W / 2 + 122),
        label("lbl_foot", "Each share is rewarded once.", (CARD_W / 2, FREE_H - 50, 1), (480, 44), 22,
              [0x8A, 0x74, 0x5C], bold=False),
    ])])


def write_layout(node, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(node, f, indent=1)
        f.write("\n")


def main():
    root_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources")
    out = os.path.join(root_dir, "tiltmoss", "images", "point")
    write_png(total_point(), os.path.join(out, "bg_total_point.png"))
    write_png(coin(), os.path.join(out, "spr_coin.png"))
    write_png(tick(), os.path.join(out, "spr_already.png"))
    write_png(card(), os.path.join(out, "spr_card.png"))
    write_png(tray(), os.path.join(out, "spr_tray.png"))
    write_png(ribbon(), os.path.join(out, "spr_ribbon.png"))
    write_png(close_button(ACCENT_DARK), os.path.join(out, "btn_close.png"))
    write_png(close_button(darker(ACCENT_DARK)), os.path.join(out, "btn_close_o.png"))
    write_png(row(), os.path.join(out, "spr_row.png"))
    write_png(gift(), os.path.join(out, "spr_gift.png"))
    write_png(pill_button(140, 68, RIGHT), os.path.join(out, "btn_get.png"))
    write_png(pill_button(140, 68, darker(RIGHT)), os.path.join(out, "btn_get_o.png"))
    for name, color in (("facebook", ACCENT), ("twitter", ACCENT_DARK)):
        write_png(share_tile(color), os.path.join(out, "btn_share_" + name + ".png"))
        write_png(share_tile(darker(color)), os.path.join(out, "btn_share_" + name + "_o.png"))
    tui = os.path.join(root_dir, "tiltmoss", "tui")
    write_layout(shop_layout(), os.path.join(tui, "tiltmoss_point_bg.tui"))
    write_layout(free_row_layout(), os.path.join(tui, "tiltmoss_point_free.tui"))
    write_layout(pagefree_layout(), os.path.join(tui, "tiltmoss_point_pagefree.tui"))


if __name__ == "__main__":
    main()
