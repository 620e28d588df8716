#!/usr/bin/env python3
"""Draws the level-end popups' art and writes their layouts.

Images (resources/res/images/pop/): the card (a nine-slice source), the title ribbon, earned
and unearned stars, the wide action buttons, the restart and close buttons, the hint reward
badge, the stage picture placeholder (the size of the stage pictures of make_map.py, 440 x 260)
and a small app icon frame.

Layouts (version 3): "ccb/pop_game_level_clear.tui", "ccb/pop_game_stage_clear.tui",
"ccb/pop_game_all_clear.tui", "ccb/pop_game_congratulations.tui" and
"ccb/pop_game_level_failed.tui" under resources/res/, with rainglass's own level-clear and
stage-clear layouts under resources/apps/rainglass/res/.

The card stands 60 units from the top and the bottom of the screen; the buttons sit
in "grp_btn", which the popups place just above the banner area, so the layouts hold on every
content height from 960 to 1136 and widths from 640 to 768.

Usage: tools/art/make_levelend.py [resources folder]   (default: resources/ of this checkout)
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art  # noqa: E402
from make_art import (ACCENT, ACCENT_DARK, EDGE, FACE, HINT, RIGHT, SELECTED, SHADOW_ALPHA, STAR_RIM, TEXT,  # noqa: E402
                      WHITE, Canvas, card, circle, darker, pill, polygon, rrect, star, union, minus, write_png)

TEXT_RGB = list(TEXT)
WHITE_RGB = list(WHITE)

# ---------------------------------------------------------------- images


def ribbon(w=560, h=100):
    """The title band: an accent ribbon with notched tails folded behind it."""
    c = Canvas(w, h)
    tail = 46
    dark = darker(ACCENT_DARK, 0.9)
    for side in (0, 1):
        x0 = 0 if side == 0 else w - tail - 20
        pts = [(x0, 22), (x0 + tail + 20, 22), (x0 + tail + 20, h - 8), (x0, h - 8)]
        notch = (x0 + 20, (22 + h - 8) / 2) if side == 0 else (x0 + tail, (22 + h - 8) / 2)
        if side == 0:
            shape = polygon([pts[0], pts[1], pts[2], pts[3], notch])
        else:
            shape = polygon([pts[0], pts[1], notch, pts[2], pts[3]])
        c.fill(shape, dark)
    c.fill(rrect(tail, 8, w - tail, h - 18, 10), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(tail, 4, w - tail, h - 22, 10), ACCENT)
    return c


def icon_restart(s):
    ring = minus(circle(s * .5, s * .5, s * .27), circle(s * .5, s * .5, s * .17))
    # A gap at the top right, closed by the arrow head.
    gap = polygon([(s * .5, s * .5), (s * .78, s * .18), (s * .86, s * .46)])
    head = polygon([(s * .60, s * .16), (s * .82, s * .30), (s * .58, s * .40)])
    return union(minus(ring, gap), head)


def icon_close(s):
    a = polygon([(s * .30, s * .36), (s * .36, s * .30), (s * .70, s * .64), (s * .64, s * .70)])
    b = polygon([(s * .64, s * .30), (s * .70, s * .36), (s * .36, s * .70), (s * .30, s * .64)])
    return union(a, b)


def hint_badge(size=96):
    c = Canvas(size, size)
    c.fill(circle(size / 2, size / 2 + 3, size / 2 - 3), (0, 0, 0), SHADOW_ALPHA)
    c.fill(circle(size / 2, size / 2, size / 2 - 3), HINT)
    c.fill(make_art.icon_hint(size), WHITE)
    return c


def stage_test(w=440, h=260):
    """The placeholder of a stage picture: a framed card with a simple hill."""
    c = Canvas(w, h)
    c.fill(rrect(0, 4, w, h, 20), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(0, 0, w, h - 4, 20), WHITE)
    c.fill(rrect(8, 8, w - 8, h - 12, 14), make_art.WASH_BOTTOM)
    c.fill(lambda x, y: y > h * .55 + 20 * math.sin(x / w * 5) and rrect(8, 8, w - 8, h - 12, 14)(x, y), EDGE)
    c.fill(circle(w * .72, h * .34, 22), SELECTED)
    return c


def app_icon(size=72):
    c = Canvas(size, size)
    c.fill(rrect(0, 3, size, size, 16), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(0, 0, size, size - 3, 16), ACCENT)
    return c


# ---------------------------------------------------------------- layouts


def pos_top(xpct, y):
    """x as a percentage of the parent's width, y downward from its top."""
    return [xpct, y, 2, 1]


