#!/usr/bin/env python3
"""Draws the rating pages' and the questionnaire's art and writes their layouts.

Images (resources/tiltmoss/images/rate/): the card (a nine-slice source), the title band, empty
and filled stars, the wide action button and its pressed look, the close button, the envelope
and heart pictures, the gift, the choice marks (a ring behind a choice and a tick badge over it),
the two colour swatches, the two bricks and the letter card of the font question.

Layouts (version 3, resources/tiltmoss/tui/): "tiltmoss_rate.tui" (five stars),
"tiltmoss_rate_tostore.tui", "tiltmoss_rate_sendmail.tui" and "tiltmoss_rateA_page1.tui" ..
"tiltmoss_rateA_page5.tui". Every page is one card of 560 x 600 centred on the screen, so it
holds on every content height from 960 to 1136. The texts come from the labels' language keys
(file name, ".root.grp_panel", label id) or from the code.

Usage: tools/art/make_rate.py [resources folder]   (default: resources/ of this checkout)
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import (ACCENT, ACCENT_DARK, EDGE, FACE, HINT, RIGHT, SELECTED, SHADOW_ALPHA, STAR_RIM, TEXT,  # noqa: E402
                      WHITE, WRONG, Canvas, card, circle, darker, pill, polygon, rrect, star, union, minus,
                      write_png)

TEXT_RGB = list(TEXT)
WHITE_RGB = list(WHITE)
IMG = "tiltmoss/images/rate/"
CARD_W, CARD_H = 560, 600

# ---------------------------------------------------------------- images


def band(w=420, h=84):
    c = Canvas(w, h)
    c.fill(rrect(0, 6, w, h, 18), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(0, 0, w, h - 6, 18), ACCENT)
    return c


def close_button(color, size=64):
    c = Canvas(size, size)
    c.fill(circle(size / 2, size / 2 + 2, size / 2 - 2), (0, 0, 0), SHADOW_ALPHA)
    c.fill(circle(size / 2, size / 2, size / 2 - 2), color)
    s = size
    a = polygon([(s * .32, s * .38), (s * .38, s * .32), (s * .68, s * .62), (s * .62, s * .68)])
    b = polygon([(s * .62, s * .32), (s * .68, s * .38), (s * .38, s * .68), (s * .32, s * .62)])
    c.fill(union(a, b), WHITE)
    return c


def envelope(w=180, h=130):
    c = Canvas(w, h)
    c.fill(rrect(0, 6, w, h, 14), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(0, 0, w, h - 6, 14), WHITE)
    c.fill(rrect(6, 6, w - 6, h - 12, 10), FACE)
    flap = polygon([(10, 12), (w - 10, 12), (w / 2, h * 0.58)])
    c.fill(flap, EDGE)
    c.fill(polygon([(18, 14), (w - 18, 14), (w / 2, h * 0.52)]), ACCENT)
    return c


def heart(size=150):
    c = Canvas(size, size)
    s = size

    def inside(x, y):
        u, v = (x - s / 2) / (s * 0.36), (s * 0.52 - y) / (s * 0.36)
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0

    c.fill(lambda x, y: inside(x - 2, y - 5), (0, 0, 0), SHADOW_ALPHA)
    c.fill(inside, WRONG)
    c.fill(circle(s * .36, s * .34, s * .07), WHITE, 0.5)
    return c


def gift(size=140):
    c = Canvas(size, size)
    s = size
    c.fill(rrect(s * .14, s * .40, s * .86, s * .94, 10), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(s * .14, s * .38, s * .86, s * .90, 10), HINT)
    c.fill(rrect(s * .08, s * .28, s * .92, s * .44, 8), darker(HINT, 0.88))
    c.fill(rrect(s * .44, s * .28, s * .56, s * .90, 2), SELECTED)
    # The bow: two loops over the lid.
    c.fill(minus(circle(s * .38, s * .22, s * .11), circle(s * .38, s * .22, s * .05)), SELECTED)
    c.fill(minus(circle(s * .62, s * .22, s * .11), circle(s * .62, s * .22, s * .05)), SELECTED)
    return c


def choice_ring(w, h):
    """The highlight behind a chosen item, a little larger than the item."""
    c = Canvas(w, h)
    c.fill(minus(rrect(0, 0, w, h, 28), rrect(8, 8, w - 8, h - 8, 22)), SELECTED)
    return c


def tick(size=56):
    c = Canvas(size, size)
    s = size
    c.fill(circle(s / 2, s / 2 + 2, s / 2 - 2), (0, 0, 0), SHADOW_ALPHA)
    c.fill(circle(s / 2, s / 2, s / 2 - 2), RIGHT)
    c.fill(polygon([(s * .24, s * .52), (s * .32, s * .44), (s * .44, s * .56), (s * .70, s * .30),
                    (s * .78, s * .38), (s * .44, s * .72)]), WHITE)
    return c


def swatch(color, size=180):
    c = Canvas(size, size)
    c.fill(rrect(6, 12, size - 6, size - 2, 24), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(6, 6, size - 6, size - 8, 24), color)
    c.fill(rrect(20, 18, size - 20, 40, 10), WHITE, 0.25)
    return c


def brick(face, edge, size=180):
    """A letter tile, larger: the face over a darker bottom edge."""
    c = Canvas(size, size)
    c.fill(rrect(12, 18, size - 12, size - 4, 20), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(12, 12, size - 12, size - 10, 20), edge)
    c.fill(rrect(12, 12, size - 12, size - 20, 20), face)
    return c


def letter_card(w=150, h=170):
    c = Canvas(w, h)
    c.fill(rrect(4, 10, w - 4, h - 2, 20), (0, 0, 0), SHADOW_ALPHA)
    c.fill(rrect(4, 4, w - 4, h - 8, 20), EDGE)
    c.fill(rrect(8, 8, w - 8, h - 12, 17), FACE)
    return c


def darken(canvas, f=0.85):
    out = Canvas(canvas.w, canvas.h)
    for i, p in enumerate(canvas.px):
        out.px[i] = [p[0] * f, p[1] * f, p[2] * f, p[3]]
    return out


def write_images(out):
    write_png(card(), os.path.join(out, "card.png"))
    write_png(band(), os.path.join(out, "band.png"))
    write_png(star(False, 88), os.path.join(out, "star_off.png"))
    write_png(star(True, 88), os.path.join(out, "star_on.png"))
    act = pill(ACCENT, 300)
    write_png(act, os.path.join(out, "btn_action.png"))
    write_png(darken(act), os.path.join(out, "btn_action_o.png"))
    write_png(close_button(ACCENT_DARK), os.path.join(out, "btn_close.png"))
    write_png(close_button(darker(ACCENT_DARK)), os.path.join(out, "btn_close_o.png"))
    write_png(envelope(), os.path.join(out, "envelope.png"))
    write_png(heart(), os.path.join(out, "heart.png"))
    write_png(gift(), os.path.join(out, "gift.png"))
    write_png(choice_ring(200, 200), os.path.join(out, "ring.png"))
    write_png(choice_ring(170, 190), os.path.join(out, "ring_card.png"))
    write_png(tick(), os.path.join(out, "tick.png"))
    for name, color in (("color1", ACCENT), ("color2", RIGHT)):
        sw = swatch(color)
        write_png(sw, os.path.join(out, name + ".png"))
        write_png(darken(sw, 0.9), os.path.join(out, name + "_o.png"))
    for name, face, edge in (("brick1", HINT, darker(HINT)), ("brick2", SELECTED, STAR_RIM)):
        b = brick(face, edge)
        write_png(b, os.path.join(out, name + ".png"))
        write_png(darken(b, 0.9), os.path.join(out, name + "_o.png"))
    lc = letter_card()
    write_png(lc, os.path.join(out, "letter_card.png"))
    write_png(darken(lc, 0.9), os.path.join(out, "letter_card_o.png"))


# ---------------------------------------------------------------- layouts


def at(x, y):
    """From the card's top-left corner, y downward."""
    return [x, y, 1]


