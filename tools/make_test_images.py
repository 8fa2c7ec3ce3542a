#!/usr/bin/env python3
"""Writes the small PNG images with known pixels that the gfx tests load.

Usage: make_test_images.py [output folder]
(default: kest/backends/opengl/surfaces/tests/data beside this script's repository root)
"""
import os
import struct
import sys
import zlib

# Row by row; (r, g, b, a).
PIXELS = [
    [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 128)],
    [(10, 20, 30, 255), (40, 50, 60, 255), (0, 0, 0, 0), (200, 100, 50, 255)],
    [(1, 2, 3, 255), (250, 240, 230, 255), (128, 128, 128, 255), (7, 77, 177, 255)],
]

PALETTE = [(255, 0, 0), (0, 0, 255), (20, 200, 90)]
INDICES = [[0, 1], [2, 0]]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)


def png(width, height, colour_type, rows, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "kest/backends/opengl/surfaces/tests/data")
    os.makedirs(out, exist_ok=True)
    width, height = len(PIXELS[0]), len(PIXELS)
    rgba = [[c for p in row for c in p] for row in PIXELS]
    rgb = [[c for p in row for c in p[:3]] for row in PIXELS]
    plte = chunk(b"PLTE", bytes(c for p in PALETTE for c in p))
    images = {
        "rgba_4x3.png": png(width, height, 6, rgba),
        "rgb_4x3.png": png(width, height, 2, rgb),
        "palette_2x2.png": png(2, 2, 3, INDICES, plte),
    }
    for name, data in images.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
