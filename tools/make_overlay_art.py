#!/usr/bin/env python3
"""Writes the pictures and sprite files that the game shows over a level,
in the pencil-on-paper look of the menus (tools/make_menu_art.py):

(The pause menu's shades, data/gfx/title_fader_00.png and _02 to _05, are
the screen fader's frames of tools/make_look_images.py.)

  data/gfx/movie_bar.xml/.png        the strip that scripted levels slide in
  data/gfx/ui/openmenu_*             the open-menu button at the top right
  data/gfx/editor/editor_play_background.xml, editor_stop_button.xml
                                     the stop button of a playback
  data/tutorials/tutorial_card.png   the card behind a tutorial page
  data/tutorials/text_*.xml          tutorial pages: text sprites whose texts
                                     are locale keys (tools/make_locales.py)
  data/tutorials/pins_and_ropes.xml  a generic tutorial of two pages

Everything comes from fixed seeds.

Usage: make_overlay_art.py [repository root]
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gui_images as gui  # noqa: E402
import make_menu_art as menu  # noqa: E402

INK = gui.INK
STOP_RED = menu.COLOURS["red"]
BLUE = menu.COLOURS["blue"]

# Tutorial pages: file, locale key. The draw-a-box pages first, in order.
PAGES = [
    ("text_draw_a_box", "LOL_TUTORIAL_DRAW_A_BOX"),
    ("text_use_right_click", "LOL_TUTORIAL_USE_RIGHT_CLICK"),
    ("text_use_esc_to", "LOL_TUTORIAL_USE_ESC_TO"),
    ("text_use_spacebar_to", "LOL_TUTORIAL_USE_SPACEBAR_TO"),
    ("text_use_pin", "LOL_TUTORIAL_USE_PIN"),
    ("text_draw_rope", "LOL_TUTORIAL_DRAW_ROPE"),
]
# Below the level's hint line (y 86 to 126, tools/make_levels.py), which
# the player reads with the page.
CARD_W, CARD_H, CARD_Y = 720, 70, 136


def movie_bar():
    rng = random.Random(70)
    c = gui.Canvas(515, 41, (22, 22, 26), 1.0)
    for _ in range(9):
        y = rng.uniform(3, 38)
        c.stroke(gui.wobbly(-4, y, 519, y + rng.uniform(-2, 2), rng, amount=0.8, step=20), 1.2, (48, 48, 56))
    return c


def icon_frame(w, h, colour, seed, state, draw):
    """A pencil box as the menu's buttons have, with an ink icon inside."""
    c = menu.text_button_frame(w, h, colour, seed, state)
    draw(c, 1 if state == 2 else 0, random.Random(seed + 7))
    return c


def menu_lines(c, d, rng):
    for k in range(3):
        y = 30 + k * 12 + d
        c.stroke(gui.wobbly(36, y, 80, y + rng.uniform(-1, 1), rng, amount=0.6, step=8), 3.2, INK)


def stop_square(c, d, rng):
    c.shade(lambda x, y: 36 <= x <= 74 and 20 + d <= y <= 58 + d, STOP_RED)
    gui.sketch_box(c, 36, 20 + d, 74, 58 + d, rng, width=1.8, colour=INK, overshoot=2)


def tab(w, h, seed):
    """A paper tab torn off at the edge of the screen."""
    c = menu.card(w, h, seed)
    return c


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    gfx = os.path.join(root, "data", "gfx")
    tutorials = os.path.join(root, "data", "tutorials")
    for folder in (os.path.join(gfx, "ui"), os.path.join(gfx, "editor"), tutorials):
        os.makedirs(folder, exist_ok=True)
    files = {}

    movie_bar().write(os.path.join(gfx, "movie_bar.png"))
    files["gfx/movie_bar.xml"] = menu.base_sprite("data/gfx/movie_bar.png", 515, 41, 28)

    # The open-menu button: the widget is 116 x 84, its button fills it.
    tab(116, 84, 600).write(os.path.join(gfx, "ui", "openmenu_background.png"))
    files["gfx/ui/openmenu_background.xml"] = menu.base_sprite("data/gfx/ui/openmenu_background.png", 116, 84, 22)
    gui.sheet([icon_frame(116, 84, BLUE, 610, s, menu_lines) for s in range(4)]).write(
        os.path.join(gfx, "ui", "openmenu_menu_button_frames.png"))
    files["gfx/ui/openmenu_menu_button.xml"] = menu.animated("data/gfx/ui/openmenu_menu_button_frames.png",
                                                             116, 84, 21)

    # The stop button: a 159 x 107 tab with a 110 x 102 button. The same tab
    # is the editor's play toolbar, which shows it where the file puts it:
    # below the level, under the play button (a widget moves it itself).
    tab(159, 107, 620).write(os.path.join(gfx, "editor", "editor_play_background.png"))
    files["gfx/editor/editor_play_background.xml"] = menu.base_sprite(
        "data/gfx/editor/editor_play_background.png", 159, 107, 22, x=870, y=768)
    gui.sheet([icon_frame(110, 102, STOP_RED, 630, s, stop_square) for s in range(4)]).write(
        os.path.join(gfx, "editor", "editor_stop_button_frames.png"))
    files["gfx/editor/editor_stop_button.xml"] = menu.animated("data/gfx/editor/editor_stop_button_frames.png",
                                                               110, 102, 21)

    # Tutorial pages: one card near the top of the screen, the text set from
    # the locale when the page shows. The pages and the movie bars lie in
    # front of the level (30 and on) and behind the pause menu's shades
    # (26, 27).
    menu.card(CARD_W, CARD_H, 640).write(os.path.join(tutorials, "tutorial_card.png"))
    x, y = (1024 - CARD_W) // 2, CARD_Y
    files["tutorials/tutorial_card.xml"] = menu.base_sprite("data/tutorials/tutorial_card.png", CARD_W, CARD_H, 29,
                                                            x, y)
    for name, key in PAGES:
        files["tutorials/%s.xml" % name] = menu.text_sprite(CARD_W, CARD_H, 28, "data/tutorials/tutorial_card.xml",
                                                            (CARD_H - 30) // 2, text=key, x=x, y=y, wobble=0)
    files["tutorials/pins_and_ropes.xml"] = (
        '<TutorialGeneric>\n'
        '  <TutorialPage image_filename="data/tutorials/text_use_pin.xml" event_trigger="event_draw_pin"'
        ' timeout="20000" use_timeout="1" />\n'
        '  <TutorialPage image_filename="data/tutorials/text_draw_rope.xml" event_trigger="event_draw_rope"'
        ' timeout="20000" use_timeout="1" />\n'
        '</TutorialGeneric>\n')

    for name, text in sorted(files.items()):
        with open(os.path.join(root, "data", name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