def pos_bottom(xpct, y):
    """x as a percentage of the parent's width, y upward from its bottom."""
    return [xpct, y, 2, 0]


def label(node_id, text, x, y, w, h, size, color, bold=True, pos=None, visible=True):
    node = {"type": "label", "id": node_id, "text": text, "pos": pos or [x, y, 1], "anchor": [0.5, 0.5],
            "boxsize": [w, h, 0], "fontsize": size, "font": "systemFontBold" if bold else "systemFont",
            "color": color, "halign": 1, "valign": 1}
    if not visible:
        node["visible"] = False
    return node


def image_button(node_id, image, x, y, text=None, size=40, visible=True, over=None):
    node = {"type": "button", "id": node_id, "pos": [x, y, 1], "anchor": [0.5, 0.5],
            "imagedefault": ["", image + ".png"], "imageover": ["", (over or image + "_over") + ".png"],
            "zoominontouch": True}
    if text:
        node.update({"label": text, "fontsize": [size], "font": "systemFontBold",
                     "labelcolorf": [[255, 255, 255, 255], [235, 235, 235, 255]]})
    if not visible:
        node["visible"] = False
    return node


def root(children):
    return {"ver": 3, "type": "group", "id": "root", "pos": [0, 0, 0], "anchor": [0, 0],
            "boxsize": [100, 100, 1], "children": children}


def card_node():
    """The card, centred, 60 units from the top and the bottom of the screen."""
    return {"type": "scale9sprite", "id": "card", "image": ["", "images/pop/card.png"], "imagesize": [120, 120],
            "insetleft": 40, "insettop": 40, "insetright": 40, "insetbottom": 40,
            "pos": [50, 50, 2, 2], "anchor": [0.5, 0.5], "boxsize": [64, 120, 2]}


def ribbon_nodes(title_id="lbl_title", text="", extra=()):
    nodes = [{"type": "sprite", "id": "spr_ribbon", "image": ["", "images/pop/ribbon.png"],
              "pos": pos_top(50, 125), "anchor": [0.5, 0.5]},
             label(title_id, text, 0, 0, 440, 70, 44, WHITE_RGB, pos=pos_top(50, 117))]
    nodes.extend(extra)
    return nodes


def stars_node(y=None):
    def item(k, x, yy, scale):
        return {"type": "group", "id": "grp_star_item%d" % k, "pos": [x, yy, 1], "anchor": [0.5, 0.5],
                "boxsize": [100, 100, 0], "scale": [scale, scale],
                "children": [
                    {"type": "sprite", "id": "gamestar_off%d" % k, "image": ["", "images/pop/star_off.png"],
                     "pos": [50, 50, 1], "anchor": [0.5, 0.5]},
                    {"type": "sprite", "id": "gamestar_item%d" % k, "image": ["", "images/pop/star_on.png"],
                     "pos": [50, 50, 1], "anchor": [0.5, 0.5]},
                ]}
    # By default a third of the way down the screen.
    return {"type": "group", "id": "grp_stars", "pos": pos_top(50, y) if y else [50, 65, 2, 2],
            "anchor": [0.5, 0.5],
            "boxsize": [400, 140, 0],
            "children": [item(1, 70, 82, 1.0), item(2, 200, 62, 1.25), item(3, 330, 82, 1.0)]}


def showicon_node(y=None):
    # By default 470 units above the bottom of the screen: the picture's foot (340 above it)
    # then clears the rate button over the bottom row on every screen shape.
    return {"type": "group", "id": "grp_showicon", "pos": pos_top(50, y) if y else pos_bottom(50, 470),
            "anchor": [0.5, 0.5],
            "boxsize": [440, 260, 0],
            "children": [{"type": "sprite", "id": "spr_stage_test", "image": ["", "images/pop/stage_test.png"],
                          "pos": [220, 130, 1], "anchor": [0.5, 0.5]}]}


def button_group(children, height=240):
    """The bottom button group: a full-width band whose row of buttons is centred."""
    return {"type": "group", "id": "grp_btn", "pos": [0, height + 100, 0], "anchor": [0, 1],
            "boxsize": [100, height, 3],
            "children": [{"type": "group", "id": "grp_row", "pos": pos_top(50, 0), "anchor": [0.5, 1],
                          "boxsize": [560, height, 0],
                          # The foot keeps the buttons clear of the card's lower edge: the group
                          # is placed by the bottom of what it holds.
                          "children": children + [
                              {"type": "rect", "id": "spr_btn_foot", "pos": [280, 150, 1], "anchor": [0.5, 0.5],
                               "boxsize": [10, 40, 0], "color": list(FACE), "alpha": 0}]}]}


