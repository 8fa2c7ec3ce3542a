#!/usr/bin/env python3
"""Writes the pop-up boxes' pictures and sprite files and the credits slide
show, in the pencil-on-paper look of the menus (tools/make_menu_art.py):

  data/gfx/ui/connecting_to_background, message_box_*   the message box
  data/gfx/ui/new_star_*                                the new-star box
  data/gfx/ui/upload_*                                  the upload box
  data/gfx/ui/options_*                                 the options box
  data/gfx/ui/login_box_text_cursor.xml                 the text fields' cursor
  data/gfx/ui/login_box_*, connecting_to_*, register_*, offline_*
                                                        the login, connecting,
                                                        register and offline boxes
  data/gfx/credits.xml, data/gfx/credits_0N.png         the credits slides

Backgrounds are paper cards with a pencil frame; buttons are text sprites
over four pencil frames (mouse_out, mouse_over, mouse_button_down,
mouse_button_up); the check box's backdrop has check_false and check_true.
Texts come from the locale files at run time, in the menu font; the labels
over the text fields are in the smaller label font. Everything comes from
fixed seeds.

Usage: make_popup_art.py [repository root]
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gui_images as gui  # noqa: E402
import make_menu_art as menu  # noqa: E402

UI = "data/gfx/ui/"
BOX_Z = 36
CHILD_Z = 29
BUTTON_COLOURS = menu.COLOURS


# A label has no frame to keep its text from: the text may run to 2 pixels
# from its edges.
LABEL_MARGIN = 2


def label(w, h, align="center", font_y=None, lines=1):
    """A text sprite with no backdrop, one line roughly centred in height,
    or as many lines as its widget has room for from font_y."""
    # A centred line counts the space that ended it: half a space more.
    margin = LABEL_MARGIN + (4 if align == "center" else 0)
    return menu.text_sprite(w, h, CHILD_Z, None, font_y if font_y is not None else max(0, (h - 26) // 2), align,
                            margin=margin, lines=lines)


# The labels over the text fields: a field begins 17 pixels below its
# label's top in the login box (19 in the register box, 20 in the upload
# box), less than a line of the menu font; the label font's letters, from
# their ascenders to their descenders, stand in the label's rows 1 to 15.
LABEL_FONT = "data/gui/label_font.ogf"
LABEL_LINE_H = 20
FIELD_LABEL_Y = -2


def field_label(w, h):
    return menu.text_sprite(w, h, CHILD_Z, None, FIELD_LABEL_Y, "left", margin=LABEL_MARGIN, font=LABEL_FONT,
                            line_h=LABEL_LINE_H)


def text_right_of(sprite, w, text_x):
    """A text sprite whose text starts at text_x, right of its picture, and
    ends 4 pixels before its right edge."""
    return sprite.replace('<FontRect x="8"', '<FontRect x="%d"' % text_x).replace(
        'w="%d" h="%d"/>\n  <FontStartPosition x="8"' % (w - 16, menu.LINE_H),
        'w="%d" h="%d"/>\n  <FontStartPosition x="%d"' % (w - text_x - 4, menu.LINE_H, text_x))


def button(files, images, name, w, h, colour, seed):
    frames = name + "_frames"
    images[frames + ".png"] = gui.sheet([menu.text_button_frame(w, h, colour, seed, s) for s in range(4)])
    files[frames + ".xml"] = menu.animated(UI + frames + ".png", w, h, CHILD_Z + 1)
    files[name + ".xml"] = menu.text_sprite(w, h, CHILD_Z, UI + frames + ".xml", max(0, (h - 26) // 2))


def text_field(files, images, name, w, h, seed):
    """A text field: a light pencil box behind the typed text."""
    field = gui.Canvas(w, h)
    field.shade(lambda x, y, w=w, h=h: 1 <= x <= w - 2 and 1 <= y <= h - 2, (252, 249, 240))
    gui.sketch_box(field, 1, 1, w - 2, h - 2, random.Random(seed), width=1.2, colour=gui.PENCIL, overshoot=1)
    images[name + ".png"] = field
    files[name + ".xml"] = ('<Sprite type="sprite_text">\n  <ImageRect x="0" y="0" w="%d" h="%d"/>\n'
                            '  <Z>%d</Z>\n  <FontRect x="6" y="2" w="%d" h="%d"/>\n'
                            '  <FontStartPosition x="6" y="2"/>\n  <Text></Text>\n'
                            '  <FontFile>%s</FontFile>\n  <FontAlignment>left</FontAlignment>\n'
                            '  <BackdropFile>%s</BackdropFile>\n</Sprite>\n') % (
                                w, h, CHILD_Z, w - 12, h - 4, menu.FONT_FILE, UI + name + ".png")


def arrow_button(w, h, seed, pointing_right):
    """A round pencil button holding an arrow."""
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    cx, cy, r = w / 2, h / 2, min(w, h) / 2 - 5
    c.shade(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 < r * r, gui.PAPER_WARM)
    points = []
    for k in range(33):
        a = 2 * math.pi * k / 32
        points.append((cx + (r + rng.uniform(-0.6, 0.6)) * math.cos(a), cy + (r + rng.uniform(-0.6, 0.6)) * math.sin(a)))
    c.stroke(points, 1.6, gui.PENCIL)
    s = 1 if pointing_right else -1
    tip = (cx + s * r * 0.45, cy)
    c.stroke(gui.wobbly(cx - s * r * 0.4, cy, tip[0], tip[1], rng, 0.4), 2.4, gui.INK)
    c.stroke(gui.wobbly(tip[0], tip[1], tip[0] - s * r * 0.35, cy - r * 0.35, rng, 0.4), 2.4, gui.INK)
    c.stroke(gui.wobbly(tip[0], tip[1], tip[0] - s * r * 0.35, cy + r * 0.35, rng, 0.4), 2.4, gui.INK)
    return c


def check_frame(w, h, ticked, seed):
    """A pencil square on the left; ticked, an ink tick through it."""
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    top = 3
    gui.sketch_box(c, 6, top, 32, top + 26, random.Random(seed), width=1.6, colour=gui.PENCIL, overshoot=2)
    if ticked:
        c.stroke(gui.wobbly(10, top + 13, 18, top + 22, rng, 0.5), 3.0, gui.RED_INK)
        c.stroke(gui.wobbly(18, top + 22, 34, top - 2, rng, 0.5), 3.0, gui.RED_INK)
    return c


# --- The login, connecting, register and play-offline boxes ---------------

def small_check_frame(w, h, ticked, seed, top=None):
    """A pencil square as high as the sprite allows, centred in height
    unless its top is given; ticked, an ink tick."""
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    side = min(26, h - 4)
    if top is None:
        top = (h - side) // 2
    gui.sketch_box(c, 4, top, 4 + side, top + side, random.Random(seed), width=1.6, colour=gui.PENCIL, overshoot=1)
    if ticked:
        c.stroke(gui.wobbly(7, top + side * 0.5, 4 + side * 0.4, top + side - 3, rng, 0.4), 2.6, gui.RED_INK)
        c.stroke(gui.wobbly(4 + side * 0.4, top + side - 3, 6 + side, top - 2, rng, 0.4), 2.6, gui.RED_INK)
    return c


def check_box(files, images, name, w, h, seed, top=None):
    """A check box: the text right of its square, check_false and check_true;
    both centred in height unless the square's top is given (the text then
    stands beside it)."""
    frames = name + "_frames"
    images[frames + ".png"] = gui.sheet([small_check_frame(w, h, t, seed, top) for t in (False, True)])
    files[frames + ".xml"] = gui.animated_xml(UI + frames + ".png", w, h, [("check_false", 0), ("check_true", 1)],
                                              "check_false", CHILD_Z + 1)
    text_x = min(26, h - 4) + 12
    font_y = max(0, (h - 26) // 2) if top is None else top
    files[name + ".xml"] = text_right_of(menu.text_sprite(w, h, CHILD_Z, UI + frames + ".xml", font_y, "left"), w,
                                         text_x)


SPIRAL_FRAMES = 8


def spiral_frame(w, h, turn, seed):
    """A pencil spiral in the left square, turned by turn / SPIRAL_FRAMES."""
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    cx, cy = h / 2, h / 2
    start = 2 * math.pi * turn / SPIRAL_FRAMES
    points = []
    for k in range(60):
        t = k / 59.0
        a = start + t * 3 * math.pi
        r = 1.5 + t * (h / 2 - 3)
        points.append((cx + r * math.cos(a) + rng.uniform(-0.2, 0.2), cy + r * math.sin(a) + rng.uniform(-0.2, 0.2)))
    c.stroke(points, 2.2, gui.INK)
    return c


def spiral_sprite(image, w, h, z):
    lines = ['<Sprite type="sprite_animated">',
             '  <ImageFilename>%s</ImageFilename>' % image,
             '  <ImageRect x="0" y="0" w="%d" h="%d"/>' % (w, h),
             '  <ClipRect x="0" y="0" w="%d" h="%d"/>' % (w, h),
             '  <Z>%d</Z>' % z,
             '  <CurrentAnimation>spin</CurrentAnimation>',
             '  <Animation name="spin" loop="1">']
    for k in range(SPIRAL_FRAMES):
        lines.append('    <Frame type="frame_rect"><Rect x="%d" y="0" w="%d" h="%d"/>'
                     '<FrameLength>90</FrameLength></Frame>' % (k * w, w, h))
    lines += ['  </Animation>', '</Sprite>']
    return "\n".join(lines) + "\n"


def login_boxes(files, images):
    for name, w, h, seed in (("login_box_background", 472, 261, 450), ("register_background", 493, 314, 451),
                             ("offline_background", 472, 261, 452)):
        images[name + ".png"] = menu.card(w, h, seed)
        files[name + ".xml"] = menu.base_sprite(UI + name + ".png", w, h, BOX_Z)

    # The login box.
    images["login_box_title.png"] = menu.title_sign("key", 130, 51, 40, 453)
    files["login_box_description.xml"] = label(365, 30, "left", 2)
    files["login_box_input_desc.xml"] = field_label(145, 21)
    text_field(files, images, "login_box_input", 148, 26, 454)
    button(files, images, "login_box_wide_button", 148, 43, BUTTON_COLOURS["yellow"], 455)
    button(files, images, "login_box_small_button", 109, 43, BUTTON_COLOURS["green"], 456)
    files["login_box_trouble.xml"] = label(341, 21, "center", 0)
    check_box(files, images, "login_box_remember_me", 200, 50, 457)

    # The connecting box: two lines beside a turning spiral.
    files["connecting_to_description.xml"] = label(344, 30, "left", 2)
    files["connecting_to_email.xml"] = label(344, 30, "left", 2)
    images["connecting_to_spiral.png"] = gui.sheet([spiral_frame(300, 32, k, 458) for k in range(SPIRAL_FRAMES)])
    files["connecting_to_spiral.xml"] = spiral_sprite(UI + "connecting_to_spiral.png", 300, 32, CHILD_Z)

    # The register box.
    images["register_title.png"] = menu.title_sign("person", 204, 52, 38, 459)
    # One line: the fields' labels stand 47 pixels below its top.
    files["register_description.xml"] = label(340, 60, "left", 0)
    files["register_input_desc.xml"] = field_label(145, 21)
    text_field(files, images, "register_input", 148, 26, 460)
    button(files, images, "register_small_button", 109, 43, BUTTON_COLOURS["blue"], 461)
    files["register_agree_terms.xml"] = label(318, 21, "left", 0)
    check_box(files, images, "register_checkbox", 200, 25, 462)

    # The play-offline box.
    files["offline_text.xml"] = label(365, 90, "left", 0, lines=3)
    button(files, images, "offline_small_button", 109, 43, BUTTON_COLOURS["blue"], 463)
    button(files, images, "offline_wide_button", 148, 43, BUTTON_COLOURS["green"], 464)
    # The buttons' frames begin 38 pixels below the check box's top and its
    # text runs on over Cancel: square and text stand in its upper rows.
    check_box(files, images, "offline_remember_me", 200, 50, 465, top=6)


def slider_track(w, h, seed):
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    c.stroke(gui.wobbly(6, h / 2, w - 6, h / 2, rng, 0.6), 2.0, gui.PENCIL)
    c.stroke(gui.wobbly(6, h / 2 - 6, 6, h / 2 + 6, rng, 0.3), 1.4, gui.PENCIL)
    c.stroke(gui.wobbly(w - 6, h / 2 - 6, w - 6, h / 2 + 6, rng, 0.3), 1.4, gui.PENCIL)
    return c


def slider_knob(w, h, seed):
    """The full-width top picture: an ink bar along the track; the slider
    sprite cuts it at the value."""
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    c.stroke(gui.wobbly(6, h / 2, w - 6, h / 2, rng, 0.8), 5.0, menu.COLOURS["blue"])
    return c


def slide(text_lines, seed):
    c = gui.Canvas(1024, 768)
    c.paper(gui.PAPER_WARM, seed, grain=3)
    gui.sketch_box(c, 24, 24, 1000, 744, random.Random(seed), width=2.0, colour=gui.INK, overshoot=4)
    y = 260 if len(text_lines) > 1 else 330
    for k, (text, scale) in enumerate(text_lines):
        if text == "Quillotopia":
            art = menu.drawn_title(scale * 6, seed + k)
        else:
            art = menu.lettering(text, scale=scale, seed=seed + k)
        c.blit(art, (1024 - art.w) // 2, y)
        y += art.h + 30
    return c


CREDITS = [
    ([("Quillotopia", 7)], 1, 3000),
    ([("Drawn, built", 5), ("and tested", 5), ("by its own team", 5)], 2, 3500),
    ([("Thank you", 6), ("for playing!", 6)], 3, 3000),
]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    ui = os.path.join(root, "data", "gfx", "ui")
    gfx = os.path.join(root, "data", "gfx")
    os.makedirs(ui, exist_ok=True)
    files = {}
    images = {}

    # Box backgrounds: paper cards drawn behind their children.
    for name, w, h, seed in (("connecting_to_background", 521, 171, 400), ("new_star_background", 521, 171, 401),
                             ("upload_background", 477, 487, 402), ("options_background", 475, 529, 403)):
        images[name + ".png"] = menu.card(w, h, seed)
        files[name + ".xml"] = menu.base_sprite(UI + name + ".png", w, h, BOX_Z)

    # The message and new-star boxes.
    files["message_box_title.xml"] = label(424, 30, font_y=2)
    files["message_box_text.xml"] = label(424, 60, font_y=0, lines=2)
    button(files, images, "message_box_button", 109, 43, BUTTON_COLOURS["green"], 410)
    button(files, images, "new_star_close", 109, 43, BUTTON_COLOURS["yellow"], 411)
    files["new_star_descrition.xml"] = label(315, 30, "left", 2)
    files["new_star_small.xml"] = label(315, 30, "left", 2)

    # The upload box.
    images["upload_title.png"] = menu.title_sign("share", 313, 59, 44, 420)
    files["upload_description.xml"] = label(337, 69, "left", 4, lines=2)
    files["upload_input_desc.xml"] = field_label(337, 21)
    for name, w, h, seed in (("upload_input", 321, 26, 421), ("upload_big_input", 320, 108, 422)):
        text_field(files, images, name, w, h, seed)
    button(files, images, "upload_small_button", 109, 43, BUTTON_COLOURS["blue"], 423)
    cursor = gui.Canvas(2, 22)
    cursor.shade(lambda x, y: True, gui.INK)
    images["login_box_text_cursor.png"] = cursor
    files["login_box_text_cursor.xml"] = menu.base_sprite(UI + "login_box_text_cursor.png", 2, 22, CHILD_Z - 1)

    # The options box.
    images["options_title.png"] = menu.title_sign("cog", 190, 46, 95, 430)
    files["options_slider_text.xml"] = label(167, 35, "left")
    files["options_small_desc.xml"] = label(220, 21, "left", 0)
    files["options_slider_desc.xml"] = label(167, 21, "left", 0)
    button(files, images, "options_language_button", 160, 52, BUTTON_COLOURS["blue"], 431)
    button(files, images, "options_close_button", 123, 54, BUTTON_COLOURS["red"], 432)
    button(files, images, "options_credits_button", 158, 52, BUTTON_COLOURS["yellow"], 433)
    images["options_language_next.png"] = arrow_button(52, 52, 434, True)
    images["options_language_previous.png"] = arrow_button(52, 52, 435, False)
    images["options_slider_track.png"] = slider_track(167, 34, 436)
    images["options_slider_knob.png"] = slider_knob(167, 34, 437)
    files["options_slider.xml"] = ('<Sprite type="sprite_slider" resize_rect="1">\n'
                                   '  <BottomRect x="0" y="0" w="167" h="34"/>\n'
                                   '  <TopRect x="0" y="0" w="167" h="34"/>\n'
                                   '  <TopSprite>%soptions_slider_knob.png</TopSprite>\n'
                                   '  <BottomSprite>%soptions_slider_track.png</BottomSprite>\n'
                                   '  <Value>1</Value>\n</Sprite>\n') % (UI, UI)
    images["options_checkme_frames.png"] = gui.sheet([check_frame(288, 92, t, 438) for t in (False, True)])
    files["options_checkme_frames.xml"] = gui.animated_xml(UI + "options_checkme_frames.png", 288, 92,
                                                           [("check_false", 0), ("check_true", 1)], "check_false",
                                                           CHILD_Z + 1)
    files["options_checkme.xml"] = text_right_of(menu.text_sprite(288, 92, CHILD_Z, UI + "options_checkme_frames.xml",
                                                                  3, "left"), 288, 44)

    login_boxes(files, images)

    for name, canvas in sorted(images.items()):
        canvas.write(os.path.join(ui, name))
    for name, text in sorted(files.items()):
        with open(os.path.join(ui, name), "w", newline="\n") as out:
            out.write(text)

    # The credits: a slide show of our own.
    lines = ["<SlideShow>", "  <CommandAtEnd></CommandAtEnd>"]
    for k, (texts, seed, wait) in enumerate(CREDITS):
        name = "credits_%02d.png" % (k + 1)
        slide(texts, 440 + seed).write(os.path.join(gfx, name))
        sprite = "credits_%02d.xml" % (k + 1)
        with open(os.path.join(gfx, sprite), "w", newline="\n") as out:
            out.write(menu.base_sprite("data/gfx/" + name, 1024, 768, 2))
        lines.append('  <Slide filename="data/gfx/%s" wait_time="%d"/>' % (sprite, wait))
    lines.append("</SlideShow>")
    with open(os.path.join(gfx, "credits.xml"), "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
