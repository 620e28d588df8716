#!/usr/bin/env python3
"""Draws the art of the pack list (the stage cells of the main menu) and of the stage level
pages, and writes their layouts.

Images (resources/res/images/):
  scn_mainmenu/stage_1.png  the key: one frame of the stage sheet (132 x 96)
  scn_mainmenu/stages.png   stage n: frame 2n - 1 (normal) and 2n (pressed), 10 stages
  scn_mainmenu/star_1.png   the key of the star strip (108 x 30)
  scn_mainmenu/stars.png    frame s + 1: a strip of three stars with s earned (s = 0 .. 3)
  scn_mainmenu/btn_play.png, btn_buy.png   marks of an open and of a locked stage
  list_top.png, list_center.png, list_bottom.png   the three-slice card behind each group
  stage_levels/...          level tiles, the page card, the page dots, the title bar, close

Layouts (version 3; resources/res/):
  ccb/main/pack_list.tui     the list's scroll view, for a menu layout to nest
  ccb/main/lst_stages.tui    the list's groups and captions (the scroll view's content)
  ccb/main/itm_stage.tui, itm_stage_none.tui, itm_moregames.tui   the list cells
  ccb/main/scn_stage_level.tui   the stage level pages (four pages of 3 x 2 items)
  main/pop_stage_level.tui   the popup form: one grid of 3 x 4 items

Usage: tools/art/make_packlist.py [resources folder]   (default: resources/ of this checkout)
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art  # noqa: E402
from make_art import (ACCENT, ACCENT_DARK, EDGE, FACE, SELECTED, SHADOW_ALPHA, TEXT, WHITE,  # noqa: E402
                      Canvas, circle, darker, hsv, minus, polygon, rrect, union, write_png)

TEXT_RGB = list(TEXT)
ACCENT_RGB = list(ACCENT)
WHITE_RGB = list(WHITE)

CELL_W, CELL_H = 600, 150
STAGE_W, STAGE_H = 132, 96
STAR_W, STAR_H = 108, 30
TILE = 132


# ------------------------------------------------------------------ drawing


def star_shape(cx, cy, r_out, r_in):
    import math
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def lock_shape(cx, cy, s):
    body = rrect(cx - s * 0.5, cy - s * 0.05, cx + s * 0.5, cy + s * 0.6, s * 0.12)
    ring = minus(circle(cx, cy - s * 0.1, s * 0.36), circle(cx, cy - s * 0.1, s * 0.22))
    shackle = minus(ring, lambda x, y: y > cy - s * 0.1)
    legs = union(rrect(cx - s * 0.36, cy - s * 0.12, cx - s * 0.22, cy + 0.0, 0),
                 rrect(cx + s * 0.22, cy - s * 0.12, cx + s * 0.36, cy + 0.0, 0))
    return union(body, shackle, legs)


def stage_thumb(stage, pressed):
    c = Canvas(STAGE_W, STAGE_H)
    hue = ((stage - 1) * 0.137 + 0.08) % 1.0
    f = 0.82 if pressed else 1.0
    card = rrect(2, 2, STAGE_W - 2, STAGE_H - 4, 14)
    c.fill(rrect(2, 5, STAGE_W - 2, STAGE_H - 1, 14), (0, 0, 0), SHADOW_ALPHA)
    c.fill(card, darker(hsv(hue, 0.12, 0.98), f))
    c.fill(lambda x, y: card(x, y) and y > 62 - 14 * ((x / STAGE_W - 0.35) ** 2) * 4 + 8, darker(hsv(hue, 0.45, 0.80), f))
    c.fill(lambda x, y: card(x, y) and y > 70 - 10 * (1 - ((x / STAGE_W - 0.75) * 2.2) ** 2), darker(hsv(hue, 0.55, 0.66), f))
    c.fill(circle(STAGE_W * 0.74, 26, 11), darker(SELECTED, f))
    return c


def stage_sheet():
    cols = 5
    sheet = Canvas(STAGE_W * cols, STAGE_H * 4)
    for stage in range(1, 11):
        for k, pressed in ((0, False), (1, True)):
            frame = 2 * (stage - 1) + k
            sheet.blit(stage_thumb(stage, pressed), (frame % cols) * STAGE_W, (frame // cols) * STAGE_H)
    return sheet


def star_strip(earned):
    c = Canvas(STAR_W, STAR_H)
    for i in range(3):
        cx = 18 + i * 36
        cy = STAR_H / 2 + (2 if i == 1 else 0) - 1
        if i < earned:
            c.fill(star_shape(cx, cy, 15, 6.5), darker(SELECTED, 0.85))
            c.fill(star_shape(cx, cy - 0.5, 12.5, 5.4), SELECTED)
        else:
            c.fill(star_shape(cx, cy, 14, 6), SELECTED, 0.4)
    return c


def star_sheet():
    sheet = Canvas(STAR_W * 4, STAR_H)
    for s in range(4):
        sheet.blit(star_strip(s), s * STAR_W, 0)
    return sheet


def play_mark():
    s = 64
    c = Canvas(s, s)
    c.fill(circle(s / 2, s / 2 + 2, s / 2 - 3), (0, 0, 0), SHADOW_ALPHA)
    c.fill(circle(s / 2, s / 2, s / 2 - 3), ACCENT)
    c.fill(polygon([(s * 0.40, s * 0.28), (s * 0.72, s * 0.50), (s * 0.40, s * 0.72)]), WHITE)
    return c


def buy_mark():
    w, h = 112, 52
    c = Canvas(w, h)
    c.fill(rrect(2, 5, w - 2, h - 1, 24), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(2, 2, w - 2, h - 4, 24), ACCENT_DARK)
    return c


def list_card(part):
    w = 616
    if part == "center":
        # One pixel high: the bar stretches it by the group's height.
        c = Canvas(w, 1)
        c.fill(lambda x, y: 0 <= x <= w, EDGE)
        return c
    if part == "top":
        h = 24
        c = Canvas(w, h)
        c.fill(rrect(0, 0, w, h + 20, 18), EDGE)
    else:
        h = 10
        c = Canvas(w, h)
        c.fill(rrect(0, -30, w, h - 3, 14), EDGE)
        c.fill(lambda x, y: y > h - 4 and rrect(0, -30, w, h, 14)(x, y), (0, 0, 0), SHADOW_ALPHA)
    return c


def level_tile(face, edge, alpha=1.0):
    c = Canvas(TILE, TILE)
    c.fill(rrect(4, 8, TILE - 4, TILE - 1, 18), (0, 0, 0), SHADOW_ALPHA * alpha)
    c.fill(rrect(4, 4, TILE - 4, TILE - 4, 18), edge, alpha)
    c.fill(rrect(4, 4, TILE - 4, TILE - 9, 18), face, alpha)
    return c


def locked_tile():
    """The lock stands in the top-right corner, right of a two-digit number's glyphs."""
    c = level_tile(FACE, EDGE, 0.4)
    c.fill(lock_shape(TILE - 15, 28, 18), TEXT, 0.55)
    return c


