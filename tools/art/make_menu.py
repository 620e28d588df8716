#!/usr/bin/env python3
"""Draws the main menu's art and writes its layouts: the logo letter tiles of each game type
(a sheet of equal frames spelling the game's name, one hue per game type, and its key frame),
the start and difficulty buttons with their pressed and locked looks, the round settings,
leaderboard and share buttons, and "ccb/scn_mainmenu.tui" for every game type (the map game
types with Start / Easy / Medium / Hard, the pack game types with the pack list's place).

The sound, music and help switches are those of the in-game menus (make_ingame.py). Letters
are drawn from strokes defined here, so nothing depends on a font file.

Usage: tools/art/make_menu.py [resources folder] [--layouts]
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art  # noqa: E402
from make_art import (ACCENT, ACCENT_DARK, EDGE, FACE, RIGHT, SELECTED, SHADOW_ALPHA, TEXT, WHITE,  # noqa: E402
                      Canvas, circle, darker, polygon, rrect, union, write_png)
import make_ingame  # noqa: E402
from make_ingame import group, label, pill, ring, root, sprite, thick_line  # noqa: E402

WHITE_RGB = list(WHITE)
TEXT_RGB = list(TEXT)

# Game types: the logo's word and hue, the letter colour on it, and the menu's form.
GAMES = {
    "stonebloom": ("STONEBLOOM", (0xE0, 0x6C, 0x8C), WHITE, "map"),
    "bellpath": ("BELLPATH", SELECTED, TEXT, "map"),
    "shellcove": ("SHELLCOVE", ACCENT, WHITE, "map"),
    "rainglass": ("RAINGLASS", RIGHT, WHITE, "pack"),
}

TILE = 76  # logo frame; letters stand 80 apart in the menu
SWITCH = make_ingame.SWITCH_SIZE


# ---------------------------------------------------------------- stroke letters

def arc(cx, cy, rx, ry, a0, a1, n=10):
    """Points on an ellipse from angle a0 to a1 (degrees, 0 = right, 90 = down)."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


# Each letter: polylines in a 10 x 14 box (x right, y down).
LETTERS = {
    "A": [[(1, 14), (5, 0), (9, 14)], [(2.6, 9), (7.4, 9)]],
    "B": [[(1, 0), (1, 14)], [(1, 0)] + arc(5.2, 3.5, 3.3, 3.5, -90, 90) + [(1, 7)],
          [(1, 7)] + arc(5.6, 10.5, 3.6, 3.5, -90, 90) + [(1, 14)]],
    "C": [arc(5.5, 7, 4.5, 7, -50, -310, 16)],
    "E": [[(9, 0), (1, 0), (1, 14), (9, 14)], [(1, 7), (7, 7)]],
    "G": [arc(5.5, 7, 4.5, 7, -50, -360, 16) + [(10, 7), (6, 7)]],
    "H": [[(1, 0), (1, 14)], [(9, 0), (9, 14)], [(1, 7), (9, 7)]],
    "I": [[(5, 0), (5, 14)], [(2, 0), (8, 0)], [(2, 14), (8, 14)]],
    "L": [[(1, 0), (1, 14), (9, 14)]],
    "M": [[(1, 14), (1, 0), (5, 8), (9, 0), (9, 14)]],
    "N": [[(1, 14), (1, 0), (9, 14), (9, 0)]],
    "O": [arc(5, 7, 4.2, 7, 0, 360, 20)],
    "P": [[(1, 14), (1, 0)], [(1, 0)] + arc(5, 4, 4, 4, -90, 90) + [(1, 8)]],
    "R": [[(1, 14), (1, 0)], [(1, 0)] + arc(5, 4, 4, 4, -90, 90) + [(1, 8)], [(4.5, 8), (9, 14)]],
    "S": [arc(5, 3.6, 4, 3.6, -20, -270, 10) + arc(5, 10.4, 4, 3.6, -90, 90, 10) + [(5, 14)] +
          arc(5, 10.4, 4, 3.6, 90, 160, 4)],
    "T": [[(0.5, 0), (9.5, 0)], [(5, 0), (5, 14)]],
    "V": [[(1, 0), (5, 14), (9, 0)]],
}


