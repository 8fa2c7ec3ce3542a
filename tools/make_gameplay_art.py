#!/usr/bin/env python3
"""Writes the pictures of the play field's own signs, in the pencil look of
the world's art (tools/make_world_art.py, whose canvas and strokes it uses):

  ballkick_bar_track.png       160 x 14: an empty pencil-outlined bar
  ballkick_bar_fill.png        160 x 14: the same bar shaded in
  ballkick_bar.xml             the slider sprite shown while a new ball kick
                               is not allowed (the fill shrinks as it runs out)
  forcearrow.png / .xml        the force arrow a new force object shows
  forcearrow_01 .. 10.png/.xml arrows of ten lengths (110 to 280 pixels) for
                               the strengths of force objects; each turns about
                               its tail, where the force acts

Everything comes from fixed seeds: running the script again gives the same
bytes. Python 3 standard library only.

Usage: make_gameplay_art.py [output folder]   (default: data/gfx in the repository)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_world_art import GRAPHITE, Canvas  # noqa: E402

KICK_INK = (214, 92, 64)
ARROW_INK = (66, 110, 190)
ARROW_LENGTHS = [110, 130, 150, 170, 190, 210, 228, 246, 262, 280]
ARROW_HEIGHT = 32


def bar(filled):
    c = Canvas(160, 14)
    inside = lambda x, y: 1.0 if 2.5 <= x <= 157.5 and 2.5 <= y <= 11.5 else 0.0
    if filled:
        c.fill(inside, KICK_INK, 0.85, 11)
        c.hatch(inside, GRAPHITE, 4.0, 0.9, 0.25, 12)
    else:
        c.fill(inside, (250, 248, 240), 0.6, 13)
    outline = [(2, 2), (158, 2.4), (158, 12), (2, 11.6)]
    c.stroke(outline, 1.6, GRAPHITE, 0.95, 14, closed=True)
    return c


def arrow(length, seed):
    c = Canvas(length, ARROW_HEIGHT)
    mid = ARROW_HEIGHT / 2
    head = min(34, length * 0.3)
    shaft = lambda x, y: 1.0 if 2 <= x <= length - head and mid - 4 <= y <= mid + 4 else 0.0

    def tip(x, y):
        if x < length - head - 1 or x > length - 2:
            return 0.0
        half = (length - 2 - x) / head * (mid - 2)
        return 1.0 if abs(y - mid) <= half else 0.0

    c.fill(shaft, ARROW_INK, 0.75, seed)
    c.fill(tip, ARROW_INK, 0.8, seed + 1)
    c.stroke([(2, mid - 4), (length - head, mid - 4), (length - head, 2), (length - 2, mid),
              (length - head, ARROW_HEIGHT - 2), (length - head, mid + 4), (2, mid + 4)],
             1.5, GRAPHITE, 0.95, seed + 2, closed=True)
    return c


def arrow_xml(image, length):
    return ('<Sprite type="sprite_base">\n'
            '  <ImageFilename>data/gfx/%s</ImageFilename>\n'
            '  <CenterPoint x="0" y="%d"/>\n'
            '  <ImageRect x="0" y="0" w="%d" h="%d"/>\n'
            '  <Z>30</Z>\n'
            '</Sprite>\n' % (image, ARROW_HEIGHT // 2, length, ARROW_HEIGHT))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "gfx")
    os.makedirs(folder, exist_ok=True)

    def save(name, data):
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(os.path.join(folder, name), mode) as out:
            out.write(data)

    save("ballkick_bar_track.png", bar(False).png())
    save("ballkick_bar_fill.png", bar(True).png())
    save("ballkick_bar.xml",
         '<Sprite type="sprite_slider" resize_rect="1">\n'
         '  <BottomRect x="432" y="18" w="160" h="14"/>\n'
         '  <TopRect x="432" y="18" w="160" h="14"/>\n'
         '  <TopSprite>data/gfx/ballkick_bar_fill.png</TopSprite>\n'
         '  <BottomSprite>data/gfx/ballkick_bar_track.png</BottomSprite>\n'
         '  <Value>1</Value>\n'
         '</Sprite>\n')

    save("forcearrow.png", arrow(200, 500).png())
    save("forcearrow.xml", arrow_xml("forcearrow.png", 200))
    for i, length in enumerate(ARROW_LENGTHS, 1):
        save("forcearrow_%02d.png" % i, arrow(length, 510 + 10 * i).png())
        save("forcearrow_%02d.xml" % i, arrow_xml("forcearrow_%02d.png" % i, length))


if __name__ == "__main__":
    main()
