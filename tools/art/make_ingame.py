#!/usr/bin/env python3
"""Draws the in-game menus' art and writes their layouts: the pause popup, the settings page,
the how-to-play pages, the hint popup and the web-view popup's frame.

Images go to resources/res/images/popup/ (game popups) and resources/tiltmoss/images/webview/
(the framework's web-view popup); layouts to resources/res/ccb/. Drawing helpers and the
palette come from make_art.py, so the popups share the game screen's look.

Layout coordinates (version 3): x from the left; [x, y, tx, ty] picks each axis on its own
(tx 2: x percent of the width; ty 1: y downward from the top). The card of a popup hangs
from the top; its bottom button group is placed by the popup above the banner area.

Usage: tools/art/make_ingame.py [--layouts] [resources folder]   (default: resources/ of this checkout;
--layouts writes the layouts only)
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art  # noqa: E402
from make_art import (ACCENT, ACCENT_DARK, EDGE, FACE, RIGHT, SHADOW_ALPHA, TEXT, WHITE, Canvas,  # noqa: E402
                      circle, darker, minus, polygon, rrect, union, write_png)

TEXT_RGB = list(TEXT)
WHITE_RGB = list(WHITE)
SWITCH_SIZE = 96


# ---------------------------------------------------------------- shapes


def ring(cx, cy, r_out, r_in):
    return minus(circle(cx, cy, r_out), circle(cx, cy, r_in))


def intersect(*shapes):
    return lambda x, y: all(s(x, y) for s in shapes)


def thick_line(x0, y0, x1, y1, w):
    """A stroke of width w from (x0, y0) to (x1, y1) with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return inside


# ---------------------------------------------------------------- icons (unit square of side s)


def icon_speaker(s):
    box = rrect(s * .24, s * .40, s * .38, s * .60, 2)
    cone = polygon([(s * .34, s * .40), (s * .52, s * .26), (s * .52, s * .74), (s * .34, s * .60)])
    return union(box, cone)


def icon_sound_on(s):
    right = lambda x, y: x > s * .56
    waves = union(intersect(ring(s * .50, s * .50, s * .16, s * .10), right),
                  intersect(ring(s * .50, s * .50, s * .27, s * .21), right))
    return union(icon_speaker(s), waves)


def icon_note(s):
    head1 = circle(s * .36, s * .68, s * .09)
    head2 = circle(s * .64, s * .62, s * .09)
    stem1 = rrect(s * .40, s * .28, s * .45, s * .68, 1)
    stem2 = rrect(s * .68, s * .22, s * .73, s * .62, 1)
    beam = polygon([(s * .40, s * .28), (s * .73, s * .22), (s * .73, s * .32), (s * .40, s * .38)])
    return union(head1, head2, stem1, stem2, beam)


def icon_question(s):
    top = ring(s * .50, s * .40, s * .17, s * .09)
    # The hook: the ring's upper part and its right side, then a short stem down the middle.
    hook = intersect(top, lambda x, y: y < s * .40 or x > s * .50)
    stem = rrect(s * .455, s * .50, s * .545, s * .64, 2)
    dot = circle(s * .50, s * .75, s * .055)
    return union(hook, stem, dot)


def slash(s):
    return thick_line(s * .24, s * .24, s * .76, s * .76, s * .09)


def switch_button(icon, on, pressed, size=SWITCH_SIZE):
    """A round switch: the accent disc with a white icon; off is the disc at 40 % with a slash."""
    c = Canvas(size, size)
    color = darker(ACCENT) if pressed else ACCENT
    c.fill(circle(size / 2, size / 2 + 3, size / 2 - 3), (0, 0, 0), SHADOW_ALPHA)
    if on:
        c.fill(circle(size / 2, size / 2, size / 2 - 3), color)
        c.fill(icon(size), WHITE)
    else:
        c.fill(circle(size / 2, size / 2, size / 2 - 3), FACE)
        c.fill(circle(size / 2, size / 2, size / 2 - 3), color, 0.4)
        c.fill(icon(size), WHITE)
        c.fill(thick_line(size * .24, size * .24, size * .76, size * .76, size * .13), darker(color, 0.7))
        c.fill(slash(size), WHITE)
    return c


