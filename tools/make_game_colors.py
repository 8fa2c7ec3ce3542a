#!/usr/bin/env python3
"""Writes the colour scheme of play, data/gfx/game_colors.xml: the inks the
player's strokes take, in the order the player steps through them. They are
deep, saturated pencil and ink tones, dark enough to read on the light paper
of the play field and far enough apart to tell neighbouring strokes apart.

Usage: make_game_colors.py [output file]   (default: data/gfx/game_colors.xml)
"""
import os
import sys

# name, (r, g, b): every colour opaque.
INKS = [
    ("ink blue", (40, 52, 160)),
    ("crimson", (178, 34, 52)),
    ("forest green", (34, 110, 58)),
    ("burnt orange", (196, 92, 20)),
    ("violet", (104, 52, 150)),
    ("teal", (16, 112, 124)),
    ("sepia", (112, 66, 32)),
    ("graphite", (58, 58, 66)),
]


def color_line(r, g, b, a=255):
    # "_hex" is blue, green, red, alpha, for people reading the file.
    hex_text = "%02X%02X%02X%02X" % (b, g, r, a)
    return '  <Color r="%d" g="%d" b="%d" a="%d" _hex="%s"/>' % (r, g, b, a, hex_text)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "gfx", "game_colors.xml")
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<ColorScheme>", "  <CurrentColor>0</CurrentColor>"]
    lines += [color_line(*rgb) for _, rgb in INKS]
    lines.append("</ColorScheme>")
    with open(out, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
