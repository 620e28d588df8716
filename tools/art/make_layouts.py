#!/usr/bin/env python3
"""Writes the game scene's layout "ccb/scn_game.tui" of each app.

Layout coordinates (version 3): x from the left; the position code picks the corner
(1: from the top-left, y downward; 0: from the bottom-left, y upward). The header and the
word bar hang from the top; the board's layer stands on the bottom, so that the board keeps
clear of the header on every screen height from 960 to 1136.

Usage: tools/art/make_layouts.py [resources folder]   (default: resources/ of this checkout)
"""
import json
import os
import sys

APPS = ("stonebloom", "bellpath", "rainglass", "shellcove")
TEXT = [61, 44, 30]
WHITE = [255, 255, 255]


def button(node_id, image, x, y, visible=True):
    node = {
        "type": "button", "id": node_id, "pos": [x, y, 1], "anchor": [0.5, 0.5],
        "imagedefault": ["", "images/" + image + ".png"],
        "imageover": ["", "images/" + image + "_over.png"],
        "zoominontouch": True,
    }
    if not visible:
        node["visible"] = False
    return node


def layout(app):
    # The header's bar spans the screen: its art is a nine-slice stretched to the width, as the
    # menu's title bar is. Its buttons and title stand in a group as wide as the art and centred
    # on the screen, so on a phone (640 wide) they keep their places and on a wider screen (a
    # tablet) they keep theirs beside the board, which is centred too.
    items = {
        "type": "group", "id": "grp_banner_items", "pos": [50, 0, 2, 1], "anchor": [0.5, 1],
        "boxsize": [640, 120, 0],
        "children": [
            button("btn_home", "btn_home", 60, 54),
            # Home and map both leave the level; the map form is kept for layouts that
            # want it and stays hidden here.
            button("btn_map", "btn_map", 60, 54, visible=False),
            {"type": "label", "id": "lblTitle", "text": "", "pos": [320, 54, 1],
             "anchor": [0.5, 0.5], "boxsize": [280, 56, 0], "fontsize": 36,
             "font": "systemFontBold", "color": TEXT, "halign": 1, "valign": 1},
            button("btn_hint", "btn_hint", 494, 54, visible=False),
            button("btn_hint_unlimit", "btn_hint", 494, 54),
            button("btn_game_pause", "btn_pause", 584, 54),
            # The console's one-press clear: an invisible spot, shown only by the console.
            {"type": "rect", "id": "btn_onekey", "pos": [0, 120, 1], "anchor": [0, 1],
             "boxsize": [60, 60, 0], "color": [0, 0, 0], "alpha": 0.01, "touchable": True,
             "visible": False},
        ],
    }
    header = {
        "type": "group", "id": "grp_banner", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 120, 3],
        "children": [
            {"type": "scale9sprite", "id": "spr_header", "image": ["", "images/game_header.png"],
             "imagesize": [640, 120], "insetleft": 48, "insettop": 40, "insetright": 48,
             "insetbottom": 40, "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 120, 3]},
            items,
        ],
    }
    word_bar = {
        "type": "group", "id": "layerHint", "pos": [50, 168, 2, 1], "boxsize": [0, 0, 0],
        "children": [
            {"type": "label", "id": "lblHint", "text": "", "pos": [0, 0, 1],
             "anchor": [0.5, 0.5], "boxsize": [600, 48, 0], "fontsize": 34,
             "font": "systemFontBold", "color": WHITE, "halign": 1, "valign": 1},
        ],
    }
    # The word bar, the tip and the board are centred on the screen as the header is, so on a
    # tablet they stay under the header's art; on a phone (640 wide) they stand where they did.
    return {
        "ver": 3,
        "type": "group", "id": "root", "pos": [0, 0, 1], "anchor": [0, 1], "boxsize": [100, 100, 1],
        "children": [
            {"type": "sprite", "id": "bg", "image": "images/bg.png", "pos": [50, 50, 4],
             "anchor": [0.5, 0.5], "touchable": True},
            {"type": "group", "id": "layer_bg", "pos": [0, 0, 1]},
            # The board's origin stands 33 left of the screen's centre (its box reaches 33 to
            # the right of it): centred like the header on every screen width.
            {"type": "group", "id": "layer_game", "pos": [50, 100, 2, 0], "anchor": [0.5, 0],
             "boxsize": [66, 0, 0]},
            header,
            word_bar,
            {"type": "sprite", "id": "sprNotInThisStage",
             "image": "images/not_in_this_stage.png", "pos": [50, 222, 2, 1],
             "anchor": [0.5, 0.5], "visible": False},
        ],
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    for app in APPS:
        path = os.path.join(res, "apps", app, "res", "ccb", "scn_game.tui")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            json.dump(layout(app), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