def pill(w, h, color, shadow=True):
    c = Canvas(w, h + 6)
    if shadow:
        c.fill(rrect(0, 5, w, h + 6, h / 2 - 1), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(0, 0, w, h, h / 2), darker(color, 0.8))
    c.fill(rrect(0, 0, w, h - 4, h / 2 - 2), color)
    return c


def card(size=96, r=24):
    """The popup card's nine-slice source: the tile face with an edge and a soft shadow."""
    c = Canvas(size, size)
    c.fill(rrect(2, 6, size - 2, size - 1, r), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(2, 2, size - 2, size - 4, r), EDGE)
    c.fill(rrect(2, 2, size - 2, size - 7, r - 1), FACE)
    return c


def ribbon(w=380, h=84):
    c = Canvas(w, h + 6)
    c.fill(rrect(0, 5, w, h + 6, 20), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(0, 0, w, h, 20), ACCENT_DARK)
    c.fill(rrect(6, 6, w - 6, h - 6, 15), ACCENT)
    return c


def window_frame(w, h, border=8, r=14):
    """A frame around a picture window: the edge colour with a transparent inside."""
    c = Canvas(w, h)
    inner = rrect(border, border, w - border, h - border, 6)
    c.fill(minus(rrect(0, 0, w, h, r), inner), EDGE)
    c.fill(minus(rrect(2, 2, w - 2, h - 2, r - 2), rrect(border - 2, border - 2, w - border + 2, h - border + 2, 7)),
           FACE)
    return c


def window_blank(w, h):
    c = Canvas(w, h)
    c.fill(lambda x, y: True, make_art.WASH_BOTTOM)
    return c


# ---------------------------------------------------------------- layout helpers


def sprite(node_id, image, pos, anchor=(0.5, 0.5), **extra):
    node = {"type": "sprite", "id": node_id, "image": image, "pos": list(pos), "anchor": list(anchor)}
    node.update(extra)
    return node


def label(node_id, text, pos, size, fontsize, color=TEXT_RGB, bold=True, halign=1, **extra):
    node = {"type": "label", "id": node_id, "text": text, "pos": list(pos), "anchor": [0.5, 0.5],
            "boxsize": list(size), "fontsize": fontsize, "font": "systemFontBold" if bold else "systemFont",
            "color": color, "halign": halign, "valign": 1}
    node.update(extra)
    return node


def image_button(node_id, image, pos, text=None, fontsize=36, visible=True):
    node = {"type": "button", "id": node_id, "pos": list(pos), "anchor": [0.5, 0.5],
            "imagedefault": ["", "images/popup/" + image + ".png"],
            "imageover": ["", "images/popup/" + image + "_over.png"], "zoominontouch": True}
    if text is not None:
        node["children"] = [label("lbl_" + node_id[4:] if node_id.startswith("btn_") else "lbl_text", text,
                                  [0, -2, 1], [300, 60], fontsize, WHITE_RGB)]
    if not visible:
        node["visible"] = False
    return node


def group(node_id, pos, children, boxsize=(0, 0, 0), anchor=(0, 0), **extra):
    node = {"type": "group", "id": node_id, "pos": list(pos), "anchor": list(anchor), "boxsize": list(boxsize),
            "children": children}
    node.update(extra)
    return node


def bottom_pad(top, height):
    """A faint strip under a bottom button group: the group's height, which places it above the
    banner area, then includes a margin below the buttons."""
    return {"type": "rect", "id": "spr_pad", "pos": [0, top, 1], "anchor": [0, 1], "boxsize": [4, height, 0],
            "color": list(FACE), "alpha": 0.01}


def card_node(node_id, margin_x, margin_y):
    """A card centred on the screen, margin_x in from each side and margin_y from the top and bottom."""
    return {"type": "scale9sprite", "id": node_id, "image": ["", "images/popup/card.png"], "imagesize": [96, 96],
            "insetleft": 32, "insettop": 32, "insetright": 32, "insetbottom": 32,
            "pos": [50, 50, 2, 2], "anchor": [0.5, 0.5], "boxsize": [2 * margin_x, 2 * margin_y, 2]}


def root(children):
    return {"ver": 3, "type": "group", "id": "root", "pos": [0, 0, 1], "anchor": [0, 1],
            "boxsize": [100, 100, 1], "children": children}


