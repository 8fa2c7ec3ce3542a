#!/usr/bin/env python3
"""Writes the pictures of the things that live in a level, drawn in the
pencil look of our brushes (soft grainy strokes that wobble a little, flat
colour under them, transparent around them so they sit on the paper):

  the_ball.png / .xml          48 x 48: the ball (radius 0.75 at 32 pixels a
                               unit), a pencil circle over grey hatching
  collectable.png / .xml       56 x 56: the star, gold under a pencil outline
  game_pin_00 .. 04.png / .xml 20 x 20 push pins leaning over, the needle
                               through the middle: 00 and 04 are near white,
                               because the game tints them (the player's ink,
                               the red of a single point); 01 (the level's
                               pins) blue, 02 green, 03 orange
  pin_01 .. pin_05.png / .xml  wall pins (nail heads), two frames side by side:
                               "normal" and "on_drag" (lighter, ringed)
  single_axis_pin_01.png / .xml  an axle ring: a body turning about a pin
  cross_pin_01.png / .xml      a small pencil cross
  rope_cord_01 .. 05.png       40 x 12 pieces of a pencil-drawn cord, light
                               so the rope's colour tints them; each piece of a
                               rope shows one, stretched from joint to joint,
                               their faded ends over each other
  drawing_theball.xml,         the ball and the star as drawings (pencil
  drawing_thestar.xml          strokes in pixels of their sprites), for the
                               level's picture

Everything comes from fixed seeds: running the script again gives the same
bytes. Python 3 standard library only.

Usage: make_world_art.py [output folder]   (default: data/gfx in the repository)
"""
import math
import os
import struct
import sys
import zlib

GRAPHITE = (58, 58, 68)
# A rope piece's picture: as wide as a piece's stretch at the game's camera
# (32 pixels a unit, a piece 1 unit long, and 8 to overlap), as high as a
# piece's box; its ends fade over this many pixels.
ROPE_PIECE_W, ROPE_PIECE_H = 40, 12
ROPE_PIECE_FADE = 6.0


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def hash01(seed, x, y):
    n = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    n ^= n >> 16
    return n / 4294967296.0


class Rng:
    """Park-Miller: small, repeatable."""

    def __init__(self, seed):
        self.state = seed % 2147483647 or 1

    def unit(self):
        self.state = self.state * 48271 % 2147483647
        return self.state / 2147483647.0

    def between(self, a, b):
        return a + (b - a) * self.unit()


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def blend(self, x, y, colour, alpha):
        if not (0 <= x < self.w and 0 <= y < self.h) or alpha <= 0:
            return
        alpha = min(1.0, alpha)
        p = self.px[y * self.w + x]
        out_a = alpha + p[3] * (1 - alpha)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = (colour[i] * alpha + p[i] * p[3] * (1 - alpha)) / out_a
        p[3] = out_a

    def dab(self, cx, cy, radius, colour, strength, seed):
        """A soft pencil dab broken up by paper grain."""
        r = int(math.ceil(radius + 1))
        for y in range(int(cy) - r, int(cy) + r + 1):
            for x in range(int(cx) - r, int(cx) + r + 1):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d > radius + 0.5:
                    continue
                edge = min(1.0, radius + 0.5 - d)
                grain = 0.55 + 0.45 * hash01(seed, x, y)
                self.blend(x, y, colour, strength * edge * grain)

    def stroke(self, points, width, colour, strength, seed, closed=False):
        """Dabs every half pixel along the polyline, with a slow wobble."""
        rng = Rng(seed)
        pts = list(points) + ([points[0]] if closed else [])
        travelled = 0.0
        phase = rng.between(0, 6.28)
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            length = math.hypot(x1 - x0, y1 - y0)
            steps = max(1, int(length * 2))
            for i in range(steps):
                t = i / steps
                travelled += length / steps
                wob = 0.35 * math.sin(travelled * 0.45 + phase)
                nx, ny = (-(y1 - y0) / length, (x1 - x0) / length) if length else (0, 0)
                x = x0 + (x1 - x0) * t + nx * wob
                y = y0 + (y1 - y0) * t + ny * wob
                self.dab(x, y, width / 2 * rng.between(0.85, 1.1), colour, strength * 0.35, seed + i)

    def fill(self, inside, colour, strength=1.0, seed=0):
        for y in range(self.h):
            for x in range(self.w):
                a = inside(x + 0.5, y + 0.5)
                if a > 0:
                    self.blend(x, y, colour, a * strength * (0.9 + 0.1 * hash01(seed, x, y)))

    def hatch(self, inside, colour, spacing, angle, strength, seed):
        """Parallel pencil lines, clipped to the shape."""
        ca, sa = math.cos(angle), math.sin(angle)
        for y in range(self.h):
            for x in range(self.w):
                if inside(x + 0.5, y + 0.5) <= 0:
                    continue
                u = (x * ca + y * sa) / spacing
                line = max(0.0, 1.0 - abs(u - round(u)) * spacing / 0.9)
                self.blend(x, y, colour, line * strength * (0.5 + 0.5 * hash01(seed, x, y)))

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y * other.w + x]
                self.blend(ox + x, oy + y, p[:3], p[3])

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw += bytes(max(0, min(255, int(round(v)))) for v in p[:3])
                raw.append(max(0, min(255, int(round(p[3] * 255)))))
        data = b"\x89PNG\r\n\x1a\n"
        data += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        data += chunk(b"IEND", b"")
        return data


