#!/usr/bin/env python3
"""Writes the editor's object files, which the advanced toolbar's rocket and
force buttons drop into a level (root "Draggable", as the editor's
ExportObject writes them), and the editor's two camera targets:

- data/editor/force_object.xml: a force arrow (handle type 4) pointing up;
- data/editor/rocket_object.xml: a selection (type 6) of a wooden crate
  (type 3, game id "da_rocket"), a force arrow on it and a wall pin inside
  the arrow (type 1), which makes the crate a rocket when the level runs;
- data/editor/camera_editor.xml: the edit view, the level (world y 0 to 768)
  and the toolbars below it (to y 875) zoomed out to fit the 1024 x 768
  window whole, a little space above and below;
- data/editor/camera_playable.xml: the play view, the level at its own scale.

The objects are built around the world origin (pixel 512, 584), the point
an import drags to where the user lets go. The crate is drawn in the pencil
look of the levels (tools/make_levels.py). The output is the same every run.
Python 3 standard library only.

Usage: make_editor_objects.py [output folder]   (default: data/editor in the repository)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_levels  # noqa: E402
from make_levels import num, pixels  # noqa: E402

CRATE = (-0.6, -0.6, 0.6, 0.6)
FORCE = (0.0, 0.3, 0.0, -8.0)  # from (x, y) along (dx, dy), world units
PIN = (0.0, 0.0, 0.25)


def indent(text, spaces):
    return "".join((" " * spaces + line) if line.strip() else line for line in text.splitlines(True))


def force_xml(x, y, dx, dy):
    return ("<ForceObject>\n  <ForcePosition x=\"%s\" y=\"%s\" />\n"
            "  <ForceDirection x=\"%s\" y=\"%s\" />\n</ForceObject>\n" % (num(x), num(y), num(dx), num(dy)))


def pin_xml(x, y, radius):
    return ("<WallPin gfx_file=\"data/gfx/pin_02.xml\" >\n  <Position x=\"%s\" y=\"%s\" />\n"
            "  <Radius>%s</Radius>\n</WallPin>\n" % (num(x), num(y), num(radius)))


def crate_xml():
    level = make_levels.Level("editor objects", "")
    level.box(*CRATE, density=0.2, friction=0.5, colour=make_levels.WOOD, game_id="da_rocket")
    # The level writer indents a body for its place in a level document.
    body = level.body_xml(level.bodies[0])
    return "".join(line[6:] if line.startswith("      ") else line for line in body.splitlines(True))


def draggable(kind, inner):
    return "<Draggable type=\"%d\">\n%s</Draggable>\n" % (kind, indent(inner, 2))


def point_xml(name, p):
    return "<%s x=\"%s\" y=\"%s\" />\n" % (name, num(p[0]), num(p[1]))


def rocket_object():
    centre = pixels((0.0, 0.0))
    inner = (point_xml("CenterPoint", centre) + point_xml("RotateSpritePoint", (centre[0], centre[1] - 40)) +
             draggable(3, crate_xml()) + draggable(4, force_xml(*FORCE)) + draggable(1, pin_xml(*PIN)))
    return '<?xml version="1.0" ?>\n' + draggable(6, inner)


def force_object():
    return '<?xml version="1.0" ?>\n' + draggable(4, force_xml(0.0, 0.0, 0.0, -8.0))


# The edit view: a world point p shows at OFFSET + SCALE * (p - (512, 384)).
EDITOR_CAMERA = (0.85, 512, 338)
PLAYABLE_CAMERA = (1, 512, 384)


def camera_xml(scale, x, y):
    return ('<CameraTarget angle_filter="1" scale_filter="1" offset_filter="1">\n'
            '  <Angle>0</Angle>\n  <Scale>%s</Scale>\n  <Offset x="%d" y="%d"/>\n</CameraTarget>\n'
            % (num(scale), x, y))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "editor")
    os.makedirs(folder, exist_ok=True)
    for name, text in (("rocket_object.xml", rocket_object()), ("force_object.xml", force_object()),
                       ("camera_editor.xml", camera_xml(*EDITOR_CAMERA)),
                       ("camera_playable.xml", camera_xml(*PLAYABLE_CAMERA))):
        with open(os.path.join(folder, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
