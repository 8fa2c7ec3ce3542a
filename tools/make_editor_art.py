#!/usr/bin/env python3
"""Writes the level editor's pictures, in the pencil look of the world's art
(tools/make_world_art.py, whose canvas and strokes it uses):

  rope_highlight.png                a soft yellow marker strip laid over each
                                    piece of a selected rope
  editor/center_point.png / .xml    the selection's centre: a pencil ring
                                    with a cross
  editor/rotation_point.png / .xml  the rotation handle: a curled arrow,
                                    frames "mouse_out" and "mouse_over"

Everything comes from fixed seeds: running the script again gives the same
bytes. Python 3 standard library only.

Usage: make_editor_art.py [output folder]   (default: data/gfx in the repository)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_world_art import GRAPHITE, Canvas, circle_path, disc  # noqa: E402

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


if __name__ == "__main__":
    main()