def level_ring():
    s = TILE + 16
    c = Canvas(s, s)
    outer, inner = rrect(1, 1, s - 1, s - 1, 24), rrect(6, 6, s - 6, s - 6, 20)
    c.fill(minus(outer, inner), ACCENT)
    return c


def page_card():
    s = 120
    c = Canvas(s, s + 6)
    c.fill(rrect(0, 6, s, s + 6, 24), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(0, 0, s, s, 24), FACE)
    return c


def dot(color, alpha=1.0):
    c = Canvas(18, 18)
    c.fill(circle(9, 9, 8), color, alpha)
    return c


def title_bar():
    w, h = 768, 120
    c = Canvas(w, h)
    c.fill(lambda x, y: y < h - 4, FACE)
    c.fill(lambda x, y: y >= h - 4, EDGE)
    return c


def bar_foot(w):
    c = Canvas(w, 10)
    for y in range(10):
        for x in range(w):
            c.blend(x, y, (0, 0, 0), SHADOW_ALPHA * (1 - y / 10.0))
    return c


def icon_back(s):
    return polygon([(s * .56, s * .26), (s * .64, s * .34), (s * .48, s * .50), (s * .64, s * .66),
                    (s * .56, s * .74), (s * .32, s * .50)])


# ------------------------------------------------------------------ layouts


def pos(x, y, code):
    return [x, y] + list(code) if isinstance(code, (list, tuple)) else [x, y, code]


def label(node_id, text, x, y, w, h, size, color=TEXT_RGB, halign=0, bold=False, code=1, anchor=(0, 0.5), **extra):
    node = {"type": "label", "id": node_id, "text": text, "pos": pos(x, y, code), "anchor": list(anchor),
            "boxsize": [w, h, 0], "fontsize": size, "font": "systemFontBold" if bold else "systemFont",
            "color": color, "halign": halign, "valign": 1}
    node.update(extra)
    return node


