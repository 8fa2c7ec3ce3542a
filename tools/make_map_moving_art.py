#!/usr/bin/env python3
"""Writes the level map's moving parts in the game's ink-on-paper look
(tools/make_gui_images.py):

  data/gfx/ui/small_display_star.png/.xml  the star beside the star counter
  data/gfx/ui/small_display_text.xml       the counter's text ("x 12"), ink font
  data/gfx/big_star.png/.xml               the big star of a collected star
  data/gfx/ui/map_ball.png/.xml            the map ball (centre point 28, 42)
  data/gfx/ui/map_ball_shadow.png/.xml     its pencil shadow, drawn under it
  data/gfx/tutorials/map_hint_*.png/.xml   the map hints' picture pages
  data/tutorials/map_hints.xml             the hints (root "MapHints")
  data/gfx/eraser_brush.xml                the drawing eraser's brush: the round
                                           dot of make_brushes.py, erasing

Everything comes from fixed seeds, so every run writes the same bytes.

Usage: make_map_moving_art.py [repository root]
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gui_images as gui  # noqa: E402
from make_look_images import inside_polygon  # noqa: E402

INK = gui.INK
PENCIL = gui.PENCIL
PAPER = gui.PAPER
STAR_GOLD = (238, 188, 52)
BALL_RED = (196, 70, 52)
SEA = (110, 160, 200)
SAND = (226, 204, 150)
LEAF = (96, 140, 70)
WOOD = (140, 100, 64)


def star_points(cx, cy, outer, inner, rng=None, wobble=0.0):
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        if rng:
            r += rng.uniform(-wobble, wobble)
        a = -math.pi / 2 + i * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def outline(c, points, rng, width, colour=INK, amount=0.4):
    loop = points + points[:1]
    for a, b in zip(loop, loop[1:]):
        c.stroke(gui.wobbly(a[0], a[1], b[0], b[1], rng, amount, 4.0), width, colour)


def star(w, h, seed, width):
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    cx, cy = w / 2.0, h / 2.0 + h * 0.04
    outer = min(w, h) * 0.47
    points = star_points(cx, cy, outer, outer * 0.45, rng, outer * 0.03)
    c.shade(inside_polygon(points), STAR_GOLD)
    # pencil hatching on the lower half, as shading
    shade = gui.Canvas(w, h)
    for i in range(-h, w, max(3, w // 12)):
        shade.stroke([(i, h), (i + h * 0.6, h * 0.45)], 0.8, PENCIL)
    inside = inside_polygon(points)
    for y in range(h):
        for x in range(w):
            if inside(x + 0.5, y + 0.5):
                p = shade.px[y][x]
                c.blend(x, y, p[:3], p[3] * 0.35)
    outline(c, points, rng, width)
    return c


def ball():
    rng = random.Random(31)
    c = gui.Canvas(56, 70)
    cx, cy, r = 28.0, 42.0, 24.0
    c.shade(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, BALL_RED)
    # a lighter patch top left and a stripe, so the rolling shows
    c.shade(lambda x, y: (x - cx + 9) ** 2 + (y - cy + 9) ** 2 <= 36, (236, 140, 110))
    c.stroke(gui.wobbly(cx - 20, cy + 4, cx + 20, cy - 4, rng, 0.8, 4.0), 2.0, PAPER)
    ring = [(cx + r * math.cos(a / 24.0 * 2 * math.pi) + rng.uniform(-0.4, 0.4),
             cy + r * math.sin(a / 24.0 * 2 * math.pi) + rng.uniform(-0.4, 0.4)) for a in range(25)]
    c.stroke(ring, 1.8, INK)
    return c


def ball_shadow():
    c = gui.Canvas(56, 70)
    c.shade(lambda x, y: ((x - 28) / 22.0) ** 2 + ((y - 64) / 5.0) ** 2 <= 1.0, (60, 60, 70))
    for row in c.px:
        for p in row:
            p[3] *= 0.35
    return c


def hint_card(seed, drawing):
    rng = random.Random(seed)
    c = gui.Canvas(300, 200)
    c.paper(PAPER, seed)
    gui.sketch_box(c, 4, 4, 296, 196, rng, width=1.8, overshoot=2.0, amount=0.7)
    drawing(c, rng)
    return c


def arrow(c, rng, ax, ay, bx, by):
    c.stroke(gui.wobbly(ax, ay, bx, by, rng, 1.0, 6.0), 3.0, gui.RED_INK)
    a = math.atan2(by - ay, bx - ax)
    for s in (-1, 1):
        t = a + math.pi + s * 0.5
        c.stroke(gui.wobbly(bx, by, bx + 16 * math.cos(t), by + 16 * math.sin(t), rng, 0.3, 4.0), 3.0, gui.RED_INK)


def island(c, rng, cx, cy, rx, ry):
    c.shade(lambda x, y: ((x - cx) / (rx + 12)) ** 2 + ((y - cy) / (ry + 10)) ** 2 <= 1.0, SEA)
    pts = [(cx + rx * math.cos(a) * rng.uniform(0.85, 1.1), cy + ry * math.sin(a) * rng.uniform(0.85, 1.1))
           for a in [i * 2 * math.pi / 14 for i in range(14)]]
    c.shade(inside_polygon(pts), SAND)
    outline(c, pts, rng, 1.6)
    c.stroke(gui.wobbly(cx, cy + 6, cx + 3, cy - 22, rng, 0.6, 4.0), 2.2, WOOD)
    for a in (-2.6, -1.9, -1.2, -0.5):
        c.stroke(gui.wobbly(cx + 3, cy - 22, cx + 3 + 18 * math.cos(a), cy - 22 + 12 * math.sin(a) + 8, rng, 0.5, 4.0),
                 2.2, LEAF)


def boat(c, rng, cx, cy):
    hull = [(cx - 40, cy), (cx + 40, cy), (cx + 28, cy + 18), (cx - 28, cy + 18)]
    c.shade(inside_polygon(hull), WOOD)
    outline(c, hull, rng, 1.6)
    c.stroke(gui.wobbly(cx, cy, cx, cy - 50, rng, 0.4, 4.0), 2.0, INK)
    sail = [(cx + 3, cy - 48), (cx + 34, cy - 8), (cx + 3, cy - 8)]
    c.shade(inside_polygon(sail), (250, 250, 246))
    outline(c, sail, rng, 1.4)
    c.stroke(gui.wobbly(cx - 60, cy + 22, cx + 60, cy + 22, rng, 1.5, 8.0), 1.6, SEA)


def hint_levels(c, rng):
    # three level boxes joined by a dotted path, the pointer on the next one
    boxes = [(60, 120), (150, 90), (240, 120)]
    for (ax, ay), (bx, by) in zip(boxes, boxes[1:]):
        for i in range(1, 8):
            t = i / 8.0
            x, y = ax + (bx - ax) * t, ay + (by - ay) * t
            c.shade(lambda px, py, x=x, y=y: (px - x) ** 2 + (py - y) ** 2 <= 4, PENCIL)
    for i, (x, y) in enumerate(boxes):
        gui.sketch_box(c, x - 18, y - 18, x + 18, y + 18, rng, width=1.6)
        if i == 0:
            c.shade(lambda px, py, x=x, y=y: (px - x) ** 2 + (py - y) ** 2 <= 100, BALL_RED)
    arrow(c, rng, 230, 40, 150, 68)


def hint_island(c, rng):
    island(c, rng, 110, 110, 50, 34)
    island(c, rng, 220, 90, 34, 24)
    arrow(c, rng, 250, 175, 228, 118)


def hint_boat(c, rng):
    boat(c, rng, 140, 130)
    arrow(c, rng, 260, 60, 182, 104)


def sprite_xml(image, w, h, z=10, centre=None):
    lines = ['<Sprite type="sprite_base">',
             '  <ImageFilename>%s</ImageFilename>' % image,
             '  <ImageRect x="0" y="0" w="%d" h="%d"/>' % (w, h),
             '  <Z>%d</Z>' % z]
    if centre:
        lines.append('  <CenterPoint x="%d" y="%d"/>' % centre)
    lines.append('</Sprite>')
    return "\n".join(lines) + "\n"


def placed_sprite_xml(image, x, y, w, h, z):
    return ('<Sprite type="sprite_base">\n  <ImageFilename>%s</ImageFilename>\n'
            '  <ImageRect x="%d" y="%d" w="%d" h="%d"/>\n  <Z>%d</Z>\n</Sprite>\n' % (image, x, y, w, h, z))


COUNTER_TEXT_XML = """<Sprite type="sprite_text">
  <ImageRect x="54" y="14" w="140" h="40"/>
  <Z>5</Z>
  <FontRect x="0" y="4" w="140" h="32"/>
  <FontStartPosition x="0" y="4"/>
  <Text></Text>
  <FontFile>data/gui/menu_font.ogf</FontFile>
  <FontAlignment>left</FontAlignment>
