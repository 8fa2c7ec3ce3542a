#!/usr/bin/env python3
"""Writes the game's cursor sprites and screen fader frames under data/gfx,
in the hand-drawn ink style of the widget images (tools/make_gui_images.py):
wobbly ink outlines, readable on light paper.

  cursor_draw.png/.xml        2 frames (mouse_up, mouse_down) of 46 x 72: a
                              pencil, its tip at (1, 70), body left open
  cursor_color.png/.xml       the pencil's body and lead in white, tinted in
                              the drawing colour behind the outline
  cursor_kickball.png/.xml    2 frames of 24 x 22: a ball with kick rays, its
                              middle at (9, 10)
  cursor_cantkickball.png/.xml 2 frames of 24 x 30: the ball under a red "no"
                              sign, its middle at (10, 15)
  cursor_arrow.png/.xml       2 frames of 26 x 28: a pointer with a move
                              cross, its tip at (1, 1)
  cursor_rope.png/.xml        2 frames of 40 x 40: a rope pen, its tip at
                              (6, 10), the rope left open
  cursor_rope_color.png/.xml  the rope strand in white, tinted
  title_fader_00.png .. _07   the screen fader frames, stretched over the
                              screen: 00 plain black, then charcoal hatching
                              that grows lighter frame by frame

The cursor sprites lie in front of everything, in layer -100; the pens'
outlines one layer further in front (-101), over their tinted parts. Everything comes from fixed seeds: running the script again gives
the same bytes.

Usage: make_look_images.py [output folder]   (default: data/gfx in the repository)
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gui_images as gui  # noqa: E402  (canvas, hand-drawn lines, sheets)

INK = gui.INK
RED_INK = gui.RED_INK
PAPER = gui.PAPER
WOOD = (236, 212, 166)
METAL = (150, 152, 162)
ERASER = (226, 142, 150)
WHITE = (255, 255, 255)
GREEN_INK = (34, 110, 58)

CURSOR_Z = -100


def inside_polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            (xi, yi), (xj, yj) = points[i], points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def box_of(points, pad=2):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (int(min(xs)) - pad, int(min(ys)) - pad, int(max(xs)) + pad, int(max(ys)) + pad)


def outline(c, points, rng, width=1.4, colour=INK, amount=0.35):
    for a, b in zip(points, points[1:] + points[:1]):
        c.stroke(gui.wobbly(a[0], a[1], b[0], b[1], rng, amount, step=5.0), width, colour)


def pencil_frame(colour_part, pressed):
    """The pencil from its tip at (1, 70) up and to the right."""
    rng = random.Random(31)
    c = gui.Canvas(46, 72)
    tip = (1.5, 69.5)
    angle = math.radians(58)
    ux, uy = math.cos(angle), -math.sin(angle)
    nx, ny = -uy, ux
    half = 5.2

    def at(t, side):
        return (tip[0] + ux * t + nx * half * side, tip[1] + uy * t + ny * half * side)

    lead = [tip, at(6, 0.32), at(6, -0.32)]
    cone = [tip, at(16, 1), at(16, -1)]
    body = [at(16, 1), at(60, 1), at(60, -1), at(16, -1)]
    band = [at(60, 1), at(65, 1), at(65, -1), at(60, -1)]
    rubber = [at(65, 1), at(71, 1), at(71, -1), at(65, -1)]
    if colour_part:
        # White takes the tint exactly; a faint grain keeps it drawn.
        c.shade(inside_polygon(body), WHITE, box_of(body))
        c.shade(inside_polygon(lead), WHITE, box_of(lead))
        grain = random.Random(32)
        for t in range(18, 58, 4):
            a, b = at(t + grain.uniform(0, 2), 0.6), at(t + 3 + grain.uniform(0, 2), 0.2)
            c.stroke([a, b], 0.6, (228, 228, 228))
        return c
    c.shade(inside_polygon(cone), WOOD, box_of(cone))
    c.shade(inside_polygon(band), METAL, box_of(band))
    c.shade(inside_polygon(rubber), ERASER, box_of(rubber))
    outline(c, cone, rng)
    outline(c, body, rng)
    outline(c, band, rng, width=1.1)
    outline(c, rubber, rng)
    # The lead's outline, and the body's middle groove.
    outline(c, lead, rng, width=1.0)
    c.stroke(gui.wobbly(*at(18, 0), *at(58, 0), rng, 0.3), 0.7, gui.PENCIL)
    if pressed:
        for dx, dy, length in ((6, -2, 5), (7, 2, 4)):
            c.stroke([(tip[0] + dx, tip[1] + dy - 4), (tip[0] + dx + length, tip[1] + dy - 4 - length * 0.3)],
                     1.1, INK)
    return c


def ball(c, cx, cy, r, rng, fill=PAPER):
    c.shade(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, fill, (int(cx - r - 2), int(cy - r - 2),
                                                                       int(cx + r + 2), int(cy + r + 2)))
    points = []
    for i in range(25):
        a = i / 24.0 * 2 * math.pi + 0.3
        rr = r + 0.25 * math.sin(3 * a) + (0.6 if i == 24 else 0)
        points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.stroke(points, 1.5, INK)
    # The ball's curve marks.
    c.stroke([(cx - r * 0.55, cy - r * 0.2), (cx - r * 0.1, cy + r * 0.35), (cx + r * 0.5, cy + r * 0.45)], 0.8,
             gui.PENCIL)


def kickball_frame(pressed):
    rng = random.Random(41)
    c = gui.Canvas(24, 22)
    ball(c, 9, 10, 5.5, rng)
    reach = 4.5 if pressed else 3.0
    for a in (-70, -30, 10):
        r = math.radians(a)
        x0, y0 = 9 + 7.5 * math.cos(r), 10 + 7.5 * math.sin(r)
        c.stroke([(x0, y0), (x0 + reach * math.cos(r), y0 + reach * math.sin(r))], 1.5, GREEN_INK)
    return c


def cantkickball_frame(pressed):
    rng = random.Random(43)
    c = gui.Canvas(24, 30)
    ball(c, 10, 15, 5.0, rng, fill=(236, 232, 220))
    r = 8.6 + (0.5 if pressed else 0.0)
    ring = [(10 + r * math.cos(i / 28.0 * 2 * math.pi), 15 + r * math.sin(i / 28.0 * 2 * math.pi)) for i in range(30)]
    c.stroke(ring, 2.0, RED_INK)
    d = r * 0.7
    c.stroke(gui.wobbly(10 - d, 15 - d, 10 + d, 15 + d, rng, 0.3, step=4.0), 2.0, RED_INK)
    return c


def arrow_frame(pressed):
    rng = random.Random(47)
    c = gui.Canvas(26, 28)
    o = 1 if pressed else 0
    arrow = [(1.5, 1.5), (1.5, 17.5), (5.5, 13.5), (8.5, 20.5), (11.0, 19.3), (8.2, 12.5), (13.5, 12.5)]
    c.shade(inside_polygon(arrow), PAPER, box_of(arrow))
    outline(c, arrow, rng, width=1.3, amount=0.2)
    # A small move cross at the lower right.
    cx, cy, s = 19.0 + o, 21.0 + o, 4.5
    for (ax, ay, bx, by) in ((cx - s, cy, cx + s, cy), (cx, cy - s, cx, cy + s)):
        c.stroke([(ax, ay), (bx, by)], 1.2, INK)
    for (px, py, dx, dy) in ((cx + s, cy, 1, 0), (cx - s, cy, -1, 0), (cx, cy + s, 0, 1), (cx, cy - s, 0, -1)):
        c.stroke([(px - dx * 2 - dy * 1.6, py - dy * 2 - dx * 1.6), (px, py),
                  (px - dx * 2 + dy * 1.6, py - dy * 2 + dx * 1.6)], 1.0, INK)
    return c


def rope_path():
    """The rope from the pen's tip (6, 10) out in two loose loops."""
    points = []
    for i in range(61):
        t = i / 60.0
        a = t * 3.6 * math.pi
        r = 3.0 + 4.0 * t
        points.append((12 + 18 * t + r * math.cos(a + 2.4), 15 + 16 * t + r * math.sin(a + 2.4) * 0.8))
    return points