def sprite(node_id, image, x, y, code=1, anchor=(0.5, 0.5), **extra):
    node = {"type": "sprite", "id": node_id, "image": image, "pos": pos(x, y, code), "anchor": list(anchor)}
    node.update(extra)
    return node


def group(node_id, x, y, w, h, children, code=1, size_code=0, anchor=(0, 1), **extra):
    node = {"type": "group", "id": node_id, "pos": pos(x, y, code),
            "anchor": list(anchor), "boxsize": [w, h, size_code], "children": children}
    node.update(extra)
    return node


def root(children, w=100, h=100, size_code=1):
    return {"ver": 3, "type": "group", "id": "root", "pos": [0, 0, 1], "anchor": [0, 1],
            "boxsize": [w, h, size_code], "children": children}


def itm_stage():
    return root([
        {"type": "rect", "id": "spr_cell_bg", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [CELL_W, CELL_H, 0],
         "color": list(FACE)},
        group("grp_cell", 0, 0, CELL_W, CELL_H, [
            sprite("spr_stage", "images/scn_mainmenu/stage_1.png", 84, 60),
            sprite("spr_star", "images/scn_mainmenu/star_1.png", 84, 128),
        ]),
        label("lbl_stage_title", "Stage", 170, 40, 300, 44, 32, bold=True),
        label("lbl_stage_count", "0 Puzzles", 170, 84, 170, 32, 23),
        label("lbl_stage_info", "", 340, 84, 150, 32, 23, color=ACCENT_RGB),
        label("lbl_stage_clear", "0 Completed", 170, 118, 300, 32, 23),
        {"type": "rect", "id": "grp_test", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [CELL_W, CELL_H, 0],
         "color": [255, 0, 0], "alpha": 0.2},
        sprite("btn_play", "images/scn_mainmenu/btn_play.png", 540, 75),
        {"type": "sprite", "id": "btn_buy", "image": "images/scn_mainmenu/btn_buy.png", "pos": [528, 75, 1],
         "anchor": [0.5, 0.5], "visible": False, "children": [
             label("lbl_free", "FREE", 56, 24, 112, 40, 24, color=WHITE_RGB, halign=1, bold=True,
                   anchor=(0.5, 0.5))]},
    ], CELL_W, CELL_H, 0)


def itm_stage_none():
    return root([
        {"type": "rect", "id": "spr_cell_bg", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [CELL_W, CELL_H, 0],
         "color": list(FACE)},
        label("lbl_none", "Every puzzle pack is open", 300, 62, 560, 44, 30, halign=1, bold=True,
              anchor=(0.5, 0.5)),
        label("lbl_none_more", "Enjoy them all!", 300, 104, 560, 36, 24, halign=1, anchor=(0.5, 0.5)),
        {"type": "rect", "id": "grp_test", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [CELL_W, CELL_H, 0],
         "color": [255, 0, 0], "alpha": 0.2},
    ], CELL_W, CELL_H, 0)