# The row of buttons when a rate button stands above it.
ROW_Y = 128


def rate_button(x=280, y=44):
    """Above the row (ROW_Y), clear of the action button it would otherwise cover, and as low
    as that allows, clear of the stage picture above."""
    return image_button("btn_rate", "images/pop/btn_rate", x, y, "Rate us", 30)


def level_clear(app):
    titles = [label("lbl_comp_title", "Board Clear!", 0, 0, 520, 60, 40, TEXT_RGB, pos=[50, 78.5, 2, 2])]
    extra = []
    if app == "rainglass":
        extra.append(label("lbl_title_tour", "Perfect!", 0, 0, 440, 70, 44, WHITE_RGB, pos=pos_top(50, 117),
                           visible=False))
    return root([card_node()] + ribbon_nodes("lbl_title", "Level", extra) + titles + [
        stars_node(),
        showicon_node(),
        button_group([
            rate_button(),
            image_button("btn_map", "images/btn_map", 90, ROW_Y),
            image_button("btn_next", "images/pop/btn_next", 280, ROW_Y, "Next", 42),
            image_button("btn_restart", "images/pop/btn_restart", 470, ROW_Y),
        ]),
    ])


def stage_clear(app):
    pack = app == "rainglass"
    hint = {"type": "group", "id": "grp_hint", "pos": pos_top(50, 320), "anchor": [0.5, 0.5],
            "boxsize": [420, 110, 0],
            "children": [
                {"type": "sprite", "id": "spr_hint", "image": ["", "images/pop/hint_reward.png"],
                 "pos": [150, 55, 1], "anchor": [0.5, 0.5]},
                label("lbl_plus_title", "+3", 250, 55, 120, 70, 52, list(RIGHT)),
                label("lbl_hint_title", "Stage reward collected", 210, 55, 420, 60, 32, TEXT_RGB, bold=False,
                      visible=False),
            ]}
    if pack:
        row = [image_button("btn_home", "images/btn_home", 170, 80, visible=False),
               rate_button(390, 80),
               image_button("btn_home2", "images/pop/btn_next", 280, 80, "Menu", 42)]
    else:
        row = [rate_button(),
               image_button("btn_home", "images/btn_map", 170, ROW_Y, visible=False),
               image_button("btn_home2", "images/btn_map", 170, ROW_Y),
               image_button("btn_continue", "images/pop/btn_next", 390, ROW_Y, "Continue", 38)]
    return root([
        {"type": "sprite", "id": "bg", "image": ["", "images/bg.png"], "pos": [50, 50, 4], "anchor": [0.5, 0.5]},
        {"type": "group", "id": "grp_bg", "pos": [0, 0, 1]},
        card_node()] + ribbon_nodes("lbl_title", "Stage Clear!") + [
        label("lbl_subtitle", "", 0, 0, 520, 56, 36, TEXT_RGB, pos=pos_top(50, 222)),
        hint,
        showicon_node(),
        button_group(row),
    ])


def app_rows(first_y, placeholder):
    rows = []
    for k in (1, 2):
        rows.append({"type": "group", "id": "app%d" % k, "pos": pos_top(50, first_y + (k - 1) * 90),
                     "anchor": [0.5, 0.5], "boxsize": [480, 88, 0],
                     "children": [
                         {"type": "group", "id": "icon", "pos": [44, 44, 1], "anchor": [0.5, 0.5],
                          "boxsize": [72, 72, 0],
                          "children": [{"type": "sprite", "id": "spr_icon", "image": ["", "images/pop/app_icon.png"],
                                        "pos": [36, 36, 1], "anchor": [0.5, 0.5]}]},
                         {"type": "label", "id": "appname", "text": placeholder[0], "pos": [96, 26, 1],
                          "anchor": [0, 0.5], "boxsize": [370, 40, 0], "fontsize": 30, "font": "systemFontBold",
                          "color": TEXT_RGB, "halign": 0, "valign": 1},
                         {"type": "label", "id": "desc", "text": placeholder[1], "pos": [96, 62, 1],
                          "anchor": [0, 0.5], "boxsize": [370, 34, 0], "fontsize": 24, "font": "systemFont",
                          "color": TEXT_RGB, "halign": 0, "valign": 1},
                     ]})
    return rows