def rope_frame(colour_part, pressed):
    rng = random.Random(53)
    c = gui.Canvas(40, 40)
    rope = rope_path()
    if colour_part:
        c.stroke(rope, 2.6, WHITE)
        return c
    c.stroke([(p[0], p[1]) for p in rope], 4.4, INK)
    # The strand itself is left open for the tinted part; cut it out.
    inner = gui.Canvas(40, 40)
    inner.stroke(rope, 2.6, WHITE)
    for y in range(40):
        for x in range(40):
            if inner.px[y][x][3] > 0:
                p = c.px[y][x]
                p[3] *= 1.0 - inner.px[y][x][3]
    # The hook that leads the rope, its tip at (6, 10).
    hook = [(6.0, 10.0), (9.5, 10.5), (12.5, 13.0), (12.5, 15.0)]
    c.stroke(hook, 1.8, INK)
    if pressed:
        c.stroke([(2, 6), (0.5, 3.5)], 1.0, INK)
        c.stroke([(6, 5), (6.5, 2)], 1.0, INK)
    return c


def fader_frame(index):
    """Frame 0 is plain black; later frames lay charcoal hatching over the
    black, lighter and sparser with the number."""
    c = gui.Canvas(128, 96, fill=(0, 0, 0), alpha=1.0)
    if index == 0:
        return c
    rng = random.Random(70 + index)
    grey = 18 + index * 6
    for k in range(10 + index * 3):
        x = rng.uniform(-40, 128)
        y = rng.uniform(0, 96)
        length = rng.uniform(20, 50)
        c.stroke(gui.wobbly(x, y, x + length, y - length * 0.6, rng, 0.4, step=8.0), rng.uniform(0.6, 1.4),
                 (grey, grey, grey + 4))
    # A darker rim keeps the screen's edges black.
    for y in range(96):
        for x in range(128):
            edge = min(x, y, 127 - x, 95 - y) / 20.0
            if edge < 1.0:
                p = c.px[y][x]
                for i in range(3):
                    p[i] *= edge
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "gfx")
    os.makedirs(out, exist_ok=True)
    cursors = [
        ("cursor_draw", lambda p: pencil_frame(False, p), 46, 72, CURSOR_Z - 1),
        ("cursor_color", lambda p: pencil_frame(True, p), 46, 72, CURSOR_Z),
        ("cursor_kickball", kickball_frame, 24, 22, CURSOR_Z),
        ("cursor_cantkickball", cantkickball_frame, 24, 30, CURSOR_Z),
        ("cursor_arrow", arrow_frame, 26, 28, CURSOR_Z),
        ("cursor_rope", lambda p: rope_frame(False, p), 40, 40, CURSOR_Z - 1),
        ("cursor_rope_color", lambda p: rope_frame(True, p), 40, 40, CURSOR_Z),
    ]
    for name, frame, w, h, z in cursors:
        gui.sheet([frame(False), frame(True)]).write(os.path.join(out, name + ".png"))
        with open(os.path.join(out, name + ".xml"), "w", newline="\n") as f:
            f.write(gui.animated_xml("data/gfx/%s.png" % name, w, h, [("mouse_up", 0), ("mouse_down", 1)],
                                       "mouse_up", z))
    for i in range(8):
        fader_frame(i).write(os.path.join(out, "title_fader_%02d.png" % i))


if __name__ == "__main__":
    main()
