#!/usr/bin/env python3
"""Writes the widget images and sprite files under data/gui: ink drawn by
hand (slightly wobbly strokes) on light paper.

  background.png   400 x 200  window background: paper with a sketched frame
  titlebar.png     396 x 20   title bar band with a pencil underline
  maximize.png     20 x 20    sketched box around a smaller box
  close.png        20 x 20    sketched box around a red-ink cross
  button.png       4 frames of 120 x 36: normal, pointer over, pressed, released
  button.xml       animated sprite: mouse_out, mouse_over, mouse_button_down,
                   mouse_button_up
  checkbox.png     2 frames of 24 x 24: empty box, ticked box
  checkbox.xml     animated sprite: check_false, check_true
  slider.png       200 x 24   a ruled track with end ticks
  slider_knob.png  14 x 24    a pencil-shaded knob
  slider.xml       slider sprite: the knob moved along the track by the value
  text_input.png   300 x 24   a writing line on paper
  text_input.xml   text sprite in the ink font (data/gui/ink_font.ogf, drawn
                   by tools/make_hand_fonts.py) over text_input.png
  text_cursor.png  2 x 18     ink caret

Everything is drawn from fixed seeds, so the output is the same on every run.

Usage: make_gui_images.py [output folder]   (default: data/gui in the repository)
"""
import math
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_font_data import chunk  # noqa: E402  (the PNG chunk writer)

