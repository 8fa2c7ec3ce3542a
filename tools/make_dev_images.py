#!/usr/bin/env python3
"""Writes the graphics test task's turning sprite: data/dev/rotation_tester.png
(a hand-drawn ink arrow on a paper card) and its sprite file. Deterministic."""
import math
import os
import struct
import zlib

W, H = 100, 100
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "dev")


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def main():
    os.makedirs(OUT, exist_ok=True)
    # Slightly wobbly strokes: shaft and two barbs of an arrow pointing up.
    strokes = [(50, 88, 51, 14), (51, 14, 30, 38), (51, 14, 71, 37)]
    raw = bytearray()
    for y in range(H):
        raw.append(0)
        for x in range(W):
            # Paper card with a rounded border.
            edge = min(x, y, W - 1 - x, H - 1 - y)
            r, g, b, a = 250, 244, 228, 255
            if edge < 2:
                r, g, b = 90, 80, 70
            d = min(seg_dist(x, y, *s) - 0.6 * math.sin(0.3 * (x + y)) for s in strokes)
            ink = max(0.0, min(1.0, 3.2 - d))
            r = int(r * (1 - ink) + 40 * ink)
            g = int(g * (1 - ink) + 48 * ink)
            b = int(b * (1 - ink) + 96 * ink)
            raw += bytes((r, g, b, a))
    with open(os.path.join(OUT, "rotation_tester.png"), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))
    with open(os.path.join(OUT, "rotation_tester.xml"), "w") as out:
        out.write('<Sprite type="sprite_base">\n'
                  '  <ImageFilename>data/dev/rotation_tester.png</ImageFilename>\n'
                  '  <ImageRect x="0" y="0" w="100" h="100"/>\n'
                  '  <Z>50</Z>\n'
                  '</Sprite>\n')


if __name__ == "__main__":
    main()