def label(node_id, text, x, y, w, h, size, color=None, bold=True, wrap=False):
    node = {"type": "label", "id": node_id, "text": text, "pos": at(x, y), "anchor": [0.5, 0.5],
            "boxsize": [w, h, 0], "fontsize": size, "font": "systemFontBold" if bold else "systemFont",
            "color": color or TEXT_RGB, "halign": 1, "valign": 1}
    if wrap:
        node["wrap"] = True
    return node


def sprite(node_id, image, x, y, visible=True):
    node = {"type": "sprite", "id": node_id, "image": ["", IMG + image + ".png"], "pos": at(x, y),
            "anchor": [0.5, 0.5]}
    if not visible:
        node["visible"] = False
    return node


def button(node_id, image, x, y, over=None, text=None, size=34, font="systemFontBold", color=None):
    node = {"type": "button", "id": node_id, "pos": at(x, y), "anchor": [0.5, 0.5],
            "imagedefault": ["", IMG + image + ".png"], "imageover": ["", IMG + (over or image + "_o") + ".png"],
            "zoominontouch": True}
    if text is not None:
        c = color or WHITE_RGB
        node.update({"label": text, "fontsize": [size], "font": font,
                     "labelcolorf": [c + [255], [int(v * 0.9) for v in c] + [255]]})
    return node