PAPER = (246, 241, 226)
PAPER_DARK = (232, 223, 199)
PAPER_WARM = (250, 233, 196)
INK = (43, 52, 64)
RED_INK = (178, 48, 40)
PENCIL = (120, 116, 108)
SAMPLES = 3  # per axis, for smooth edges


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0), alpha=0.0):
        self.w, self.h = w, h
        self.px = [[list(fill) + [alpha] for _ in range(w)] for _ in range(h)]

    def blend(self, x, y, colour, coverage):
        if coverage <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y][x]
        a = min(1.0, coverage)
        out_a = a + p[3] * (1 - a)
        for i in range(3):
            p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out_a if out_a > 0 else 0
        p[3] = out_a

    def shade(self, inside, colour, box=None):
        """Fills where inside(x, y) holds, with sub-pixel coverage."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                            hits += 1
                self.blend(x, y, colour, hits / (SAMPLES * SAMPLES))

    def stroke(self, points, width, colour):
        """A polyline of round-capped segments."""
        r = width / 2.0
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            box = (int(min(ax, bx) - r - 1), int(min(ay, by) - r - 1),
                   int(max(ax, bx) + r + 2), int(max(ay, by) + r + 2))
            dx, dy = bx - ax, by - ay
            length2 = dx * dx + dy * dy or 1e-9

            def inside(x, y, ax=ax, ay=ay, dx=dx, dy=dy, length2=length2):
                t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
                ex, ey = ax + t * dx - x, ay + t * dy - y
                return ex * ex + ey * ey <= r * r

            self.shade(inside, colour, box)

    def paper(self, colour, seed, grain=5):
        rng = random.Random(seed)
        for y in range(self.h):
            for x in range(self.w):
                n = rng.uniform(-grain, grain)
                p = self.px[y][x]
                p[0], p[1], p[2], p[3] = colour[0] + n, colour[1] + n, colour[2] + n * 0.8, 1.0

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y][x]
                self.blend(ox + x, oy + y, p[:3], p[3])

    def write(self, path):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for r, g, b, a in row:
                raw += bytes((clamp(r), clamp(g), clamp(b), clamp(a * 255)))
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", header))
            out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
            out.write(chunk(b"IEND", b""))


def clamp(v):
    return max(0, min(255, int(round(v))))


def wobbly(ax, ay, bx, by, rng, amount=0.6, step=6.0):
    """A hand-drawn line from a to b: small smooth wobbles, ends slightly off."""
    length = math.hypot(bx - ax, by - ay)
    n = max(2, int(length / step))
    nx, ny = (-(by - ay) / length, (bx - ax) / length) if length else (0, 0)
    phase, freq = rng.uniform(0, 6.28), rng.uniform(0.8, 1.6)
    points = []
    for i in range(n + 1):
        t = i / n
        off = amount * math.sin(phase + t * freq * 6.28) + rng.uniform(-0.15, 0.15)
        points.append((ax + (bx - ax) * t + nx * off, ay + (by - ay) * t + ny * off))
    return points


def sketch_box(c, x0, y0, x1, y1, rng, width=1.4, colour=INK, overshoot=1.5, amount=0.5):
    """Four strokes that overshoot a little at the corners, as drawn by hand."""
    o = overshoot
    c.stroke(wobbly(x0 - o * 0.5, y0, x1 + o, y0 + rng.uniform(-0.3, 0.3), rng, amount), width, colour)
    c.stroke(wobbly(x1, y0 - o * 0.5, x1 + rng.uniform(-0.3, 0.3), y1 + o, rng, amount), width, colour)
    c.stroke(wobbly(x1 + o * 0.5, y1, x0 - o, y1 + rng.uniform(-0.3, 0.3), rng, amount), width, colour)
    c.stroke(wobbly(x0, y1 + o * 0.5, x0 + rng.uniform(-0.3, 0.3), y0 - o, rng, amount), width, colour)


def background():
    rng = random.Random(11)
    c = Canvas(400, 200)
    c.paper(PAPER, 1)
    sketch_box(c, 3, 3, 396, 196, rng, width=1.8, overshoot=2.0, amount=0.8)
    sketch_box(c, 6, 6, 393, 193, rng, width=0.8, colour=PENCIL, overshoot=1.0, amount=0.6)
    return c


def titlebar():
    rng = random.Random(12)
    c = Canvas(396, 20)
    c.paper(PAPER_DARK, 2, grain=4)
    c.stroke(wobbly(2, 18, 394, 18, rng, 0.5), 1.3, INK)
    # light hatching at the left end, where a name would start
    for i in range(6):
        x = 6 + i * 4
        c.stroke([(x, 14), (x + 5, 4)], 0.7, PENCIL)
    return c


def small_button(seed, inner):
    rng = random.Random(seed)
    c = Canvas(20, 20)
    c.shade(lambda x, y: 1.5 <= x <= 18.5 and 1.5 <= y <= 18.5, PAPER_DARK)
    sketch_box(c, 2, 2, 18, 18, rng, width=1.3, overshoot=0.8, amount=0.3)
    inner(c, rng)
    return c


def maximize():
    return small_button(13, lambda c, rng: sketch_box(c, 6, 6, 14, 14, rng, 1.2, INK, 0.5, 0.2))


def close():
    def cross(c, rng):
        c.stroke(wobbly(6, 6, 14.3, 14.2, rng, 0.25, 3), 1.8, RED_INK)
        c.stroke(wobbly(14.2, 5.8, 5.8, 14.3, rng, 0.25, 3), 1.8, RED_INK)
    return small_button(14, cross)


def button_frame(fill, seed, pressed):
    rng = random.Random(seed)
    c = Canvas(120, 36)
    d = 1 if pressed else 0
    if not pressed:  # a soft pencil shadow under the raised button
        c.shade(lambda x, y: 5 <= x <= 118 and 6 <= y <= 35, (0, 0, 0), None)
        for row in c.px:
            for p in row:
                p[3] *= 0.12
    c.shade(lambda x, y: 2 + d <= x <= 116 + d and 2 + d <= y <= 32 + d, fill)
    sketch_box(c, 2 + d, 2 + d, 116 + d, 32 + d, rng, width=1.6, overshoot=1.6, amount=0.5)
    return c


def sheet(frames):
    w = sum(f.w for f in frames)
    h = max(f.h for f in frames)
    c = Canvas(w, h)
    x = 0
    for f in frames:
        c.blit(f, x, 0)
        x += f.w
    return c


def checkbox_frame(ticked):
    rng = random.Random(15)
    c = Canvas(24, 24)
    c.shade(lambda x, y: 2.5 <= x <= 21.5 and 2.5 <= y <= 21.5, PAPER)
    sketch_box(c, 3, 3, 21, 21, rng, width=1.5, overshoot=1.0, amount=0.3)
    if ticked:
        c.stroke([(6.5, 12.5), (10, 17), (11, 16.5), (19, 5.5)], 2.4, INK)
    return c


def slider():
    rng = random.Random(16)
    c = Canvas(200, 24)
    c.stroke(wobbly(4, 12, 196, 12, rng, 0.4), 2.0, INK)
    for i in range(11):
        x = 4 + i * 19.2
        tall = 5 if i in (0, 5, 10) else 3
        c.stroke([(x, 12 - tall), (x + rng.uniform(-0.3, 0.3), 12 + tall)], 1.0, PENCIL)
    return c


def slider_knob():
    rng = random.Random(18)
    c = Canvas(14, 24)
    c.shade(lambda x, y: 2 <= x <= 12 and 2 <= y <= 22, PAPER_WARM)
    sketch_box(c, 2, 2, 12, 22, rng, width=1.4, overshoot=0.6, amount=0.25)
    for y in (9, 12, 15):
        c.stroke([(5, y), (9.5, y + rng.uniform(-0.3, 0.3))], 0.8, PENCIL)
    return c


SLIDER_XML = """<Sprite type="sprite_slider" resize_rect="0">
  <BottomRect x="0" y="0" w="200" h="24"/>
  <TopRect x="0" y="0" w="200" h="24"/>
  <TopSprite>data/gui/slider_knob.png</TopSprite>
  <BottomSprite>data/gui/slider.png</BottomSprite>
  <Value>1</Value>
