#!/usr/bin/env python3
"""Writes the level editor's pictures, in the pencil look of the world's art
(tools/make_world_art.py, whose canvas and strokes it uses):

  rope_highlight.png                a soft yellow marker strip laid over each
                                    piece of a selected rope
  editor/center_point.png / .xml    the selection's centre: a pencil ring
                                    with a cross
  editor/rotation_point.png / .xml  the rotation handle: a curled arrow,
                                    frames "mouse_out" and "mouse_over"
  editor/editor_*_background        the paper strips of the toolbars below
                                    the level (world pixels from y 772)
  editor/editor_*_button, _icon     the toolbar buttons: pins, ball, star,
                                    game pins, rocket, force, draw, move,
                                    rope, play, menu; frames mouse_out,
                                    mouse_over, mouse_down, mouse_up and
                                    the selected_ pair
  editor/editor_alt_text            the hover note of a button (text sprite)
  editor/editor_stop_background     the stop window of a test play
  editor/editor_background.xml      the paper under the level (the levels'
                                    data/gfx/paper.png at world 0, 0)
  editor/editor_blackhole.png / .xml  the desk the paper and the toolbars
                                    lie on, 256 x 192 (stretched over the
                                    whole window, without the camera)

Everything comes from fixed seeds: running the script again gives the same
bytes. Python 3 standard library only.

Usage: make_editor_art.py [output folder]   (default: data/gfx in the repository)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_world_art import GRAPHITE, Canvas, circle_path, disc, inside_polygon, star_points  # noqa: E402

MARKER = (246, 214, 64)
HANDLE_INK = (200, 70, 60)


def rope_highlight():
    c = Canvas(32, 12)
    c.fill(lambda x, y: 1.0 if 1 <= y <= 11 else 0.0, MARKER, 0.55, 801)
    c.hatch(lambda x, y: 1.0 if 1 <= y <= 11 else 0.0, MARKER, 3.0, 0.7, 0.35, 802)
    return c


def centre_point():
    c = Canvas(24, 24)
    c.stroke(circle_path(12, 12, 8, 28, 811), 1.6, GRAPHITE, 0.95, 812)
    c.stroke([(12, 2), (12, 22)], 1.4, GRAPHITE, 0.9, 813)
    c.stroke([(2, 12), (22, 12)], 1.4, GRAPHITE, 0.9, 814)
    return c


def rotation_frame(over, seed):
    c = Canvas(24, 24)
    if over:
        c.fill(disc(12, 12, 10), MARKER, 0.6, seed)
    arc = [(12 + 7 * math.cos(a), 12 + 7 * math.sin(a))
           for a in [math.radians(d) for d in range(200, 470, 15)]]
    c.stroke(arc, 2.0, HANDLE_INK, 0.95, seed + 1)
    end = arc[-1]
    c.stroke([(end[0] - 5, end[1] - 1), end, (end[0] - 1, end[1] + 5)], 2.0, HANDLE_INK, 0.95, seed + 2)
    return c


def rotation_point():
    c = Canvas(48, 24)
    c.paste(rotation_frame(False, 821), 0, 0)
    c.paste(rotation_frame(True, 831), 24, 0)
    return c


PAPER = (250, 246, 232)
FONT_FILE = "data/gui/menu_font.ogf"

# name: (rectangle in world pixels, z)
BACKGROUNDS = {
    "basic": ((0, 776, 300, 92), 20),
    "advanced": ((420, 772, 260, 96), 20),
    "drawing": ((690, 776, 180, 92), 20),
}
# name: (rectangle, picture)
BUTTONS = {
    "editor_pins_button": ((20, 786, 80, 70), "pins"),
    "editor_ball_button": ((110, 786, 70, 70), "ball"),
    "editor_star_button": ((190, 786, 70, 70), "star"),
    "editor_menu_button": ((310, 790, 100, 60), "menu"),
    "editor_userpins_button": ((425, 782, 80, 70), "game_pins"),
    "editor_rocket_button": ((515, 782, 70, 70), "rocket"),
    "editor_force_button": ((595, 782, 70, 70), "force"),
    "editor_draw_icon": ((700, 786, 50, 70), "draw"),
    "editor_move_icon": ((755, 786, 50, 70), "move"),
    "editor_rope_icon": ((810, 786, 50, 70), "rope"),
    "editor_play_button": ((905, 786, 90, 70), "play"),
}
STATES = ["mouse_out", "mouse_over", "mouse_down", "mouse_up", "selected_mouse_out", "selected_mouse_over"]


def paper_strip(w, h, seed):
    c = Canvas(w, h)
    edge = [(3, 4), (w - 4, 2.5), (w - 3, h - 3), (2.5, h - 4)]
    c.fill(inside_polygon(edge), PAPER, 0.95, seed)
    c.stroke(edge, 1.8, GRAPHITE, 0.85, seed + 1, closed=True)
    return c


def picture(c, kind, w, h, seed):
    """The button's drawing, centred in a w x h frame."""
    cx, cy = w / 2, h / 2
    if kind == "pins":
        for i, (x, y) in enumerate([(22, 35), (57, 22), (55, 53)]):
            c.stroke([(x, y + 3), (x, y + 10)], 1.4, (110, 110, 118), 1.0, seed + i)
            c.fill(disc(x, y, 6), (214, 72, 60), 1.0, seed + 10 + i)
            c.stroke(circle_path(x, y, 6, 30, seed + 20 + i), 1.4, GRAPHITE, 1.0, seed + 30 + i)
    elif kind == "game_pins":
        for i, (x, y) in enumerate([(43, 51), (24, 21), (60, 21)]):
            c.fill(disc(x, y, 7), (70, 150, 90), 1.0, seed + i)
            c.stroke(circle_path(x, y, 7, 30, seed + 20 + i), 1.4, GRAPHITE, 1.0, seed + 30 + i)
    elif kind == "ball":
        c.fill(disc(cx, cy, 20), (236, 234, 228), 0.95, seed)
        c.stroke(circle_path(cx, cy, 20, 70, seed + 1), 2.2, GRAPHITE, 1.0, seed + 2)
    elif kind == "star":
        outline = star_points(cx, cy + 1, 22, 10)
        c.fill(inside_polygon(outline), (248, 206, 64), 1.0, seed)
        c.stroke(outline, 2.0, GRAPHITE, 1.0, seed + 1, closed=True)
    elif kind == "rocket":
        body = [(cx, 10), (cx + 10, 26), (cx + 10, 52), (cx - 10, 52), (cx - 10, 26)]
        c.fill(inside_polygon(body), (200, 200, 210), 1.0, seed)
        c.stroke(body, 1.8, GRAPHITE, 1.0, seed + 1, closed=True)
        c.fill(inside_polygon([(cx - 6, 52), (cx + 6, 52), (cx, 64)]), (240, 140, 40), 1.0, seed + 2)
    elif kind == "force":
        c.stroke([(12, cy), (w - 22, cy)], 4.0, (66, 110, 190), 0.95, seed)
        c.fill(inside_polygon([(w - 26, cy - 11), (w - 10, cy), (w - 26, cy + 11)]), (66, 110, 190), 1.0, seed + 1)
    elif kind == "draw":
        c.stroke([(14, h - 16), (w - 14, 16)], 5.0, (230, 190, 80), 1.0, seed)
        c.stroke([(14, h - 16), (w - 14, 16)], 1.2, GRAPHITE, 0.9, seed + 1)
        c.stroke([(10, h - 10), (15, h - 17)], 2.0, GRAPHITE, 1.0, seed + 2)
    elif kind == "move":
        for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1)]:
            tip = (cx + 16 * dx, cy + 16 * dy)
            c.stroke([(cx, cy), tip], 2.0, GRAPHITE, 1.0, seed + dx + 3 * dy)
            c.stroke([(tip[0] - 5 * dx - 4 * dy, tip[1] - 5 * dy - 4 * dx), tip,
                      (tip[0] - 5 * dx + 4 * dy, tip[1] - 5 * dy + 4 * dx)], 2.0, GRAPHITE, 1.0, seed + 7)
    elif kind == "rope":
        wave = [(x, cy + 9 * math.sin((x - 8) / 6.0)) for x in range(8, w - 7, 2)]
        c.stroke(wave, 3.0, (150, 110, 70), 1.0, seed)
    elif kind == "play":
        tri = [(cx - 14, cy - 18), (cx + 18, cy), (cx - 14, cy + 18)]
        c.fill(inside_polygon(tri), (90, 170, 90), 1.0, seed)
        c.stroke(tri, 2.0, GRAPHITE, 1.0, seed + 1, closed=True)
    elif kind == "menu":
        for i in range(3):
            c.stroke([(cx - 22, cy - 12 + 12 * i), (cx + 22, cy - 12 + 12 * i)], 2.4, GRAPHITE, 1.0, seed + i)
    elif kind == "stop":
        sq = [(cx - 22, cy - 22), (cx + 22, cy - 22), (cx + 22, cy + 22), (cx - 22, cy + 22)]
        c.fill(inside_polygon(sq), (214, 72, 60), 1.0, seed)
        c.stroke(sq, 2.2, GRAPHITE, 1.0, seed + 1, closed=True)


