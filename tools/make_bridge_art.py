#!/usr/bin/env python3
"""Writes the pictures of the graphics bridge:

  missing_picture.png  64 x 64: a wobbly pencil square in grey-blue with a
      question mark in it, on a clear background, so a broken level shows
      where something should be without hiding the rest
  dashed_dot.png, dashed_brush.xml  the selection outline: a small soft dot
      stamped every pixel in dashes of 6
  dashed_double.png, dashed_double_brush.xml  the outline of hollow objects:
      two dots side by side across the stroke, turned with it

Fixed seed: running the script again gives the same bytes.

Usage: make_bridge_art.py [output folder]   (default: data/gfx in the repository)
"""
import math
import os
import random
import struct
import sys
import zlib

SIZE = 64
INK = (70, 84, 120)
BRUSH_XML = """<?xml version="1.0" encoding="UTF-8"?>
<Brush type="brush_normal_alpha">
  <BrushImage image_file="data/gfx/%s"/>
  <ScatterVector x="0" y="0"/>
  <AngleJitter>0</AngleJitter>
  <Repeat>1</Repeat>
  <Spacing>6</Spacing>
  <RotateBasedOnVelocity>%d</RotateBasedOnVelocity>
</Brush>
"""


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, w, h, pixels):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw.extend(pixels[y * w + x])
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "gfx")
    rng = random.Random(25)
    alpha = [0.0] * (SIZE * SIZE)

    def dab(cx, cy, radius, strength):
        for y in range(int(cy - radius) - 1, int(cy + radius) + 2):
            for x in range(int(cx - radius) - 1, int(cx + radius) + 2):
                if 0 <= x < SIZE and 0 <= y < SIZE:
                    d = math.hypot(x - cx, y - cy)
                    if d <= radius:
                        grain = 0.75 + 0.25 * rng.random()
                        a = strength * grain * (1.0 - (d / radius) ** 2)
                        i = y * SIZE + x
                        alpha[i] = min(1.0, alpha[i] + a * (1.0 - alpha[i]))

    def line(points, radius=1.6, strength=0.55):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            steps = max(1, int(math.hypot(x1 - x0, y1 - y0) / 0.8))
            for s in range(steps + 1):
                t = s / steps
                dab(x0 + (x1 - x0) * t + rng.uniform(-0.3, 0.3), y0 + (y1 - y0) * t + rng.uniform(-0.3, 0.3),
                    radius, strength)

    corners = [(8, 9), (55, 7), (57, 55), (7, 57), (9, 8)]
    wobbly = []
    for (x0, y0), (x1, y1) in zip(corners, corners[1:]):
        for k in range(8):
            t = k / 8
            wobbly.append((x0 + (x1 - x0) * t + rng.uniform(-0.8, 0.8), y0 + (y1 - y0) * t + rng.uniform(-0.8, 0.8)))
    wobbly.append(corners[-1])
    line(wobbly)

    hook = [(32 + 9 * math.cos(a), 24 + 8 * math.sin(a)) for a in [math.pi * (1.0 + k / 10) for k in range(16)]]
    hook += [(36, 33), (32.5, 37), (32, 42)]
    line(hook, radius=2.2, strength=0.7)
    dab(32, 49, 2.6, 0.9)

    pixels = [(INK[0], INK[1], INK[2], int(round(255 * a))) for a in alpha]
    write_png(os.path.join(folder, "missing_picture.png"), SIZE, SIZE, pixels)

    # Brush masks: black, only their alpha is read.
    def dots(size, centres, radius):
        out = []
        for y in range(size):
            for x in range(size):
                a = 0.0
                for cx, cy in centres:
                    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                    a = max(a, max(0.0, 1.0 - (d / radius) ** 2))
                out.append((0, 0, 0, int(round(255 * a))))
        return out

    write_png(os.path.join(folder, "dashed_dot.png"), 6, 6, dots(6, [(3, 3)], 2.6))
    write_png(os.path.join(folder, "dashed_double.png"), 12, 12, dots(12, [(6, 2.5), (6, 9.5)], 2.4))
    for name, image, rotate in (("dashed_brush.xml", "dashed_dot.png", 0),
                                ("dashed_double_brush.xml", "dashed_double.png", 1)):
        with open(os.path.join(folder, name), "w") as out:
            out.write(BRUSH_XML % (image, rotate))


if __name__ == "__main__":
    main()