def letter_shape(ch, ox, oy, scale, width):
    strokes = []
    for line in LETTERS[ch]:
        pts = [(ox + x * scale, oy + y * scale) for x, y in line]
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            if (x0, y0) != (x1, y1):
                strokes.append(thick_line(x0, y0, x1, y1, width))
    return union(*strokes)


def logo_tile(ch, hue, ink):
    c = Canvas(TILE, TILE)
    c.fill(rrect(3, 6, TILE - 3, TILE - 1, 10), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(3, 3, TILE - 3, TILE - 3, 10), darker(hue, 0.78))
    c.fill(rrect(3, 3, TILE - 3, TILE - 7, 10), hue)
    scale, width = 3.2, 7.5
    ox, oy = (TILE - 10 * scale) / 2, (TILE - 4 - 14 * scale) / 2
    shape = letter_shape(ch, ox, oy, scale, width)
    c.fill(lambda x, y: shape(x, y - 2), darker(hue, 0.7), 0.6, (ox - 6, oy - 6, ox + 10 * scale + 6, oy + 14 * scale + 8))
    c.fill(shape, ink, 1.0, (ox - 6, oy - 6, ox + 10 * scale + 6, oy + 14 * scale + 6))
    return c


def logo_sheet(word, hue, ink):
    sheet = Canvas(TILE * len(word), TILE)
    for i, ch in enumerate(word):
        sheet.blit(logo_tile(ch, hue, ink), i * TILE, 0)
    return sheet


# ---------------------------------------------------------------- icons and buttons

def icon_gear(s):
    teeth = []
    for i in range(8):
        a = math.radians(i * 45)
        cx, cy = s / 2 + math.cos(a) * s * .25, s / 2 + math.sin(a) * s * .25
        teeth.append(circle(cx, cy, s * .075))
    body = union(circle(s / 2, s / 2, s * .24), *teeth)
    hole = circle(s / 2, s / 2, s * .09)
    return lambda x, y: body(x, y) and not hole(x, y)


def icon_podium(s):
    return union(rrect(s * .22, s * .50, s * .40, s * .74, 2), rrect(s * .40, s * .32, s * .60, s * .74, 2),
                 rrect(s * .60, s * .58, s * .78, s * .74, 2),
                 polygon([(s * .5, s * .16), (s * .53, s * .23), (s * .6, s * .235), (s * .545, s * .28),
                          (s * .56, s * .35), (s * .5, s * .315), (s * .44, s * .35), (s * .455, s * .28),
                          (s * .4, s * .235), (s * .47, s * .23)]))


def icon_share(s):
    a, b, c = (s * .34, s * .5), (s * .66, s * .3), (s * .66, s * .7)
    return union(circle(*a, s * .09), circle(*b, s * .09), circle(*c, s * .09),
                 thick_line(*a, *b, s * .06), thick_line(*a, *c, s * .06))


def round_button(icon, color, pressed):
    c = Canvas(SWITCH, SWITCH)
    fill = darker(color) if pressed else color
    c.fill(circle(SWITCH / 2, SWITCH / 2 + 3, SWITCH / 2 - 3), (0, 0, 0), SHADOW_ALPHA)
    c.fill(circle(SWITCH / 2, SWITCH / 2, SWITCH / 2 - 3), fill)
    c.fill(icon(SWITCH), WHITE)
    return c


def icon_lock(cx, cy, s):
    shackle = ring(cx, cy - s * .18, s * .22, s * .13)
    top = lambda x, y: shackle(x, y) and y < cy - s * .1
    return union(top, rrect(cx - s * .3, cy - s * .12, cx + s * .3, cy + s * .3, 4))


def locked_pill(w, h, color):
    c = Canvas(w, h + 6)
    c.fill(rrect(0, 0, w, h, h / 2), FACE)
    c.fill(rrect(0, 0, w, h, h / 2), color, 0.4)
    c.fill(icon_lock(w - h * 0.62, h / 2 - 2, h * 0.5), WHITE)
    return c