def button_strip(kind, w, h, seed):
    """One frame per state: over and down shaded, down one pixel lower, the
    selected ones ringed in pencil."""
    strip = Canvas(w * len(STATES), h)
    for i, state in enumerate(STATES):
        frame = Canvas(w, h)
        if "over" in state or state == "mouse_down":
            frame.fill(disc(w / 2, h / 2, min(w, h) / 2 - 2), (246, 214, 64), 0.35, seed + i)
        if state.startswith("selected"):
            frame.stroke(circle_path(w / 2, h / 2, min(w, h) / 2 - 3, 60, seed + 40 + i), 1.8, GRAPHITE, 0.9,
                         seed + 50 + i)
        picture(frame, kind, w, h + (2 if state == "mouse_down" else 0), seed + 100)
        strip.paste(frame, i * w, 0)
    return strip


def placed_frames_xml(image, rect, z, names):
    x, y, w, h = rect
    text = frames_xml(image, w, h, z, names)
    return text.replace('<ImageRect x="0" y="0"', '<ImageRect x="%d" y="%d"' % (x, y), 1)


# The hover note: room for three lines of forty letters (a drawing tool's
# note also names the undo and redo keys).
ALT_W, ALT_H = 420, 92


def alt_text_xml():
    return ('<Sprite type="sprite_text">\n'
            '  <ImageRect x="0" y="0" w="%d" h="%d"/>\n  <Z>2</Z>\n'
            '  <FontRect x="8" y="6" w="%d" h="%d"/>\n  <FontStartPosition x="8" y="6"/>\n'
            '  <Text></Text>\n  <HackAnimation>1</HackAnimation>\n'
            '  <FontFile>%s</FontFile>\n  <FontAlignment>left</FontAlignment>\n'
            '  <BackdropFile>data/gfx/editor/editor_alt_text.png</BackdropFile>\n'
            '</Sprite>\n' % (ALT_W, ALT_H, ALT_W - 16, ALT_H - 10, FONT_FILE))