def disc(cx, cy, r):
    return lambda x, y: max(0.0, min(1.0, r + 0.5 - math.hypot(x - cx, y - cy)))


def circle_path(cx, cy, r, n, seed, overshoot=0.12):
    """A hand-drawn circle: the radius breathes a little and the end runs past the start."""
    rng = Rng(seed)
    start = rng.between(0, 6.28)
    k1, k2 = rng.between(-0.04, 0.04), rng.between(-0.03, 0.03)
    out = []
    for i in range(int(n * (1 + overshoot)) + 1):
        a = start + 2 * math.pi * i / n
        rr = r * (1 + k1 * math.sin(2 * a) + k2 * math.cos(3 * a) + 0.02 * i / n)
        out.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return out


def star_points(cx, cy, outer, inner, turn=-math.pi / 2):
    pts = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = turn + math.pi * i / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def inside_polygon(poly):
    def test(x, y):
        hit = False
        for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return 1.0 if hit else 0.0
    return test


# --- the pictures ---------------------------------------------------------------


def ball():
    c = Canvas(48, 48)
    body = disc(24, 24, 21.5)
    c.fill(body, (236, 234, 228), 0.95, 1)
    c.hatch(lambda x, y: body(x, y) * (1 if (x - 16) ** 2 + (y - 15) ** 2 > 80 else 0), GRAPHITE, 3.2, 0.8,
            0.55, 2)
    c.hatch(lambda x, y: body(x, y) * (1 if x + y > 58 else 0), GRAPHITE, 3.0, -0.75, 0.45, 3)
    c.stroke(circle_path(24, 24, 21, 90, 4), 2.6, GRAPHITE, 1.0, 5)
    c.stroke([(15, 14), (19, 11.5), (24, 11)], 1.6, (255, 255, 255), 0.9, 6)
    return c


def star():
    c = Canvas(56, 56)
    outline = star_points(28, 29, 25, 11)
    c.fill(inside_polygon(outline), (248, 206, 64), 1.0, 11)
    c.hatch(lambda x, y: inside_polygon(outline)(x, y) * (1 if x + y > 60 else 0), (196, 128, 30), 2.8, -0.8,
            0.6, 12)
    c.stroke(outline, 2.3, GRAPHITE, 1.0, 13, closed=True)
    c.stroke([(21, 21), (25, 18)], 1.5, (255, 250, 220), 0.9, 14)
    return c


def push_pin(head, seed):
    """A push pin leaning over, seen from above: a round head up on the
    right, its thick grip, and a short needle going down to the left into
    the paper at the picture's middle (where the pin holds), with a faint
    shadow."""
    c = Canvas(20, 20)
    # the shadow the pin casts, down and to the right
    c.fill(lambda x, y: max(0.0, min(1.0, 1.3 - math.hypot((x - 13.0) / 4.4, (y - 12.8) / 2.2))), GRAPHITE,
           0.18, seed + 6)
    # the needle, from its point up into the grip
    c.stroke([(6.0, 14.6), (9.6, 10.6)], 1.2, (84, 84, 94), 1.0, seed)
    # the grip: thick, a little narrower towards the needle
    c.stroke([(8.6, 11.4), (12.0, 7.8)], 4.6, GRAPHITE, 1.0, seed + 9)
    c.stroke([(8.8, 11.2), (12.0, 7.8)], 2.8, head, 1.0, seed + 10)
    # the head
    c.fill(disc(13.0, 6.4, 5.0), head, 1.0, seed + 1)
    c.hatch(lambda x, y: disc(13.0, 6.4, 5.0)(x, y) * (1 if x + y > 21 else 0), GRAPHITE, 2.2, -0.8, 0.35,
            seed + 2)
    c.stroke(circle_path(13.0, 6.4, 4.8, 34, seed + 3), 1.4, GRAPHITE, 1.0, seed + 4)
    c.stroke([(11.0, 4.4), (12.6, 3.4)], 1.1, (255, 255, 255), 0.9, seed + 5)
    return c