</Sprite>
"""


def text_input():
    rng = random.Random(17)
    c = Canvas(300, 24)
    c.shade(lambda x, y: 1 <= x <= 299 and 1 <= y <= 23, (252, 249, 240))
    c.stroke(wobbly(2, 21, 298, 21, rng, 0.4), 1.3, INK)
    c.stroke(wobbly(2, 3, 2, 21, rng, 0.2), 0.8, PENCIL)
    return c


def text_cursor():
    c = Canvas(2, 18)
    c.shade(lambda x, y: True, INK)
    return c


def animated_xml(image, w, h, animations, current, z=100):
    lines = ['<Sprite type="sprite_animated">',
             '  <ImageFilename>%s</ImageFilename>' % image,
             '  <ImageRect x="0" y="0" w="%d" h="%d"/>' % (w, h),
             '  <ClipRect x="0" y="0" w="%d" h="%d"/>' % (w, h),
             '  <Z>%d</Z>' % z,
             '  <CurrentAnimation>%s</CurrentAnimation>' % current]
    for name, frame in animations:
        lines.append('  <Animation name="%s" loop="0">' % name)
        lines.append('    <Frame type="frame_rect"><Rect x="%d" y="0" w="%d" h="%d"/>'
                     '<FrameLength>100</FrameLength></Frame>' % (frame * w, w, h))
        lines.append('  </Animation>')
    lines.append('</Sprite>')
    return "\n".join(lines) + "\n"


TEXT_INPUT_XML = """<Sprite type="sprite_text">
  <ImageRect x="0" y="0" w="300" h="24"/>
  <Z>100</Z>
  <FontRect x="6" y="3" w="288" h="18"/>
  <FontStartPosition x="6" y="3"/>
  <Text></Text>
  <FontFile>data/gui/ink_font.ogf</FontFile>
  <FontAlignment>left</FontAlignment>
  <BackdropFile>data/gui/text_input.png</BackdropFile>
</Sprite>
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "gui")
    os.makedirs(out, exist_ok=True)
    images = {
        "background.png": background(),
        "titlebar.png": titlebar(),
        "maximize.png": maximize(),
        "close.png": close(),
        "button.png": sheet([button_frame(PAPER, 21, False), button_frame(PAPER_WARM, 21, False),
                             button_frame(PAPER_DARK, 21, True), button_frame(PAPER_WARM, 21, False)]),
        "checkbox.png": sheet([checkbox_frame(False), checkbox_frame(True)]),
        "slider.png": slider(),
        "slider_knob.png": slider_knob(),
        "text_input.png": text_input(),
        "text_cursor.png": text_cursor(),
    }
    for name, canvas in sorted(images.items()):
        canvas.write(os.path.join(out, name))
    texts = {
        "button.xml": animated_xml("data/gui/button.png", 120, 36,
                                   [("mouse_out", 0), ("mouse_over", 1), ("mouse_button_down", 2),
                                    ("mouse_button_up", 3)], "mouse_out"),
        "checkbox.xml": animated_xml("data/gui/checkbox.png", 24, 24,
                                     [("check_false", 0), ("check_true", 1)], "check_false"),
        "text_input.xml": TEXT_INPUT_XML,
        "slider.xml": SLIDER_XML,
    }
    for name, text in sorted(texts.items()):
        with open(os.path.join(out, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