def switches(y, with_help=True, gap=124):
    """The sound and music switches (both forms of each in one place) and the how-to-play button."""
    xs = (-gap, 0, gap) if with_help else (-gap / 2, gap / 2)
    children = [
        image_button("btnSoundOn", "btn_sound_on", [xs[0], 0, 1]),
        image_button("btnSoundOff", "btn_sound_off", [xs[0], 0, 1], visible=False),
        image_button("btnMusicOn", "btn_music_on", [xs[1], 0, 1]),
        image_button("btnMusicOff", "btn_music_off", [xs[1], 0, 1], visible=False),
    ]
    if with_help:
        children.append(image_button("btn_howtoplay", "btn_help", [xs[2], 0, 1]))
    return group("grp_switch", [50, y, 2, 1], children)


# ---------------------------------------------------------------- layouts

WINDOW_W, WINDOW_H = 480, 290


def pause_layout():
    buttons = group("grp_btn", [0, 0, 1], [
        image_button("btn_resume", "btn_main", [50, 60, 2, 1], "Resume", 40),
        group("grp_row", [50, 170, 2, 1], [
            image_button("btn_restart", "btn_side", [-110, 0, 1], "Restart", 32),
            image_button("btn_map", "btn_side", [110, 0, 1], "Map", 32),
        ]),
        bottom_pad(215, 85),
    ], boxsize=[100, 300, 3], anchor=(0, 1))
    return root([
        card_node("spr_card", 60, 110),
        sprite("spr_ribbon", "images/popup/ribbon.png", [50, 113, 2, 1]),
        label("lbl_title", "Paused", [50, 110, 2, 1], [340, 60], 40, WHITE_RGB),
        label("lbl_level", "", [50, 200, 2, 1], [440, 56], 36),
        switches(296),
        {"type": "container", "id": "lay_stage_bg", "pos": [50, 50, 2, 2], "anchor": [0.5, 0.5],
         "boxsize": [WINDOW_W, WINDOW_H, 0],
         "children": [sprite("bg", "images/popup/window_blank.png", [WINDOW_W / 2, WINDOW_H / 2, 0])]},
        # The stage picture fills the window; the frame above it covers the picture's edges.
        group("grp_showicon", [0, 0, 1], [], boxsize=[100, 100, 1], anchor=(0, 1)),
        sprite("spr_frame", "images/popup/window_frame.png", [50, 50, 2, 2]),
        buttons,
    ])


def howto_page(k):
    children = [
        sprite("spr_pic", "images/popup/howto_%d.png" % k, [50, 66, 2, 2]),
        label("lbl_title", "", [50, 47, 2, 2], [520, 50], 32),
        label("lbl_txt1", "", [50, 37, 2, 2], [480, 120], 28, bold=False, wrap=True),
    ]
    if k == 1:
        children.append(label("lbl_txt2", "", [50, 28.5, 2, 2], [480, 80], 28, bold=False, wrap=True))
    return group("img%d" % k, [100 * (k - 1), 0, 2, 1], children, boxsize=[100, 100, 1], anchor=(0, 1))


def howto_layout():
    return root([
        card_node("bg", 60, 110),
        sprite("spr_ribbon", "images/popup/ribbon.png", [50, 113, 2, 1]),
        label("lbl_heading", "How to Play", [50, 110, 2, 1], [340, 60], 40, WHITE_RGB),
        group("lay_imgs", [0, 0, 1], [howto_page(k) for k in (1, 2, 3)], boxsize=[100, 100, 1], anchor=(0, 1)),
        group("grp_dots", [50, 18, 2, 2], [sprite("page%d" % k, "images/popup/dot.png", [(k - 2) * 40, 0, 1])
                                          for k in (1, 2, 3)]),
        image_button("btn_close", "btn_close", [82, 112, 1, 1]),
    ])


def panel_card(node_id, w, h):
    """A card of w x h centred on its group's origin."""
    return {"type": "scale9sprite", "id": node_id, "image": ["", "images/popup/card.png"], "imagesize": [96, 96],
            "insetleft": 32, "insettop": 32, "insetright": 32, "insetbottom": 32,
            "pos": [0, 0, 1], "anchor": [0.5, 0.5], "boxsize": [w, h, 0]}