DESK = (112, 92, 76)
DESK_GRAIN = (86, 68, 56)


def desk():
    """A plain wooden desk: warm brown with long wavy grain."""
    w, h = 256, 192
    c = Canvas(w, h)
    c.fill(lambda x, y: 1.0, DESK, 1.0, 1921)
    for i in range(14):
        y0 = 7 + i * 13.5
        line = [(x, y0 + 2.2 * math.sin(x / 23.0 + i * 1.7) + 1.1 * math.sin(x / 7.0 + i)) for x in range(-4, w + 8, 8)]
        c.stroke(line, 1.4, DESK_GRAIN, 0.55, 1930 + i)
    return c


def base_xml(image, rect, z):
    x, y, w, h = rect
    return ('<Sprite type="sprite_base">\n  <ImageFilename>data/gfx/%s</ImageFilename>\n'
            '  <ImageRect x="%d" y="%d" w="%d" h="%d"/>\n  <Z>%d</Z>\n</Sprite>\n' % (image, x, y, w, h, z))


def frames_xml(image, w, h, z, names):
    frames = ""
    for name, index in names:
        frames += ('  <Animation name="%s" loop="0">\n'
                   '    <Frame type="frame_rect"><Rect x="%d" y="0" w="%d" h="%d"/><FrameLength>100</FrameLength>'
                   '</Frame>\n'
                   '  </Animation>\n' % (name, index * w, w, h))
    return ('<Sprite type="sprite_animated">\n'
            '  <ImageFilename>data/gfx/%s</ImageFilename>\n'
            '  <ImageRect x="0" y="0" w="%d" h="%d"/>\n'
            '  <ClipRect x="0" y="0" w="%d" h="%d"/>\n'
            '  <Z>%d</Z>\n'
            '  <CurrentAnimation>%s</CurrentAnimation>\n%s'
            '</Sprite>\n' % (image, w, h, w, h, z, names[0][0], frames))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "gfx")
    os.makedirs(os.path.join(folder, "editor"), exist_ok=True)

    def save(name, data):
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(os.path.join(folder, name), mode) as out:
            out.write(data)

    save("rope_highlight.png", rope_highlight().png())
    save("editor/center_point.png", centre_point().png())
    save("editor/center_point.xml", frames_xml("editor/center_point.png", 24, 24, 5, [("default", 0)]))
    save("editor/rotation_point.png", rotation_point().png())
    save("editor/rotation_point.xml", frames_xml("editor/rotation_point.png", 24, 24, 5,
                                                 [("mouse_out", 0), ("mouse_over", 1)]))

    for i, (name, (rect, z)) in enumerate(sorted(BACKGROUNDS.items())):
        image = "editor/editor_%s_background.png" % name
        save(image, paper_strip(rect[2], rect[3], 900 + 10 * i).png())
        save("editor/editor_%s_background.xml" % name, base_xml(image, rect, z))
    for i, (name, (rect, kind)) in enumerate(sorted(BUTTONS.items())):
        image = "editor/%s.png" % name
        save(image, button_strip(kind, rect[2], rect[3], 1000 + 200 * i).png())
        save("editor/%s.xml" % name, placed_frames_xml(image, rect, 10, [(n, k) for k, n in enumerate(STATES)]))
    save("editor/editor_alt_text.png", paper_strip(ALT_W, ALT_H, 1901).png())
    save("editor/editor_alt_text.xml", alt_text_xml())
    save("editor/editor_stop_background.png", paper_strip(159, 107, 1911).png())
    save("editor/editor_stop_background.xml", base_xml("editor/editor_stop_background.png", (0, 0, 159, 107), 8))
    # Behind the level: its paper (the levels' own), and furthest back the desk.
    save("editor/editor_background.xml", base_xml("paper.png", (0, 0, 1024, 768), 1000))
    save("editor/editor_blackhole.png", desk().png())
    save("editor/editor_blackhole.xml", base_xml("editor/editor_blackhole.png", (0, 0, 256, 192), 1010))
    # The play toolbar's background and the stop button are the playback's
    # too: tools/make_overlay_art.py draws them.


if __name__ == "__main__":
    main()