def action_button(node_id, text, y=CARD_H - 80):
    return button(node_id, "btn_action", CARD_W / 2, y, text=text)


def page(children, title):
    panel = [{"type": "scale9sprite", "id": "spr_panel", "image": ["", IMG + "card.png"], "imagesize": [120, 120],
              "insetleft": 40, "insettop": 40, "insetright": 40, "insetbottom": 40,
              "pos": [CARD_W / 2, CARD_H / 2, 1], "anchor": [0.5, 0.5], "boxsize": [CARD_W, CARD_H, 0]},
             sprite("spr_band", "band", CARD_W / 2, 20),
             label("lbl_title", title, CARD_W / 2, 18, 400, 64, 32, WHITE_RGB)]
    panel += children
    panel.append(button("btn_close", "btn_close", CARD_W - 22, 22))
    return {"ver": 3, "type": "group", "id": "root", "pos": [0, 0, 0], "anchor": [0, 0],
            "boxsize": [100, 100, 1],
            "children": [{"type": "group", "id": "grp_panel", "pos": [50, 50, 4], "anchor": [0.5, 0.5],
                          "boxsize": [CARD_W, CARD_H, 0], "children": panel}]}


def stars_row(y):
    nodes = []
    for n in range(1, 6):
        x = CARD_W / 2 + (n - 3) * 96
        nodes.append(button("btn_unrate%d" % n, "star_off", x, y, over="star_off"))
        nodes.append(button("btn_rated%d" % n, "star_on", x, y, over="star_on"))
    return nodes


def rate_page():
    return page([sprite("spr_heart", "heart", CARD_W / 2, 190),
                 label("lbl_desc", "How do you like the game? Tap a star to rate it.", CARD_W / 2, 330, 460, 100,
                       28, bold=False, wrap=True)] + stars_row(450), "Enjoying the game?")


def tostore_page():
    deco = [sprite("spr_star%d" % n, "star_on", CARD_W / 2 + (n - 3) * 80, 150) for n in range(1, 6)]
    return page(deco + [
        label("lbl_desc", "Thank you! Would you tell others with five stars in the store?", CARD_W / 2, 300,
              460, 140, 30, bold=False, wrap=True),
        action_button("btn_tostore", "Rate now"),
    ], "Thank you!")


def sendmail_page():
    return page([
        sprite("spr_envelope", "envelope", CARD_W / 2, 180),
        label("lbl_desc", "What could we do better? Send us a note and we will read it.", CARD_W / 2, 330, 460,
              140, 30, bold=False, wrap=True),
        action_button("btn_sendmail", "Send a note"),
    ], "Tell us more")


def question(number, text):
    return [label("lbl_question", "Question %d of 3" % number, CARD_W / 2, 100, 460, 40, 26, list(ACCENT)),
            label("lbl_desc", text, CARD_W / 2, 160, 480, 70, 32, wrap=True)]


def choice(kind, k, x, y, image, ring="ring", extra=None):
    nodes = [sprite("spr_%s%d_shadow" % (kind, k), ring, x, y)]
    b = button("btn_%s%d" % (kind, k), image, x, y)
    if extra:
        b.update(extra)
    nodes.append(b)
    nodes.append(sprite("spr_%s%d_checked" % (kind, k), "tick", x + 70, y - 70))
    return nodes


def rate_a_page1():
    return page([
        sprite("gift_icon", "gift", CARD_W / 2, 190),
        label("lbl_desc", "", CARD_W / 2, 340, 460, 130, 30, bold=False, wrap=True),
        action_button("btn_start", "Start"),
    ], "Quick questions")