def nail(tone, ring, seed):
    c = Canvas(20, 20)
    c.fill(disc(10, 10, 6.5), tone, 1.0, seed)
    c.stroke(circle_path(10, 10, 6.3, 40, seed + 1), 1.5, GRAPHITE, 1.0, seed + 2)
    c.stroke([(7.5, 10), (12.5, 10)], 1.1, GRAPHITE, 0.8, seed + 3)
    if ring:
        c.stroke(circle_path(10, 10, 8.8, 50, seed + 4), 1.2, (90, 120, 200), 0.9, seed + 5)
    return c


def axle():
    c = Canvas(24, 24)
    c.stroke(circle_path(12, 12, 8.5, 50, 31), 2.0, GRAPHITE, 1.0, 32)
    c.fill(disc(12, 12, 3), (120, 120, 128), 1.0, 33)
    c.stroke(circle_path(12, 12, 3, 20, 34), 1.2, GRAPHITE, 1.0, 35)
    # a curved arrow: it turns here
    arc = [(12 + 10.5 * math.cos(a), 12 + 10.5 * math.sin(a)) for a in [math.pi * (0.15 + 0.05 * i) for i in range(9)]]
    c.stroke(arc, 1.1, (90, 120, 200), 0.9, 36)
    return c


def cross():
    c = Canvas(20, 20)
    c.stroke([(4, 4.5), (16, 15.5)], 2.0, GRAPHITE, 1.0, 41)
    c.stroke([(15.5, 4), (4.5, 16)], 2.0, GRAPHITE, 1.0, 42)
    return c


def rope_cord(seed):
    """One piece of a cord: a thick, soft pencil line with the twist drawn
    across it, opaque in its middle and fading out over its last pixels at
    both ends, so that the pieces of a rope, drawn one over the next where
    they meet, read as one cord, also where it bends."""
    c = Canvas(ROPE_PIECE_W, ROPE_PIECE_H)
    rng = Rng(seed)
    top, bottom = 2.2, ROPE_PIECE_H - 2.2
    mid = (top + bottom) / 2

    def cord(x, y):
        # the edge's soft pixel
        return max(0.0, min(1.0, (bottom - top) / 2 + 0.5 - abs(y - mid)))

    c.fill(cord, (242, 240, 234), 1.2, seed)
    # shade towards the lower side, as the pencil leans
    c.fill(lambda x, y: cord(x, y) * max(0.0, (y - mid) / (bottom - mid)), GRAPHITE, 0.45, seed + 1)
    # the twist: slanted strokes from side to side, a little uneven
    x = rng.between(-4, -1)
    while x < ROPE_PIECE_W + 2:
        c.stroke([(x, bottom - 0.4), (x + 3.6, top + 0.4)], 1.1, GRAPHITE, 0.8, seed + int(x * 7) + 50)
        x += rng.between(3.6, 4.6)
    c.stroke([(-1, top + 0.3), (ROPE_PIECE_W + 1, top + 0.3 + rng.between(-0.2, 0.2))], 1.1, GRAPHITE, 0.75,
             seed + 101)
    c.stroke([(-1, bottom - 0.3), (ROPE_PIECE_W + 1, bottom - 0.3 + rng.between(-0.2, 0.2))], 1.3, GRAPHITE, 0.9,
             seed + 102)
    # fade out at both ends
    for y in range(c.h):
        for x in range(c.w):
            d = min(x + 0.5, c.w - x - 0.5)
            if d < ROPE_PIECE_FADE:
                c.px[y * c.w + x][3] *= (d / ROPE_PIECE_FADE) ** 0.8
    return c


