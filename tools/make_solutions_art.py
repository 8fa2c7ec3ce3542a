#!/usr/bin/env python3
"""Writes the pictures and sprite files of the load-level widget and of the
level solutions pop-up, in the pencil-on-paper look of the other pop-ups
(tools/make_popup_art.py):

  data/gfx/ui/loadmenu_*     the load-level widget: background, the level
                             number buttons, the scroll arrows, the exit
  data/gfx/ui/solutions_*    the solutions pop-up: card, tabs, check boxes,
                             descriptions, buttons, the list's grid, column
                             headers, row highlight and row values

Buttons are text sprites over animated frames (mouse_out, mouse_over,
mouse_button_down, mouse_button_up; the headers and the row highlight add
the select_ states). Every text comes from the locale files: the column
headers and the tabs carry a locale key, looked up whenever the pop-up is
built, so they follow a change of language. Fixed seeds throughout.

Usage: make_solutions_art.py [repository root]
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gui_images as gui  # noqa: E402
import make_menu_art as menu  # noqa: E402
import make_popup_art as popup  # noqa: E402

UI = "data/gfx/ui/"
BOX_Z = 36
CHILD_Z = 29
VALUE_Z = 20
SMALL_FONT = "data/gui/ink_font.ogf"
COLOURS = menu.COLOURS


def small_text(w, h, z, align="left", text=""):
    """A row value in the small ink font, no backdrop."""
    return ('<Sprite type="sprite_text">\n  <ImageRect x="0" y="0" w="%d" h="%d"/>\n  <Z>%d</Z>\n'
            '  <FontRect x="2" y="2" w="%d" h="%d"/>\n  <FontStartPosition x="2" y="2"/>\n'
            '  <Text>%s</Text>\n  <FontFile>%s</FontFile>\n  <FontAlignment>%s</FontAlignment>\n'
            '</Sprite>\n') % (w, h, z, w - 4, h - 2, text, SMALL_FONT, align)


def selectable_frames(w, h, colour, seed, boxed):
    """mouse_out, mouse_over, select_mouse_out, select_mouse_over."""
    frames = []
    for state in range(4):
        rng = random.Random(seed)
        c = gui.Canvas(w, h)
        strength = (0.0, 0.82, 0.62, 0.5)[state]
        if state:
            tint = tuple(p + (255 - p) * strength for p in colour)
            c.shade(lambda x, y: 2 <= x <= w - 3 and 1 <= y <= h - 2, tint, (0, 0, w, h))
        if boxed:
            gui.sketch_box(c, 2, 2, w - 3, h - 3, rng, width=1.2, colour=gui.PENCIL, overshoot=1)
        if state >= 2:
            c.stroke(gui.wobbly(6, h - 4, w - 6, h - 5, rng, 0.5), 2.0, colour)
        frames.append(c)
    return frames


def selectable(files, images, name, w, h, colour, seed, boxed, text=None, font=None):
    frames = name + "_frames"
    images[frames + ".png"] = gui.sheet(selectable_frames(w, h, colour, seed, boxed))
    states = [("mouse_out", 0), ("mouse_over", 1), ("mouse_button_down", 1), ("mouse_button_up", 1),
              ("select_mouse_out", 2), ("select_mouse_over", 3)]
    files[frames + ".xml"] = gui.animated_xml(UI + frames + ".png", w, h, states, "mouse_out", CHILD_Z + 1)
    if text is None:
        files[name + ".xml"] = files.pop(frames + ".xml")
        files[name + ".xml"] = files[name + ".xml"].replace("<Z>%d</Z>" % (CHILD_Z + 1), "<Z>%d</Z>" % CHILD_Z)
        return
    if font == "small":
        sprite = small_text(w, h, CHILD_Z, "center", text).replace(
            "</Sprite>", "  <BackdropFile>%s</BackdropFile>\n</Sprite>" % (UI + frames + ".xml"))
    else:
        sprite = menu.text_sprite(w, h, CHILD_Z, UI + frames + ".xml", max(0, (h - 26) // 2), text=text)
    files[name + ".xml"] = sprite


def picture(files, images, name, canvas, z=CHILD_Z):
    images[name + ".png"] = canvas
    files[name + ".xml"] = menu.base_sprite(UI + name + ".png", canvas.w, canvas.h, z)


def tab(w, h, active, seed):
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    fill = gui.PAPER_WARM if active else gui.PAPER_DARK
    c.shade(lambda x, y: 4 <= x <= w - 5 and 8 <= y <= h - 1, fill)
    points = [(4, h - 1), (6, 10), (12, 6), (w - 12, 6), (w - 6, 10), (w - 4, h - 1)]
    c.stroke([(x + rng.uniform(-0.5, 0.5), y + rng.uniform(-0.5, 0.5)) for x, y in points], 1.8,
             gui.INK if active else gui.PENCIL)
    return c


def grid(w, h, columns, first_row, rows, row_h, seed):
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    c.shade(lambda x, y: 2 <= x <= w - 3 and 2 <= y <= h - 3, (252, 249, 240))
    gui.sketch_box(c, 2, 2, w - 3, h - 3, rng, width=1.6, colour=gui.INK, overshoot=2)
    for x in columns:
        c.stroke(gui.wobbly(x, 6, x, h - 6, rng, 0.4), 1.0, gui.PENCIL)
    for r in range(rows + 1):
        y = first_row + r * row_h - 1
        c.stroke(gui.wobbly(6, y, w - 6, y, rng, 0.3), 0.6 if r else 1.4, gui.PENCIL)
    return c


def exit_cross(w, h, seed):
    rng = random.Random(seed)
    c = menu.card(w, h, seed)
    m = 34
    c.stroke(gui.wobbly(m, m, w - m, h - m, rng, 0.8), 5.0, COLOURS["red"])
    c.stroke(gui.wobbly(w - m, m, m, h - m, rng, 0.8), 5.0, COLOURS["red"])
    return c


def stroke_strip(w, h, seed, boxed):
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    if boxed:
        gui.sketch_box(c, 3, 3, w - 4, h - 4, rng, width=1.4, colour=gui.PENCIL, overshoot=2)
    menu.scribble(c, 20, h - 12, w - 20, h - 13, COLOURS["yellow"], rng, width=2.4)
    return c


def loadlevel_art(files, images):
    background = gui.Canvas(1024, 768)
    background.paper(gui.PAPER_WARM, 500, grain=3)
    gui.sketch_box(background, 12, 12, 1011, 755, random.Random(500), width=2.0, colour=gui.INK, overshoot=4)
    title = menu.lettering("Levels", scale=6, seed=501)
    background.blit(title, (1024 - title.w) // 2, 300)
    picture(files, images, "loadmenu_background", background, BOX_Z)
    popup.button(files, images, "loadmenu_levelnum", 112, 125, COLOURS["blue"], 502)
    images["loadmenu_prev_button.png"] = popup.arrow_button(60, 86, 503, False)
    files["loadmenu_prev_button.xml"] = menu.base_sprite(UI + "loadmenu_prev_button.png", 60, 86, CHILD_Z)
    images["loadmenu_next_button.png"] = popup.arrow_button(60, 86, 504, True)
    files["loadmenu_next_button.xml"] = menu.base_sprite(UI + "loadmenu_next_button.png", 60, 86, CHILD_Z)
    picture(files, images, "loadmenu_exit_button", exit_cross(143, 132, 505))


def solutions_art(files, images):
    picture(files, images, "solutions_background", menu.card(467, 609, 510), BOX_Z)
    picture(files, images, "solutions_sum", stroke_strip(386, 85, 511, False))
    picture(files, images, "solutions_ways_solved", stroke_strip(372, 95, 512, True))
    images["solutions_checkbox_frames.png"] = gui.sheet([popup.check_frame(49, 56, t, 513) for t in (False, True)])
    files["solutions_checkbox.xml"] = gui.animated_xml(UI + "solutions_checkbox_frames.png", 49, 56,
                                                       [("check_false", 0), ("check_true", 1)], "check_false",
                                                       CHILD_Z)
    popup.button(files, images, "solutions_desc", 294, 56, COLOURS["blue"], 514)
    files["solutions_desc.xml"] = files["solutions_desc.xml"].replace(
        "<FontAlignment>center</FontAlignment>", "<FontAlignment>left</FontAlignment>")
    # A tab's word on its paper, below its pencil top.
    for name, w, key, active, seed in (("solutions_play_button", 147, "LOL_LEVEL_TAB", True, 515),
                                       ("solutions_solutions_button", 186, "LOL_SOLUTIONS_TAB", False, 516),
                                       ("solutions_s_play_button", 147, "LOL_LEVEL_TAB", False, 517),
                                       ("solutions_s_solutions_button", 186, "LOL_SOLUTIONS_TAB", True, 518)):
        picture(files, images, name + "_tab", tab(w, 71, active, seed))
        files[name + ".xml"] = menu.text_sprite(w, 71, CHILD_Z, UI + name + "_tab.xml", 25, text=key)
    for name, colour, seed in (("solutions_close_button", "red", 519), ("solutions_play_level_button", "green", 520),
                               ("solutions_view_level_button", "green", 521)):
        popup.button(files, images, name, 123, 54, COLOURS[colour], seed)
    popup.button(files, images, "solutions_mark_awesome", 340, 30, COLOURS["yellow"], 522)
    files["solutions_mark_awesome.xml"] = files["solutions_mark_awesome.xml"].replace(
        '<FontRect x="8" y="2"', '<FontRect x="8" y="0"').replace(
        '<FontStartPosition x="8" y="2"', '<FontStartPosition x="8" y="0"')
    # The grid's columns as the headers lie over it; rows of 20 from 56 down.
    images["solutions_grid.png"] = grid(383, 427, (70, 160, 224, 299), 56, 17, 20, 523)
    for k, (name, w) in enumerate((("time", 70), ("objects", 90), ("pins", 64), ("ropes", 75), ("nudges", 81))):
        selectable(files, images, "solutions_text_" + name, w, 49, COLOURS["blue"], 524 + k, False,
                   "LOL_COLUMN_" + name.upper(), "small")
    selectable(files, images, "solutions_select_highlight", 377, 18, COLOURS["yellow"], 530, False)
    for name, w in (("awesome", 18), ("time", 68), ("objects", 88), ("pins", 62), ("ropes", 73), ("nudges", 79)):
        files["solutions_item_%s.xml" % name] = small_text(w, 18, VALUE_Z, "center")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    ui = os.path.join(root, "data", "gfx", "ui")
    os.makedirs(ui, exist_ok=True)
    files = {}
    images = {}
    loadlevel_art(files, images)
    solutions_art(files, images)
    for name, canvas in sorted(images.items()):
        canvas.write(os.path.join(ui, name))
    for name, text in sorted(files.items()):
        with open(os.path.join(ui, name), "w", newline="\n") as out:
            out.write(text)


if __name__ == "__main__":
    main()
