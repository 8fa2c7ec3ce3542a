#!/usr/bin/python3
"""Rasterises the game's two hand-lettered fonts into .ogf font sheets.

Source: Comic Neue Bold (/usr/share/fonts/opentype/comic-neue/
ComicNeue-Bold.otf) from the Debian package fonts-comic-neue, under the SIL
Open Font License 1.1 (/usr/share/doc/fonts-comic-neue/copyright). Pillow
(Debian's python3-pil) draws the glyphs. Both are needed only to run this
generator again: its output is committed and nothing else reads the font.

Writes (paths relative to the repository root):
  data/gui/ink_font.png/.ogf    the small font (cells of 16 x 15): text
                                inputs, the map's counters, the solutions
                                box's figures
  data/gui/menu_font.png/.ogf   the large font (cells of 32 x 30): menus,
                                pop-ups, the editor, level names and hints
  data/gui/label_font.png/.ogf  the middle font (cells of 32 x 20): the
                                labels over the pop-ups' text fields, which
                                leave a label less room than a menu line
  tools/lettering_glyphs.png    the same letters large (72 pixels to the em,
  tools/lettering_glyphs.json   grey coverage) with their widths, from which
                                the other generators letter the titles drawn
                                into pictures (make_menu_art.lettering), so
                                that they need neither Pillow nor the font

Each sheet holds the characters 32 to 126 and every Latin-1 letter as the
game's UTF-8 texts spell it: the lead byte 0xC3 is an empty glyph and the
byte after it (0x80 to 0xBF) draws U+00C0 to U+00FF. The glyphs are the
game's ink on transparent paper with anti-aliased edges; each glyph's width
is its advance in the font, widened where its ink reaches further, so that
nothing of a letter is cut off.

Run with Debian's Python (/usr/bin/python3), which has Pillow. The output is
the same on every run with the same package versions.

Usage: make_hand_fonts.py [repository root]
"""
import json
import os
import struct
import sys
import zlib

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gui_images as gui  # noqa: E402  (the canvas, its PNG writer and the ink colour)
from make_font_data import chunk  # noqa: E402  (the PNG chunk writer)

FONT_PATH = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"
UTF8_LEAD = 0xC3
COLUMNS = 16

# name, pixel size, cell width, cell height, baseline from the cell's top.
# A cell width of 16, 32 or 64 lets the .ogf's widths (64ths of a cell) name
# whole pixels.
FONTS = [
    ("ink_font", 11, 16, 15, 11),
    ("menu_font", 21, 32, 30, 20),
    ("label_font", 16, 32, 20, 15),
]


def codes():
    """The bytes of the sheet and the character each draws (None: empty)."""
    out = [(c, chr(c)) for c in range(32, 127)]
    out.append((UTF8_LEAD, None))
    out += [(0x80 + k, chr(0xC0 + k)) for k in range(64)]
    return out


def glyph(font, ch, cw, ch_h, baseline):
    """The coverage of one character in a cell and its width in pixels."""
    left, _, _, _ = font.getbbox(ch, anchor="ls")
    x0 = max(0, -left)
    cell = Image.new("L", (cw, ch_h), 0)
    ImageDraw.Draw(cell).text((x0, baseline), ch, font=font, fill=255, anchor="ls")
    ink = cell.getbbox()
    width = int(round(x0 + font.getlength(ch)))
    if ink:
        width = max(width, ink[2] + 1)
    assert width <= cw, (ch, width)
    if ink:
        assert ink[1] >= 0 and ink[3] <= ch_h and ink[2] < cw, (ch, ink)
    return cell, width


def make_font(name, size, cw, ch_h, baseline):
    font = ImageFont.truetype(FONT_PATH, size)
    entries = codes()
    rows = (len(entries) + COLUMNS - 1) // COLUMNS
    canvas = gui.Canvas(COLUMNS * cw, rows * ch_h)
    widths = []
    for j, (code, ch) in enumerate(entries):
        if ch is None:
            widths.append(0)
            continue
        if ch == " ":
            widths.append(int(round(font.getlength(" "))))
            continue
        cell, width = glyph(font, ch, cw, ch_h, baseline)
        widths.append(width)
        ox, oy = (j % COLUMNS) * cw, (j // COLUMNS) * ch_h
        data = cell.load()
        for y in range(ch_h):
            for x in range(cw):
                if data[x, y]:
                    canvas.blend(ox + x, oy + y, gui.INK, data[x, y] / 255.0)
    width_text = "".join("%02d" % (w * 64 // cw) for w in widths)
    assert all(w * 64 % cw == 0 and w * 64 // cw < 100 for w in widths)
    head = "OGF;%d;%d;%d;%d;%d;255,255,255;" % (COLUMNS, rows, cw, ch_h, len(entries))
    ogf = head.encode() + bytes(code for code, _ in entries) + (
        ";%s;data/gui/%s.png\n" % (width_text, name)).encode()
    return canvas, ogf


LETTERING = ("lettering_glyphs", 72, 80, 88, 72)


def write_grey_png(path, w, h, rows):
    """An 8-bit grey PNG, every row unfiltered (read back by make_menu_art)."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        raw += bytes(row)
    header = struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def make_lettering(folder):
    name, size, cw, ch_h, baseline = LETTERING
    font = ImageFont.truetype(FONT_PATH, size)
    entries = [(code, ch) for code, ch in codes() if ch is not None]
    rows = (len(entries) + COLUMNS - 1) // COLUMNS
    w, h = COLUMNS * cw, rows * ch_h
    pixels = [[0] * w for _ in range(h)]
    widths = {}
    for j, (code, ch) in enumerate(entries):
        if ch == " ":
            widths[ch] = int(round(font.getlength(" ")))
            continue
        cell, width = glyph(font, ch, cw, ch_h, baseline)
        widths[ch] = width
        ox, oy = (j % COLUMNS) * cw, (j // COLUMNS) * ch_h
        data = cell.load()
        for y in range(ch_h):
            for x in range(cw):
                pixels[oy + y][ox + x] = data[x, y]
    write_grey_png(os.path.join(folder, name + ".png"), w, h, pixels)
    cap = -font.getbbox("H", anchor="ls")[1]
    info = {"columns": COLUMNS, "cell_width": cw, "cell_height": ch_h, "baseline": baseline, "cap_height": cap,
            "characters": "".join(ch for _, ch in entries), "widths": [widths[ch] for _, ch in entries]}
    with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(info, f, ensure_ascii=False, indent=0, sort_keys=True)
        f.write("\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out = os.path.join(root, "data", "gui")
    os.makedirs(out, exist_ok=True)
    for name, size, cw, ch_h, baseline in FONTS:
        canvas, ogf = make_font(name, size, cw, ch_h, baseline)
        canvas.write(os.path.join(out, name + ".png"))
        with open(os.path.join(out, name + ".ogf"), "wb") as f:
            f.write(ogf)
    make_lettering(os.path.join(root, "tools"))


if __name__ == "__main__":
    main()
