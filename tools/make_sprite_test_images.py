#!/usr/bin/env python3
"""Writes the sprite files and images of the sprite end-to-end tests.

Images (RGBA, opaque, plain colours):
  red.png      240 x 160 red
  green.png    240 x 160 green
  blue.png     160 x 120 blue
  white.png     40 x  40 white
  spinner.png  200 x  40 left half orange, right half purple
  blinker.png  128 x  64 sprite sheet of two 64 x 64 frames: yellow, cyan
  track.png    200 x  24 blue (a slider's track)
  fill.png     200 x  24 yellow (its fill)

Sprite files (positions on the internal 1024 x 768 screen):
  back.xml     red at (80, 80), layer 100
  front.xml    green at (200, 160), layer 50: in front of back where they meet
  glass.xml    blue at (360, 260), layer 10, alpha 128: half over front
  blinker.xml  animated at (600, 80), 64 x 64, animation "blink" looping the
               two frames of the sheet, 250 ms each
  spinner.xml  the bar at (600, 400), layer 100
  mover.xml    white at (80, 600), layer 100
  twin.xml     red (the image of back.xml) at (760, 600), 120 x 80
  slider.xml   slider in resize mode, track and fill at (600, 560), 200 x 24,
               value 0.5: yellow over the left half of the track

The sprite files name their images as "sprites/<image>", relative to the
folder the program runs in.

Usage: make_sprite_test_images.py [output folder]
(default: kest/backends/opengl/tasks/tests/data/sprites in the repository)
"""
import os
import struct
import sys
import zlib

RED = (255, 0, 0)
GREEN = (0, 255, 0)
BLUE = (0, 0, 255)
WHITE = (255, 255, 255)
ORANGE = (255, 128, 0)
PURPLE = (128, 0, 255)
YELLOW = (255, 255, 0)
CYAN = (0, 255, 255)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, w, h, pixel):
    raw = bytearray()
    for y in range(h):
        raw.append(0)  # no filter
        for x in range(w):
            raw += bytes(pixel(x, y) + (255,))
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def rect(name, x, y, w, h):
    return '  <%s x="%d" y="%d" w="%d" h="%d"/>\n' % (name, x, y, w, h)


def base_sprite(image, x, y, w, h, layer, alpha=None):
    text = '<Sprite type="sprite_base">\n'
    text += "  <ImageFilename>sprites/%s</ImageFilename>\n" % image
    text += rect("ImageRect", x, y, w, h)
    text += "  <Z>%d</Z>\n" % layer
    if alpha is not None:
        text += "  <Alpha>%d</Alpha>\n" % alpha
    return text + "</Sprite>\n"


def frame(x, length):
    return ('    <Frame type="frame_rect"><Rect x="%d" y="0" w="64" h="64"/>'
            "<FrameLength>%d</FrameLength></Frame>\n" % (x, length))


BLINKER = (
    '<Sprite type="sprite_animated">\n'
    "  <ImageFilename>sprites/blinker.png</ImageFilename>\n"
    + rect("ImageRect", 600, 80, 64, 64)
    + rect("ClipRect", 0, 0, 64, 64)
    + "  <Z>100</Z>\n"
    "  <CurrentAnimation>blink</CurrentAnimation>\n"
    '  <Animation name="blink" loop="1">\n'
    + frame(0, 250)
    + frame(64, 250)
    + "  </Animation>\n"
    "</Sprite>\n")


SLIDER = (
    '<Sprite type="sprite_slider" resize_rect="1">\n'
    + rect("BottomRect", 600, 560, 200, 24)
    + rect("TopRect", 600, 560, 200, 24)
    + "  <TopSprite>sprites/fill.png</TopSprite>\n"
    "  <BottomSprite>sprites/track.png</BottomSprite>\n"
    "  <Value>0.5</Value>\n"
    "</Sprite>\n")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        root, "kest", "platform", "opengl", "tests", "data", "sprites")
    os.makedirs(folder, exist_ok=True)

    def image(name, w, h, pixel):
        write_png(os.path.join(folder, name), w, h, pixel)

    image("red.png", 240, 160, lambda x, y: RED)
    image("green.png", 240, 160, lambda x, y: GREEN)
    image("blue.png", 160, 120, lambda x, y: BLUE)
    image("white.png", 40, 40, lambda x, y: WHITE)
    image("spinner.png", 200, 40, lambda x, y: ORANGE if x < 100 else PURPLE)
    image("blinker.png", 128, 64, lambda x, y: YELLOW if x < 64 else CYAN)
    image("track.png", 200, 24, lambda x, y: BLUE)
    image("fill.png", 200, 24, lambda x, y: YELLOW)

    sprites = {
        "back.xml": base_sprite("red.png", 80, 80, 240, 160, 100),
        "front.xml": base_sprite("green.png", 200, 160, 240, 160, 50),
        "glass.xml": base_sprite("blue.png", 360, 260, 160, 120, 10, alpha=128),
        "blinker.xml": BLINKER,
        "spinner.xml": base_sprite("spinner.png", 600, 400, 200, 40, 100),
        "mover.xml": base_sprite("white.png", 80, 600, 40, 40, 100),
        "twin.xml": base_sprite("red.png", 760, 600, 120, 80, 100),
        "slider.xml": SLIDER,
    }
    for name, text in sprites.items():
        with open(os.path.join(folder, name), "w") as out:
            out.write(text)


if __name__ == "__main__":
    main()