def itm_moregames():
    slots = []
    for j in range(7):
        x = 10 + (j % 4) * 146
        y = 10 + (j // 4) * 146
        slots.append(group("itm_embed%d" % (j + 1), x, y, 140, 140, [
            {"type": "rect", "id": "test_grid", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [140, 140, 0],
             "color": [0, 0, 255], "alpha": 0.2},
            group("grp_embed", 0, 0, 140, 140, []),
        ]))
    return root([
        {"type": "rect", "id": "grp_test", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [CELL_W, 302, 0],
         "color": [255, 0, 0], "alpha": 0.2},
        group("grp_cell", 0, 0, CELL_W, 302, slots),
    ], CELL_W, 302, 0)


def lst_stages():
    caption = dict(bold=True, color=ACCENT_DARK and list(ACCENT_DARK))
    return root([
        label("lbl_unlock_title", "Open puzzles", 8, 0, 400, 50, 30, anchor=(0, 1), **caption),
        group("grp_unlock", 0, 0, 100, 0, [], size_code=3),
        label("lbl_locked_title", "Locked puzzles", 8, 0, 400, 50, 30, anchor=(0, 1), **caption),
        group("grp_locked", 0, 0, 100, 0, [], size_code=3),
        label("lbl_moregame_title", "", 8, 0, 400, 50, 30, anchor=(0, 1), **caption),
        group("grp_moregame", 0, 0, 100, 0, [], size_code=3),
        group("grp_buttom", 0, 0, 100, 20, [], size_code=3),
    ], 100, 100, 1)


def pack_list():
    # The list below the menu's title and logo, down to the screen's foot.
    return root([
        {"type": "scrollview", "id": "grp_scr_view", "tui": "ccb/main/lst_stages.tui", "direction": 1,
         "pos": [0, 300, 1], "anchor": [0, 1], "boxsize": [0, 300, 2]},
    ])


def level_item(node_id, x, y):
    num = dict(halign=1, bold=True, anchor=(0.5, 0.5), code=1)
    return group(node_id, x, y, 0, 0, [
        sprite("spr_level_selected", "images/stage_levels/level_ring.png", 0, 0, visible=False),
        sprite("btn_unlock", "images/stage_levels/level_open.png", 0, 0, visible=False),
        sprite("btn_selected", "images/stage_levels/level_current.png", 0, 0, visible=False),
        sprite("spr_locked", "images/stage_levels/level_locked.png", 0, 0, visible=False),
        label("lbl_unlock_level", "", 0, -4, 120, 70, 52, color=TEXT_RGB, visible=False, **num),
        label("lbl_locked_level", "", 0, -4, 120, 70, 52, color=[0x3D, 0x2C, 0x1E], alpha=0.45, visible=False,
              **num),
    ], code=1, anchor=(0, 0))


def popup_item(node_id, x, y):
    """An item of the popup form: its tap target is a layout button, and an item past the
    stage's last level keeps this look (a blank locked tile)."""
    num = dict(halign=1, bold=True, anchor=(0.5, 0.5), code=1)
    button = {"type": "button", "id": "btn_unlock", "pos": [0, 0, 1], "anchor": [0.5, 0.5],
              "imagedefault": ["", "images/stage_levels/level_open.png"],
              "imageover": ["", "images/stage_levels/level_current.png"]}
    return group(node_id, x, y, 0, 0, [
        sprite("spr_level_selected", "images/stage_levels/level_ring.png", 0, 0, visible=False),
        button,
        sprite("spr_locked", "images/stage_levels/level_locked.png", 0, 0),
        label("lbl_unlock_level", "", 0, -4, 120, 70, 52, color=TEXT_RGB, **num),
        label("lbl_locked_level", "", 0, -4, 120, 70, 52, color=[0x3D, 0x2C, 0x1E], alpha=0.45, **num),
    ], code=1, anchor=(0, 0))


def page_grid(cols, rows, dx, dy, item=None):
    item = item or level_item
    out = []
    for r in range(rows):
        items = [item("item%d" % (c + 1), (c - (cols - 1) / 2) * dx, 0) for c in range(cols)]
        out.append(group("grp_item%d" % (r + 1), 0, (r - (rows - 1) / 2) * dy, 0, 0, items, anchor=(0, 0)))
    return out


def title_bar_node(title_id="lbl_poptitle"):
    close = {"type": "button", "id": "btn_close", "pos": [62, 56, 1], "anchor": [0.5, 0.5],
             "imagedefault": ["", "images/stage_levels/btn_close.png"],
             "imageover": ["", "images/stage_levels/btn_close_over.png"], "zoominontouch": True}
    return group("grp_pop_banner", 0, 0, 100, 120, [
        sprite("spr_banner", "images/stage_levels/title_bar.png", 50, 0, code=[2, 1], anchor=(0.5, 1)),
        sprite("spr_banner_foot_640", "images/stage_levels/title_foot_640.png", 50, 120, code=[2, 1],
               anchor=(0.5, 1)),
        sprite("spr_banner_foot", "images/stage_levels/title_foot.png", 50, 120, code=[2, 1], anchor=(0.5, 1)),
        close,
        label(title_id, "", 50, 56, 420, 60, 40, halign=1, bold=True, code=[2, 1], anchor=(0.5, 0.5)),
    ], size_code=3)


def scn_stage_level():
    pages = []
    for p in range(1, 5):
        inner = group("grp_item", 50, 50, 0, 0, page_grid(3, 2, 182, 196), code=[2, 2], anchor=(0, 0))
        pages.append(group("level_page_%d" % p, (p - 1) * 100, 100, 100, 100, [inner], code=4, size_code=1))
    dots = group("grp_pagenum", 0, 0, 100, 0, [
        sprite("spr_page_1", "images/stage_levels/dot.png", 0, 0),
        sprite("spr_page_2", "images/stage_levels/dot.png", 0, 0),
        sprite("spr_page_curr", "images/stage_levels/dot_current.png", 0, 0),
    ], size_code=3, anchor=(0, 0))
    return root([
        sprite("bg", "images/bg.png", 50, 50, code=4),
        {"type": "scale9sprite", "id": "spr_page_bg", "image": ["", "images/stage_levels/page_card.png"],
         "imagesize": [120, 126], "insetleft": 40, "insettop": 40, "insetright": 40, "insetbottom": 46,
         "pos": [50, 50, 4], "anchor": [0.5, 0.5], "boxsize": [600, 470, 0]},
        {"type": "rect", "id": "grp_touch", "pos": [0, 120, 1], "anchor": [0, 1], "boxsize": [0, 120, 2],
         "color": [0, 0, 0], "alpha": 0.01},
        group("grp_page", 0, 0, 100, 100, pages, size_code=1),
        dots,
        title_bar_node(),
        # The more-apps corner is centred on this group's origin: the title bar's right end, 60
        # in from the screen's right edge and 60 down, clear of the title's box.
        group("grp_morecorner", 60, 60, 0, 0, [], code=[1, 1]),
    ])


def pop_stage_level():
    grid = group("grp_item", 50, 50, 0, 0, page_grid(3, 4, 182, 160, popup_item), code=[2, 2], anchor=(0, 0))
    bar = title_bar_node()
    bar["id"] = "grp_banner"
    return root([
        sprite("bg", "images/bg.png", 50, 50, code=4),
        {"type": "scale9sprite", "id": "spr_page_bg", "image": ["", "images/stage_levels/page_card.png"],
         "imagesize": [120, 126], "insetleft": 40, "insettop": 40, "insetright": 40, "insetbottom": 46,
         "pos": [50, 50, 4], "anchor": [0.5, 0.5], "boxsize": [600, 680, 0]},
        grid,
        bar,
    ])


def write_json(path, obj):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    images = os.path.join(res, "res", "images")
    menu = os.path.join(images, "scn_mainmenu")
    levels = os.path.join(images, "stage_levels")
    os.makedirs(menu, exist_ok=True)
    os.makedirs(levels, exist_ok=True)
    write_png(stage_thumb(1, False), os.path.join(menu, "stage_1.png"))
    write_png(stage_sheet(), os.path.join(menu, "stages.png"))
    write_png(star_strip(1), os.path.join(menu, "star_1.png"))
    write_png(star_sheet(), os.path.join(menu, "stars.png"))
    write_png(play_mark(), os.path.join(menu, "btn_play.png"))
    write_png(buy_mark(), os.path.join(menu, "btn_buy.png"))
    for part in ("top", "center", "bottom"):
        write_png(list_card(part), os.path.join(images, "list_%s.png" % part))
    write_png(level_tile(FACE, EDGE), os.path.join(levels, "level_open.png"))
    write_png(level_tile(SELECTED, darker(SELECTED)), os.path.join(levels, "level_current.png"))
    write_png(locked_tile(), os.path.join(levels, "level_locked.png"))
    write_png(level_ring(), os.path.join(levels, "level_ring.png"))
    write_png(page_card(), os.path.join(levels, "page_card.png"))
    write_png(dot(TEXT, 0.3), os.path.join(levels, "dot.png"))
    write_png(dot(ACCENT), os.path.join(levels, "dot_current.png"))
    write_png(title_bar(), os.path.join(levels, "title_bar.png"))
    write_png(bar_foot(640), os.path.join(levels, "title_foot_640.png"))
    write_png(bar_foot(768), os.path.join(levels, "title_foot.png"))
    write_png(make_art.round_button(icon_back, ACCENT), os.path.join(levels, "btn_close.png"))
    write_png(make_art.round_button(icon_back, darker(ACCENT)), os.path.join(levels, "btn_close_over.png"))

    ccb = os.path.join(res, "res", "ccb", "main")
    write_json(os.path.join(ccb, "itm_stage.tui"), itm_stage())
    write_json(os.path.join(ccb, "itm_stage_none.tui"), itm_stage_none())
    write_json(os.path.join(ccb, "itm_moregames.tui"), itm_moregames())
    write_json(os.path.join(ccb, "lst_stages.tui"), lst_stages())
    write_json(os.path.join(ccb, "pack_list.tui"), pack_list())
    write_json(os.path.join(ccb, "scn_stage_level.tui"), scn_stage_level())
    write_json(os.path.join(res, "res", "main", "pop_stage_level.tui"), pop_stage_level())


if __name__ == "__main__":
    main()