def buyhint_layout():
    free = image_button("btn_free", "btn_main", [0, 192, 1])
    free["children"] = [
        label("lbl_free_shadow", "", [2, 1, 1], [300, 60], 40, list(darker(RIGHT, 0.6))),
        label("lbl_free", "", [0, -2, 1], [300, 60], 40, WHITE_RGB),
    ]
    return root([
        group("grp_bg", [0, 0, 1], [], boxsize=[100, 100, 1], anchor=(0, 1)),
        group("grp_panel", [50, 50, 2, 2], [
            panel_card("spr_card", 520, 540),
            sprite("spr_ribbon", "images/popup/ribbon.png", [0, -267, 1]),
            label("lbl_subtitle", "", [0, -270, 1], [340, 60], 36, WHITE_RGB),
            sprite("spr_bulb", "images/popup/hint_bulb.png", [0, -78, 1]),
            label("lbl_info", "Hints show you a word when you are stuck.", [0, 96, 1], [440, 90], 28,
                  bold=False, wrap=True),
            free,
            image_button("btn_close", "btn_close", [236, -260, 1]),
        ]),
    ])


ROW_W, ROW_H, ROW_PITCH, ROW_TOP = 560, 100, 120, 210
SETTING_ROWS = (("sound", "Sound"), ("music", "Music"), ("gamecenter", "Leaderboard"),
                ("contactus", "Contact us"), ("redeem", "Redeem a code"), ("rate", "Rate us"))


def settings_row(key, text, index):
    y = ROW_TOP + index * ROW_PITCH
    nodes = [
        {"type": "scale9sprite", "id": "spr_row_" + key, "image": ["", "images/popup/row.png"], "imagesize": [64, 64],
         "insetleft": 24, "insettop": 24, "insetright": 24, "insetbottom": 24,
         "pos": [50, y, 2, 1], "anchor": [0.5, 0.5], "boxsize": [ROW_W, ROW_H, 0]},
        label("lbl_" + key, text, [50, y, 2, 1], [ROW_W - 160, 60], 34, halign=0),
    ]
    right = [50, y, 2, 1]
    if key in ("sound", "music"):
        prefix, image = ("btnSound", "btn_sound") if key == "sound" else ("btnMusic", "btn_music")
        nodes.append(group("grp_" + key + "_switch", right, [
            image_button(prefix + "On", image + "_on", [ROW_W / 2 - 62, 0, 1]),
            image_button(prefix + "Off", image + "_off", [ROW_W / 2 - 62, 0, 1], visible=False),
        ]))
    else:
        nodes.append(group("grp_" + key + "_go", right, [image_button("btn_" + key, "btn_go", [ROW_W / 2 - 62, 0, 1])]))
    return nodes


def settings_layout():
    rows = []
    for i, (key, text) in enumerate(SETTING_ROWS):
        rows += settings_row(key, text, i)
    version_y = ROW_TOP + len(SETTING_ROWS) * ROW_PITCH - 20
    rows.append(label("lbl_version", "", [50, version_y, 2, 1], [ROW_W, 40], 24, bold=False))
    banner = group("grp_banner", [0, 0, 1], [
        # The bar is stretched across the screen (a nine-slice, as the menu's title bar), so on a
        # tablet the home and help buttons at the screen's edges still stand on it.
        {"type": "scale9sprite", "id": "spr_header", "image": ["", "images/game_header.png"], "imagesize": [640, 120],
         "insetleft": 48, "insettop": 40, "insetright": 48, "insetbottom": 40,
         "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 120, 3]},
        {"type": "button", "id": "btn_home", "pos": [60, 54, 1], "anchor": [0.5, 0.5],
         "imagedefault": ["", "images/btn_home.png"], "imageover": ["", "images/btn_home_over.png"],
         "zoominontouch": True},
        label("lbl_title", "Settings", [50, 54, 2, 1], [320, 56], 38),
        image_button("btn_howtoplay", "btn_help", [60, 54, 1, 1]),
    ], boxsize=[100, 120, 3], anchor=(0, 1))
    return root([
        {"type": "sprite", "id": "bg", "image": "images/bg.png", "pos": [50, 50, 4], "anchor": [0.5, 0.5]},
        {"type": "rect", "id": "spr_page", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 100, 1],
         "color": list(make_art.WASH_TOP)},
        group("grp_settings", [0, 0, 1], rows, boxsize=[100, 100, 1], anchor=(0, 1)),
        group("grp_morecorner", [70, 70, 1, 0], []),
        banner,
    ])


