#!/usr/bin/env python3
"""Writes the images of the window and graphics task tests.

  quadrants.png  128 x 96 RGBA, four opaque quadrants of 64 x 48:
                 red top left, green top right, blue bottom left,
                 yellow bottom right
  icon32.bmp     32 x 32, 24-bit, a white ring on dark blue

Usage: make_window_test_images.py [output folder]
(default: kest/backends/opengl/tasks/tests/data in the repository)
"""
import os
import struct
import sys
import zlib

QUADRANTS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]


def quadrant_colour(x, y, w, h):
    return QUADRANTS[(1 if x >= w // 2 else 0) + (2 if y >= h // 2 else 0)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, w, h, pixel):
    raw = bytearray()
    for y in range(h):
        raw.append(0)  # no filter
        for x in range(w):
            r, g, b, a = pixel(x, y)
            raw += bytes((r, g, b, a))
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def write_bmp(path, w, h, pixel):
    row_size = (w * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(h)):  # bottom-up rows
        row = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\x00" * (row_size - len(row))
        data += row
    offset = 14 + 40
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset))
        out.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0))
        out.write(data)


def ring(x, y):
    d2 = (x - 15.5) ** 2 + (y - 15.5) ** 2
    return (255, 255, 255) if 64 <= d2 <= 169 else (20, 30, 90)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        root, "kest", "platform", "opengl", "tests", "data")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "quadrants.png"), 128, 96,
              lambda x, y: quadrant_colour(x, y, 128, 96) + (255,))
    write_bmp(os.path.join(folder, "icon32.bmp"), 32, 32, ring)


if __name__ == "__main__":
    main()