def draw_images(res):
    out = os.path.join(res, "res", "images", "scn_mainmenu")
    write_png(pill(380, 108, RIGHT), os.path.join(out, "btn_start.png"))
    write_png(pill(380, 108, darker(RIGHT)), os.path.join(out, "btn_start_over.png"))
    write_png(pill(320, 90, ACCENT), os.path.join(out, "btn_level.png"))
    write_png(pill(320, 90, darker(ACCENT)), os.path.join(out, "btn_level_over.png"))
    write_png(locked_pill(320, 90, ACCENT), os.path.join(out, "btn_level_locked.png"))
    for name, icon, color in (("btn_settings", icon_gear, ACCENT_DARK), ("btn_leaderboard", icon_podium, ACCENT),
                              ("btn_share", icon_share, ACCENT)):
        write_png(round_button(icon, color, False), os.path.join(out, name + ".png"))
        write_png(round_button(icon, color, True), os.path.join(out, name + "_over.png"))
    for app, (word, hue, ink, _) in GAMES.items():
        logo = os.path.join(res, "apps", app, "res", "images", "scn_mainmenu", "logo")
        write_png(logo_sheet(word, hue, ink), os.path.join(logo, "logo-frame.png"))
        write_png(Canvas(TILE, TILE), os.path.join(logo, "logo-key.png"))


# ---------------------------------------------------------------- layouts

def button(node_id, image, pos, text=None, fontsize=40, visible=True, folder="images/scn_mainmenu/"):
    node = {"type": "button", "id": node_id, "pos": list(pos), "anchor": [0.5, 0.5],
            "imagedefault": ["", folder + image + ".png"], "imageover": ["", folder + image + "_over.png"],
            "zoominontouch": True}
    if text is not None:
        node["children"] = [label("lbl_" + node_id, text, [0, -3, 1], [300, 60], fontsize, WHITE_RGB)]
    if not visible:
        node["visible"] = False
    return node


def title_bar(extra=()):
    return group("grp_banner", [0, 0, 1], [
        {"type": "scale9sprite", "id": "spr_banner", "image": ["", "images/game_header.png"], "imagesize": [640, 120],
         "insetleft": 48, "insettop": 40, "insetright": 48, "insetbottom": 40,
         "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 120, 3]},
        label("lbl_version", "Version", [170, 54, 1], [280, 40], 24, TEXT_RGB, bold=False, halign=0),
        button("btn_settings", "btn_settings", [70, 54, 2]),
    ] + list(extra), boxsize=(100, 120, 3), anchor=(0, 1))


def logo(word, top):
    # Letter k stands at x = width / 2 + (k - n) * 80 - 40 inside sprTitle (width 0), y -100: the
    # word is centred on x = -40 n, so sprTitle sits 40 n right of the centre; wide words shrink.
    n = len(word)
    scale = min(1.0, 580.0 / (80 * n))
    title = group("sprTitle", [40 * n, 100, 1], [], boxsize=(0, 0, 0), anchor=(0, 0))
    return group("grp_logo", [50, 100 - top, 4], [title], boxsize=(0, 0, 0), anchor=(0, 0), scale=[scale, scale])


def sublogo(top):
    return group("sprSublogo", [50, 100 - top, 4], [
        sprite("spr_ribbon", ["", "images/popup/ribbon.png"], [0, 0, 1]),
        label("lbl_sublogo", "WORD BLOCKS", [0, -3, 1], [360, 60], 40, WHITE_RGB),
    ], anchor=(0.5, 0.5))


def bottom_row(top):
    xs = [14, 32, 50, 68, 86]
    y = 100 - top
    sw = "images/popup/"
    return [
        button("btnSoundOn", "btn_sound_on", [xs[0], y, 4], folder=sw),
        button("btnSoundOff", "btn_sound_off", [xs[0], y, 4], folder=sw, visible=False),
        button("btnMusicOn", "btn_music_on", [xs[1], y, 4], folder=sw),
        button("btnMusicOff", "btn_music_off", [xs[1], y, 4], folder=sw, visible=False),
        button("btn_howtoplay", "btn_help", [xs[2], y, 4], folder=sw),
        button("btnGameCenter", "btn_leaderboard", [xs[3], y, 4]),
        button("btn_facebook", "btn_share", [xs[4], y, 4]),
    ]


def side_columns():
    """The switches of the map game types beside the level buttons, so that the foot of the
    screen stays free for the promotion bar: sound and music on the left, leaderboard and share
    on the right. The how-to-play button stands in the bottom-right corner; when the bar is
    placed the menu lifts it by the bar's height + 2 (160 + 2), into the right column beside Hard."""
    sw = "images/popup/"
    left, right = 12.5, 87.5
    easy, medium = 100 - 56, 100 - 66
    return [
        button("btnSoundOn", "btn_sound_on", [left, easy, 4], folder=sw),
        button("btnSoundOff", "btn_sound_off", [left, easy, 4], folder=sw, visible=False),
        button("btnMusicOn", "btn_music_on", [left, medium, 4], folder=sw),
        button("btnMusicOff", "btn_music_off", [left, medium, 4], folder=sw, visible=False),
        button("btnGameCenter", "btn_leaderboard", [right, easy, 4]),
        button("btn_facebook", "btn_share", [right, medium, 4]),
        button("btn_howtoplay", "btn_help", [right, 100 - 91.5, 4], folder=sw),
    ]


def admin():
    return {"type": "rect", "id": "btn_admin", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 100, 0],
            "color": list(FACE), "visible": False}