LAYOUTS = {
    "pop_game_buyhint.tui": buyhint_layout,
    "pop_game_settings.tui": settings_layout,
    "pop_game_pause.tui": pause_layout,
    "pop_howtoplay.tui": howto_layout,
}


def icon_close(s):
    return union(thick_line(s * .34, s * .34, s * .66, s * .66, s * .11),
                 thick_line(s * .66, s * .34, s * .34, s * .66, s * .11))


def dot(size=20):
    c = Canvas(size, size)
    c.fill(circle(size / 2, size / 2, size / 2 - 1), ACCENT)
    return c


def tile(c, x, y, face, edge, size=68):
    """A letter tile (no letter) of the given size with its top-left corner at (x, y)."""
    r = size * 8 / 68
    c.fill(rrect(x + 2, y + 4, x + size - 2, y + size - 1, r), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(x + 2, y + 2, x + size - 2, y + size - 3, r), edge)
    c.fill(rrect(x + 2, y + 2, x + size - 2, y + size - 6, r), face)


def picture_panel(w=440, h=300):
    c = Canvas(w, h)
    c.fill(rrect(0, 0, w, h, 20), make_art.WASH_BOTTOM)
    return c


def howto_pictures():
    """Three small scenes of the board: a traced word, the word lengths, a hint."""
    size, gap = 64, 6
    ox, oy = 220 - (4 * size + 3 * gap) / 2, 40
    selected, hint = make_art.SELECTED, make_art.HINT
    pics = []
    for k in (1, 2, 3):
        c = picture_panel()
        for row in range(3):
            for col in range(4):
                face, edge = FACE, EDGE
                if k == 1 and row == 1 and col < 3:
                    face, edge = selected, darker(selected)
                if k == 3 and col == 2:
                    face, edge = hint, darker(hint)
                tile(c, ox + col * (size + gap), oy + row * (size + gap), face, edge, size)
        if k == 1:
            # The finger's trace along the selected row, ending in an arrow head.
            y = oy + size + gap + size / 2
            c.fill(thick_line(ox + size / 2, y, ox + 2 * (size + gap) + size / 2, y, 10), ACCENT_DARK, 0.8)
            tip = ox + 3 * (size + gap) + 8
            c.fill(polygon([(tip - 26, y - 18), (tip, y), (tip - 26, y + 18)]), ACCENT_DARK, 0.8)
        elif k == 2:
            # The lengths of the words still to find, as rows of slots under the board.
            y = oy + 3 * (size + gap) + 12
            x = 60
            for n in (3, 4, 2):
                for i in range(n):
                    c.fill(rrect(x, y, x + 22, y + 12, 5), RIGHT)
                    x += 28
                x += 22
        else:
            bulb = make_art.icon_hint(88)
            badge = Canvas(88, 88)
            badge.fill(circle(44, 47, 41), (0, 0, 0), SHADOW_ALPHA)
            badge.fill(circle(44, 44, 41), ACCENT)
            badge.fill(bulb, WHITE)
            c.blit(badge, 440 - 88 - 14, 300 - 88 - 10)
        pics.append(c)
    return pics


def icon_chevron(s):
    return union(thick_line(s * .42, s * .30, s * .62, s * .50, s * .11),
                 thick_line(s * .62, s * .50, s * .42, s * .70, s * .11))


def row_image(size=64):
    c = Canvas(size, size)
    c.fill(rrect(1, 4, size - 1, size - 1, 18), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(1, 1, size - 1, size - 3, 18), EDGE)
    c.fill(rrect(1, 1, size - 1, size - 5, 17), FACE)
    return c


def hint_bulb(size=180):
    c = Canvas(size, size)
    c.fill(circle(size / 2, size / 2 + 4, size / 2 - 4), (0, 0, 0), SHADOW_ALPHA)
    c.fill(circle(size / 2, size / 2, size / 2 - 4), make_art.SELECTED)
    c.fill(circle(size / 2, size / 2, size / 2 - 16), darker(make_art.SELECTED, 0.92))
    c.fill(make_art.icon_hint(size), WHITE)
    return c