def all_clear():
    return root([
        {"type": "sprite", "id": "bg", "image": ["", "images/bg.png"], "pos": [50, 50, 4], "anchor": [0.5, 0.5]},
        {"type": "group", "id": "grp_bg", "pos": [0, 0, 1]},
        card_node()] + ribbon_nodes("lbl_title", "All Clear!") + [
        label("lbl_text", "You cleared every level!", 0, 0, 520, 56, 36, TEXT_RGB, pos=pos_top(50, 222)),
        stars_node(),
        label("lbl_again", "Play again from level 1", 0, 0, 520, 50, 30, TEXT_RGB, bold=False,
              pos=pos_top(50, 500)),
    ] + app_rows(590, ("", "")) + [
        image_button("btn_close", "images/pop/btn_next", 0, 0, "Play Again", 36) | {"pos": pos_bottom(50, 180)},
    ])


def congratulations():
    return root([
        {"type": "group", "id": "grp_bg", "pos": [0, 0, 1]},
        card_node()] + ribbon_nodes("lbl_title", "Congratulations!") + [
        label("lbl_text", "Every level is cleared!", 0, 0, 520, 56, 36, TEXT_RGB, pos=pos_top(50, 222)),
        stars_node(),
        label("lbl_again", "Play again from level 1", 0, 0, 520, 50, 30, TEXT_RGB, bold=False,
              pos=pos_top(50, 500)),
    ] + app_rows(590, ("...", "....")) + [
        image_button("btn_close", "images/pop/btn_next", 0, 0, "Play Again", 36) | {"pos": pos_bottom(50, 180)},
    ])


def level_failed():
    return root([card_node()] + ribbon_nodes("lbl_title", "Out of Moves") + [
        label("lbl_subtitle", "Level", 0, 0, 520, 56, 36, TEXT_RGB, pos=pos_top(50, 222)),
        showicon_node(430),
        {"type": "group", "id": "grp_btn", "pos": pos_bottom(50, 200), "anchor": [0.5, 0.5],
         "boxsize": [560, 120, 0],
         "children": [image_button("btn_map", "images/btn_map", 170, 60),
                      image_button("btn_restart", "images/pop/btn_restart", 390, 60)]},
    ])


def write_json(obj, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    images = os.path.join(res, "res", "images")
    pop = os.path.join(images, "pop")
    write_png(card(), os.path.join(pop, "card.png"))
    write_png(ribbon(), os.path.join(pop, "ribbon.png"))
    write_png(star(True), os.path.join(pop, "star_on.png"))
    write_png(star(False), os.path.join(pop, "star_off.png"))
    write_png(pill(RIGHT), os.path.join(pop, "btn_next.png"))
    write_png(pill(darker(RIGHT)), os.path.join(pop, "btn_next_over.png"))
    write_png(pill(ACCENT, 200, 64), os.path.join(pop, "btn_rate.png"))
    write_png(pill(darker(ACCENT), 200, 64), os.path.join(pop, "btn_rate_over.png"))
    write_png(make_art.round_button(icon_restart, ACCENT), os.path.join(pop, "btn_restart.png"))
    write_png(make_art.round_button(icon_restart, darker(ACCENT)), os.path.join(pop, "btn_restart_over.png"))
    write_png(make_art.round_button(icon_close, ACCENT), os.path.join(pop, "btn_close.png"))
    write_png(make_art.round_button(icon_close, darker(ACCENT)), os.path.join(pop, "btn_close_over.png"))
    write_png(hint_badge(), os.path.join(pop, "hint_reward.png"))
    write_png(stage_test(), os.path.join(pop, "stage_test.png"))
    write_png(app_icon(), os.path.join(pop, "app_icon.png"))
    ccb = os.path.join(res, "res", "ccb")
    write_json(level_clear("stonebloom"), os.path.join(ccb, "pop_game_level_clear.tui"))
    write_json(stage_clear("shellcove"), os.path.join(ccb, "pop_game_stage_clear.tui"))
    write_json(all_clear(), os.path.join(ccb, "pop_game_all_clear.tui"))
    write_json(congratulations(), os.path.join(ccb, "pop_game_congratulations.tui"))
    write_json(level_failed(), os.path.join(ccb, "pop_game_level_failed.tui"))
    rain = os.path.join(res, "apps", "rainglass", "res", "ccb")
    write_json(level_clear("rainglass"), os.path.join(rain, "pop_game_level_clear.tui"))
    write_json(stage_clear("rainglass"), os.path.join(rain, "pop_game_stage_clear.tui"))


if __name__ == "__main__":
    main()