def menu_layout(app):
    word, _, _, form = GAMES[app]
    children = [{"type": "scale9sprite", "id": "bg", "image": ["", "images/bg.png"], "imagesize": [640, 1136],
                 "insetleft": 16, "insettop": 16, "insetright": 16, "insetbottom": 16,
                 "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 100, 1]}]
    # The corner button is centred on this point. The map game types: below the header, clear
    # of the left edge and above the logo. The pack game types, whose logo stands higher: in the
    # header, between the version and the settings button (it slides away with the header).
    corner = group("lay_morecorner", [58, 176, 1] if form == "map" else [430, 54, 1], [], anchor=(0, 1))
    if form == "map":
        children.append(corner)
    if form == "map":
        children.append(logo(word, 23))
        children.append(sublogo(33))
        children += [
            button("btnStart", "btn_start", [50, 100 - 45, 4], "Start", 48),
            button("btnEasy", "btn_level", [50, 100 - 56, 4], "Easy"),
            button("btnMedium", "btn_level", [50, 100 - 66, 4], "Medium"),
            sprite("btnLockedMedium", ["", "images/scn_mainmenu/btn_level_locked.png"], [50, 100 - 66, 4], visible=False),
            button("btnHard", "btn_level", [50, 100 - 76, 4], "Hard"),
            sprite("btnLockedHard", ["", "images/scn_mainmenu/btn_level_locked.png"], [50, 100 - 76, 4], visible=False),
        ]
        children += side_columns()
    else:
        # The logo, the switches under it, and the pack list from there to the foot of the
        # screen (the list moves itself 80 down when it is built, so its top then stands at 380,
        # clear of the switches' row, and its foot on the screen's).
        children.append(logo(word, 17))
        children += bottom_row(28)
        children.append({"type": "scrollview", "id": "grp_scr_view", "tui": "ccb/main/lst_stages.tui", "direction": 1,
                         "pos": [0, 340, 1], "anchor": [0, 1], "boxsize": [0, 300, 2]})
    children.append(title_bar(() if form == "map" else (corner,)))
    children.append(admin())
    return root(children)


def write_layouts(res):
    for app in GAMES:
        ccb = os.path.join(res, "apps", app, "res", "ccb")
        os.makedirs(ccb, exist_ok=True)
        with open(os.path.join(ccb, "scn_mainmenu.tui"), "w") as f:
            json.dump(menu_layout(app), f, indent=1)
            f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    res = args[0] if args else os.path.join(here, "..", "..", "resources")
    if "--layouts" not in sys.argv:
        draw_images(res)
    write_layouts(res)


if __name__ == "__main__":
    main()