def webview_banner(w=640, h=100):
    c = Canvas(w, h + 8)
    c.fill(lambda x, y: y >= h and y < h + 8, (0, 0, 0), SHADOW_ALPHA * 0.6)
    c.fill(lambda x, y: y < h, EDGE)
    c.fill(lambda x, y: y < h - 5, FACE)
    return c


def loading_ring(size=72):
    c = Canvas(size, size)
    r_out, r_in, mid = size / 2 - 2, size / 2 - 12, size / 2

    def arc(x, y):
        a = math.atan2(y - mid, x - mid)
        return a < 2.2 or a > 2.9
    c.fill(intersect(ring(mid, mid, r_out, r_in), arc), ACCENT)
    return c


def webview_images(res):
    """The web-view popup's title bar, close button, loading ring and the local page's button."""
    wv = os.path.join(res, "tiltmoss", "images", "webview")
    write_png(webview_banner(), os.path.join(wv, "spr_banner.png"))
    write_png(switch_button(icon_close, True, False, 72), os.path.join(wv, "btn_close.png"))
    write_png(switch_button(icon_close, True, True, 72), os.path.join(wv, "btn_close_o.png"))
    write_png(loading_ring(), os.path.join(wv, "spr_loading.png"))
    write_png(pill(320, 88, RIGHT), os.path.join(wv, "btn_redeem.png"))
    write_png(pill(320, 88, darker(RIGHT)), os.path.join(wv, "btn_redeem_o.png"))


def draw_images(res):
    popup = os.path.join(res, "res", "images", "popup")
    write_png(card(), os.path.join(popup, "card.png"))
    write_png(ribbon(), os.path.join(popup, "ribbon.png"))
    write_png(window_frame(WINDOW_W + 12, WINDOW_H + 12), os.path.join(popup, "window_frame.png"))
    write_png(window_blank(WINDOW_W, WINDOW_H), os.path.join(popup, "window_blank.png"))
    for name, (w, h, color) in {"btn_main": (360, 100, RIGHT), "btn_side": (200, 84, ACCENT)}.items():
        write_png(pill(w, h, color), os.path.join(popup, name + ".png"))
        write_png(pill(w, h, darker(color)), os.path.join(popup, name + "_over.png"))
    for name, icon, on in (("btn_sound_on", icon_sound_on, True), ("btn_sound_off", icon_speaker, False),
                           ("btn_music_on", icon_note, True), ("btn_music_off", icon_note, False),
                           ("btn_help", icon_question, True)):
        write_png(switch_button(icon, on, False), os.path.join(popup, name + ".png"))
        write_png(switch_button(icon, on, True), os.path.join(popup, name + "_over.png"))
    write_png(switch_button(icon_close, True, False, 72), os.path.join(popup, "btn_close.png"))
    write_png(switch_button(icon_close, True, True, 72), os.path.join(popup, "btn_close_over.png"))
    write_png(dot(), os.path.join(popup, "dot.png"))
    write_png(switch_button(icon_chevron, True, False, 80), os.path.join(popup, "btn_go.png"))
    write_png(switch_button(icon_chevron, True, True, 80), os.path.join(popup, "btn_go_over.png"))
    write_png(row_image(), os.path.join(popup, "row.png"))
    write_png(hint_bulb(), os.path.join(popup, "hint_bulb.png"))
    webview_images(res)
    for k, pic in enumerate(howto_pictures(), 1):
        write_png(pic, os.path.join(popup, "howto_%d.png" % k))


def write_layouts(res):
    ccb = os.path.join(res, "res", "ccb")
    os.makedirs(ccb, exist_ok=True)
    for name, make in LAYOUTS.items():
        with open(os.path.join(ccb, name), "w") as f:
            json.dump(make(), f, indent=1)
            f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    res = args[0] if args else os.path.join(here, "..", "..", "resources")
    only_layouts = "--layouts" in sys.argv
    if not only_layouts:
        draw_images(res)
    write_layouts(res)


if __name__ == "__main__":
    main()