# --- files -------------------------------------------------------------------------


def sprite_xml(image, w, h, z):
    return ('<Sprite type="sprite_base">\n'
            '  <ImageFilename>data/gfx/%s</ImageFilename>\n'
            '  <ImageRect x="0" y="0" w="%d" h="%d"/>\n'
            '  <Z>%d</Z>\n'
            '</Sprite>\n' % (image, w, h, z))


def two_frame_xml(image, w, h, z):
    frames = ""
    for name, x in (("normal", 0), ("on_drag", w)):
        frames += ('  <Animation name="%s" loop="0">\n'
                   '    <Frame type="frame_rect"><Rect x="%d" y="0" w="%d" h="%d"/><FrameLength>100</FrameLength>'
                   '</Frame>\n'
                   '  </Animation>\n' % (name, x, w, h))
    return ('<Sprite type="sprite_animated">\n'
            '  <ImageFilename>data/gfx/%s</ImageFilename>\n'
            '  <ImageRect x="0" y="0" w="%d" h="%d"/>\n'
            '  <ClipRect x="0" y="0" w="%d" h="%d"/>\n'
            '  <Z>%d</Z>\n'
            '  <CurrentAnimation>normal</CurrentAnimation>\n%s'
            '</Sprite>\n' % (image, w, h, w, h, z, frames))


def drawing_xml(strokes):
    """strokes: lists of points in pixels; one drawing each, in graphite."""
    out = '<?xml version="1.0" encoding="UTF-8"?>\n<DrawingData>\n  <MoveBy x="0" y="0"/>\n'
    for points in strokes:
        text = "".join("%g,%g;" % (round(x, 2), round(y, 2)) for x, y in points)
        out += ('  <DrawData version="1.3.1" is_erasable="0">\n'
                '    <Color r="%d" g="%d" b="%d" a="255"/>\n'
                '    <BrushFile>data/gfx/quillo_brush.xml</BrushFile>\n'
                '    <CenterPoint x="0" y="0"/>\n'
                '    <Points><DrawData>%s</DrawData></Points>\n'
                '  </DrawData>\n' % (GRAPHITE[0], GRAPHITE[1], GRAPHITE[2], text))
    return out + "</DrawingData>\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "gfx")
    os.makedirs(folder, exist_ok=True)

    def save(name, data):
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(os.path.join(folder, name), mode) as out:
            out.write(data)

    save("the_ball.png", ball().png())
    save("the_ball.xml", sprite_xml("the_ball.png", 48, 48, 50))
    save("collectable.png", star().png())
    save("collectable.xml", sprite_xml("collectable.png", 56, 56, 60))

    heads = [(244, 244, 240), (78, 118, 196), (96, 170, 96), (236, 140, 56), (244, 244, 240)]
    for i, head in enumerate(heads):
        save("game_pin_%02d.png" % i, push_pin(head, 100 + 10 * i).png())
        save("game_pin_%02d.xml" % i, sprite_xml("game_pin_%02d.png" % i, 20, 20, 40))

    # 01 is the editor's pins button's first pin.
    tones = {1: (168, 172, 164), 2: (176, 176, 184), 3: (196, 180, 150), 4: (160, 168, 180), 5: (186, 170, 170)}
    for n, tone in tones.items():
        strip = Canvas(40, 20)
        strip.paste(nail(tone, False, 200 + 10 * n), 0, 0)
        strip.paste(nail(tuple(min(255, v + 40) for v in tone), True, 200 + 10 * n), 20, 0)
        save("pin_%02d.png" % n, strip.png())
        save("pin_%02d.xml" % n, two_frame_xml("pin_%02d.png" % n, 20, 20, 40))

    save("single_axis_pin_01.png", axle().png())
    save("single_axis_pin_01.xml", sprite_xml("single_axis_pin_01.png", 24, 24, 45))
    save("cross_pin_01.png", cross().png())
    save("cross_pin_01.xml", sprite_xml("cross_pin_01.png", 20, 20, 45))

    for i in range(1, 6):
        save("rope_cord_%02d.png" % i, rope_cord(300 + 17 * i).png())

    save("drawing_theball.xml", drawing_xml([circle_path(24, 24, 21, 48, 4)]))
    outline = star_points(28, 29, 25, 11)
    save("drawing_thestar.xml", drawing_xml([outline + outline[:1]]))


if __name__ == "__main__":
    main()
