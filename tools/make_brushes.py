#!/usr/bin/env python3
"""Writes our brushes: their masks (the alpha channel of PNG images) and
their brush files.

  quillo_brush_01.png .. quillo_brush_06.png  16 x 16 pencil dabs: an uneven
      blob about 10 pixels across, soft at its rim and broken up by paper
      grain, each one a little different, so a stroke stamped with them at
      random looks drawn with a soft pencil
  quillo_brush.xml   the drawing brush: the six dabs, a stamp every 2 pixels,
      a little scatter
  round_brush.png    20 x 20 soft round dot, no grain
  round_brush.xml    the round brush: a stamp every pixel (wider steps show
      as ribs along a soft stroke)

The images are black, so they show as what they paint; only their alpha
channel is read. Everything comes from fixed seeds: running the script again
gives the same bytes.

Usage: make_brushes.py [output folder]   (default: data/gfx in the repository)
"""
import math
import os
import struct
import sys
import zlib

DAB_SIZE = 16
DAB_COUNT = 6
ROUND_SIZE = 20


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, w, h, alpha):
    """alpha(x, y) -> 0..255; colour black."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw += bytes((0, 0, 0, alpha(x, y)))
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)


def hash01(seed, x, y):
    """A repeatable value in [0, 1) for a lattice point."""
    n = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    n ^= n >> 16
    return n / 4294967296.0


def value_noise(seed, x, y, scale):
    fx, fy = x / scale, y / scale
    ix, iy = math.floor(fx), math.floor(fy)
    tx, ty = fx - ix, fy - iy
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
    a = hash01(seed, ix, iy)
    b = hash01(seed, ix + 1, iy)
    c = hash01(seed, ix, iy + 1)
    d = hash01(seed, ix + 1, iy + 1)
    return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty


def smoothstep(e0, e1, v):
    t = min(1.0, max(0.0, (v - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def dab(index):
    """One pencil dab: coverage 0..1 on a DAB_SIZE square."""
    seed = 1000 + index * 97
    c = (DAB_SIZE - 1) / 2.0 + (hash01(seed, 1, 0) - 0.5) * 0.8
    cy = (DAB_SIZE - 1) / 2.0 + (hash01(seed, 2, 0) - 0.5) * 0.8
    radius = 4.4 + hash01(seed, 3, 0) * 0.8
    stretch = 1.0 + hash01(seed, 4, 0) * 0.35
    turn = hash01(seed, 5, 0) * math.pi
    cos_t, sin_t = math.cos(turn), math.sin(turn)
    cells = []
    for y in range(DAB_SIZE):
        row = []
        for x in range(DAB_SIZE):
            dx, dy = x - c, y - cy
            u = (dx * cos_t + dy * sin_t) / stretch
            v = -dx * sin_t + dy * cos_t
            # A wobbly rim: the radius changes with the direction.
            angle = math.atan2(v, u)
            wobble = 0.6 * math.sin(3 * angle + index) + 0.4 * math.sin(5 * angle + 2 * index)
            r = math.hypot(u, v) / (radius + wobble * 0.6)
            body = 1.0 - smoothstep(0.55, 1.05, r)
            # Paper grain: coarse and fine noise; the lightest spots let the
            # paper through.
            grain = 0.6 * value_noise(seed, x, y, 2.3) + 0.4 * value_noise(seed + 1, x, y, 1.1)
            speck = smoothstep(0.22, 0.55, grain)
            row.append(body * (0.35 + 0.65 * speck))
        cells.append(row)
    return cells


def round_dot(x, y):
    c = (ROUND_SIZE - 1) / 2.0
    r = math.hypot(x - c, y - c) / 8.0
    return 1.0 - smoothstep(0.35, 1.0, r)


def to_alpha(value, peak):
    return max(0, min(255, int(round(value * peak))))


BRUSH_XML = """<?xml version="1.0" encoding="UTF-8"?>
<Brush type="brush_quillo">
{images}  <ScatterVector x="0.5" y="0.5"/>
  <AngleJitter>0</AngleJitter>
  <Repeat>2</Repeat>
  <Spacing>0</Spacing>
  <RotateBasedOnVelocity>0</RotateBasedOnVelocity>
</Brush>
"""

ROUND_XML = """<?xml version="1.0" encoding="UTF-8"?>
<Brush type="brush_quillo">
  <BrushImage image_file="data/gfx/round_brush.png"/>
  <ScatterVector x="0" y="0"/>
  <AngleJitter>0</AngleJitter>
  <Repeat>1</Repeat>
  <Spacing>0</Spacing>
  <RotateBasedOnVelocity>0</RotateBasedOnVelocity>
</Brush>
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "gfx")
    os.makedirs(out, exist_ok=True)
    images = ""
    for i in range(DAB_COUNT):
        cells = dab(i)
        name = "quillo_brush_%02d.png" % (i + 1)
        write_png(os.path.join(out, name), DAB_SIZE, DAB_SIZE, lambda x, y: to_alpha(cells[y][x], 190))
        images += '  <BrushImage image_file="data/gfx/%s"/>\n' % name
    with open(os.path.join(out, "quillo_brush.xml"), "w", newline="\n") as f:
        f.write(BRUSH_XML.format(images=images))
    write_png(os.path.join(out, "round_brush.png"), ROUND_SIZE, ROUND_SIZE,
              lambda x, y: to_alpha(round_dot(x, y), 160))
    with open(os.path.join(out, "round_brush.xml"), "w", newline="\n") as f:
        f.write(ROUND_XML)


if __name__ == "__main__":
    main()