def rate_a_page2():
    return page(question(1, "Which colour do you like more?") +
                choice("color", 1, 160, 360, "color1") + choice("color", 2, 400, 360, "color2"), "Your taste")


def rate_a_page3():
    letter = {"label": "W", "fontsize": [84], "font": "systemFontBold",
              "labelcolorf": [TEXT_RGB + [255], [int(v * 0.9) for v in TEXT_RGB] + [255]]}
    return page(question(2, "Which brick do you like more?") +
                choice("brick", 1, 160, 360, "brick1", extra=letter) +
                choice("brick", 2, 400, 360, "brick2", extra=letter), "Your taste")


def rate_a_page4():
    fonts = ("systemFont", "systemFontBold", "AmericanTypewriter")
    nodes = question(3, "Which letters do you like most?")
    for k, font in enumerate(fonts, 1):
        x = CARD_W / 2 + (k - 2) * 170
        extra = {"label": "Aa", "fontsize": [56], "font": font,
                 "labelcolorf": [TEXT_RGB + [255], [int(v * 0.9) for v in TEXT_RGB] + [255]]}
        nodes += choice("font", k, x, 360, "letter_card", ring="ring_card", extra=extra)
    nodes.append(sprite("gift_icon", "gift", CARD_W / 2, CARD_H - 70))
    return page(nodes, "Your taste")


def rate_a_page5():
    return page([
        sprite("spr_gift", "gift", CARD_W / 2, 170),
        label("lbl_reward", "", CARD_W / 2, 290, 460, 70, 32, list(RIGHT)),
        label("lbl_desc2", "", CARD_W / 2, 380, 460, 100, 28, bold=False, wrap=True),
        action_button("btn_rate", "Rate us"),
    ], "All done!")


LAYOUTS = {
    "tiltmoss_rate.tui": rate_page,
    "tiltmoss_rate_tostore.tui": tostore_page,
    "tiltmoss_rate_sendmail.tui": sendmail_page,
    "tiltmoss_rateA_page1.tui": rate_a_page1,
    "tiltmoss_rateA_page2.tui": rate_a_page2,
    "tiltmoss_rateA_page3.tui": rate_a_page3,
    "tiltmoss_rateA_page4.tui": rate_a_page4,
    "tiltmoss_rateA_page5.tui": rate_a_page5,
}


# The texts the pages' code fills in.
CODE_TEXTS = {
    "rateA_page1_desc": "Answer three quick questions and get {reward_count} {reward_name}!",
    "rateA_page1_desc_noreward": "Answer three quick questions about the look of the game.",
    "rateA_page5_desc2": "Thank you! Would you rate the game in the store too? It helps us a lot.",
    "rateA_page5_reward": "You received {reward_count} {reward_name}!",
}


def label_keys(name, node, parent_id, keys):
    """The language key of every label with a text: the parent's full id followed by its own id."""
    full = parent_id + "." + node["id"] if parent_id else name[:-len(".tui")] + "." + node["id"]
    if node["type"] == "label" and node.get("text"):
        keys[parent_id + node["id"]] = node["text"]
    for child in node.get("children", []):
        label_keys(name, child, full, keys)


def write_language(path, keys, keep_own):
    """Adds the pages' texts to a language file, keeping its other keys; with keep_own, also
    the file's own texts for these keys (a store's wording)."""
    with open(path) as f:
        table = json.load(f)
    for key, text in keys.items():
        if not (keep_own and key in table):
            table[key] = text
    with open(path, "w") as f:
        json.dump(dict(sorted(table.items())), f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources")
    write_images(os.path.join(root, "tiltmoss", "images", "rate"))
    tui = os.path.join(root, "tiltmoss", "tui")
    os.makedirs(tui, exist_ok=True)
    keys = dict(CODE_TEXTS)
    for name, build in LAYOUTS.items():
        layout = build()
        label_keys(name, layout, "", keys)
        with open(os.path.join(tui, name), "w") as f:
            json.dump(layout, f, indent=1)
            f.write("\n")
    write_language(os.path.join(root, "tiltmoss", "lang", "clang.jsn"), keys, False)
    app_lang = os.path.join(root, "tiltmoss_app", "lang")
    for name in sorted(os.listdir(app_lang)):
        if name.endswith(".jsn"):
            write_language(os.path.join(app_lang, name), keys, True)


if __name__ == "__main__":
    main()