</Sprite>
"""

ERASER_BRUSH_XML = """<?xml version="1.0" encoding="UTF-8"?>
<Brush type="brush_eraser">
  <BrushImage image_file="data/gfx/round_brush.png"/>
  <ScatterVector x="0" y="0"/>
  <AngleJitter>0</AngleJitter>
  <Repeat>1</Repeat>
  <Spacing>0</Spacing>
  <RotateBasedOnVelocity>0</RotateBasedOnVelocity>
</Brush>
"""

HINTS_XML = """<?xml version="1.0" encoding="UTF-8"?>
<MapHints>
  <MapHint level_filename="data/levels/first_roll.xml" star_amount="0" operator_and_or="1">
    <TutorialPage image_filename="data/gfx/tutorials/map_hint_levels.xml" event_trigger="event_none" timeout="6000" use_timeout="1" allow_mouseovers="0"/>
  </MapHint>
  <MapHint level_filename="" star_amount="10" operator_and_or="1">
    <TutorialPage image_filename="data/gfx/tutorials/map_hint_boat.xml" event_trigger="event_click_on_boat" timeout="15000" use_timeout="1" allow_mouseovers="0"/>
    <TutorialPage image_filename="data/gfx/tutorials/map_hint_island.xml" event_trigger="event_select_island" timeout="15000" use_timeout="1" allow_mouseovers="0"/>
  </MapHint>
</MapHints>
"""


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    for folder in ("data/gfx/ui", "data/gfx/tutorials", "data/tutorials"):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    images = {
        "data/gfx/ui/small_display_star.png": star(40, 38, 41, 1.6),
        "data/gfx/big_star.png": star(66, 63, 42, 2.0),
        "data/gfx/ui/map_ball.png": ball(),
        "data/gfx/ui/map_ball_shadow.png": ball_shadow(),
        "data/gfx/tutorials/map_hint_levels.png": hint_card(51, hint_levels),
        "data/gfx/tutorials/map_hint_island.png": hint_card(52, hint_island),
        "data/gfx/tutorials/map_hint_boat.png": hint_card(53, hint_boat),
    }
    for name, canvas in sorted(images.items()):
        canvas.write(os.path.join(root, name))
    texts = {
        "data/gfx/ui/small_display_star.xml": placed_sprite_xml("data/gfx/ui/small_display_star.png", 10, 14, 40, 38, 5),
        "data/gfx/ui/small_display_text.xml": COUNTER_TEXT_XML,
        "data/gfx/big_star.xml": sprite_xml("data/gfx/big_star.png", 66, 63, 4),
        "data/gfx/ui/map_ball.xml": sprite_xml("data/gfx/ui/map_ball.png", 56, 70, 40, (28, 42)),
        "data/gfx/ui/map_ball_shadow.xml": sprite_xml("data/gfx/ui/map_ball_shadow.png", 56, 70, 41),
        "data/tutorials/map_hints.xml": HINTS_XML,
        "data/gfx/eraser_brush.xml": ERASER_BRUSH_XML,
    }
    for page in ("levels", "island", "boat"):
        texts["data/gfx/tutorials/map_hint_%s.xml" % page] = placed_sprite_xml(
            "data/gfx/tutorials/map_hint_%s.png" % page, 362, 284, 300, 200, 2)
    for name, text in sorted(texts.items()):
        with open(os.path.join(root, name), "w") as out:
            out.write(text)


if __name__ == "__main__":
    main()
