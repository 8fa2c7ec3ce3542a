#!/usr/bin/env python3
"""Draws the engine's built-in bitmap font and writes what is made from it.

The glyphs below are our own design: 5 x 11 pixel art per printable ASCII
character (caps 8 rows high, descenders 3 rows), plus accented Latin-1
letters composed from a base letter and an accent, and a hollow box for every
other code from 127 to 254.

Writes (paths relative to the repository root):
  kest/gfx/font/systemfontdata.cpp       the built-in font's 1789 x 15 sheet
                                         as run lengths in the compact number
                                         code, row by row, starting with a
                                         transparent run
  kest/gfx/font/tests/data/fonts/*.ogf   small .ogf fonts for the tests, with
  kest/gfx/font/tests/data/fonts/*.png   their glyph sheets

Usage: make_font_data.py [repository root]
"""
import os
import struct
import sys
import zlib

# Groups of glyphs side by side: a line naming the characters (separated by
# blanks), then 11 rows of 5-pixel art per character, separated by blanks.
GLYPH_ART = r"""
0 1 2 3 4 5 6 7 8 9
.###. ..#.. .###. .###. ...#. ##### ..##. ##### .###. .###.
#...# .##.. #...# #...# ..##. #.... .#... ....# #...# #...#
#..## #.#.. ....# ....# .#.#. #.... #.... ...#. #...# #...#
#.#.# ..#.. ...#. ..##. #..#. ####. ####. ...#. .###. #...#
##..# ..#.. ..#.. ....# ##### ....# #...# ..#.. #...# .####
#...# ..#.. .#... ....# ...#. ....# #...# ..#.. #...# ....#
#...# ..#.. #.... #...# ...#. #...# #...# .#... #...# ...#.
.###. ##### ##### .###. ...#. .###. .###. .#... .###. .##..
..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... .....

A B C D E F G H I J K L M
..#.. ####. .###. ###.. ##### ##### .###. #...# .###. ..### #...# #.... #...#
.#.#. #...# #...# #..#. #.... #.... #...# #...# ..#.. ...#. #..#. #.... ##.##
#...# #...# #.... #...# #.... #.... #.... #...# ..#.. ...#. #.#.. #.... #.#.#
#...# ####. #.... #...# ####. ####. #.... ##### ..#.. ...#. ##... #.... #.#.#
##### #...# #.... #...# #.... #.... #.### #...# ..#.. ...#. #.#.. #.... #...#
#...# #...# #.... #...# #.... #.... #...# #...# ..#.. ...#. #..#. #.... #...#
#...# #...# #...# #..#. #.... #.... #...# #...# ..#.. #..#. #...# #.... #...#
#...# ####. .###. ###.. ##### #.... .###. #...# .###. .##.. #...# ##### #...#
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....

N O P Q R S T U V W X Y Z
#...# .###. ####. .###. ####. .###. ##### #...# #...# #...# #...# #...# #####
##..# #...# #...# #...# #...# #...# ..#.. #...# #...# #...# #...# #...# ....#
##..# #...# #...# #...# #...# #.... ..#.. #...# #...# #...# .#.#. .#.#. ...#.
#.#.# #...# #...# #...# #...# .###. ..#.. #...# #...# #.#.# ..#.. ..#.. ..#..
#.#.# #...# ####. #...# ####. ....# ..#.. #...# .#.#. #.#.# ..#.. ..#.. .#...
#..## #...# #.... #.#.# #.#.. ....# ..#.. #...# .#.#. #.#.# .#.#. ..#.. #....
#..## #...# #.... #..#. #..#. #...# ..#.. #...# ..#.. ##.## #...# ..#.. #....
#...# .###. #.... .##.# #...# .###. ..#.. .###. ..#.. #...# #...# ..#.. #####
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....

a b c d e f g h i j k l m
..... #.... ..... ....# ..... ..##. ..... #.... ..#.. ...#. #.... .##.. .....
..... #.... ..... ....# ..... .#... ..... #.... ..... ..... #.... ..#.. .....
.###. ####. .###. .#### .###. .#... .#### ####. .##.. ..##. #..#. ..#.. ##.#.
....# #...# #...# #...# #...# ####. #...# #...# ..#.. ...#. #.#.. ..#.. #.#.#
.#### #...# #.... #...# ##### .#... #...# #...# ..#.. ...#. ##... ..#.. #.#.#
#...# #...# #.... #...# #.... .#... #...# #...# ..#.. ...#. #.#.. ..#.. #.#.#
#..## #...# #...# #...# #...# .#... #..## #...# ..#.. ...#. #..#. ..#.. #.#.#
.##.# ####. .###. .#### .###. .#... .##.# #...# .###. ...#. #...# .###. #...#
..... ..... ..... ..... ..... ..... ....# ..... ..... ...#. ..... ..... .....
..... ..... ..... ..... ..... ..... #...# ..... ..... #..#. ..... ..... .....
..... ..... ..... ..... ..... ..... .###. ..... ..... .##.. ..... ..... .....

n o p q r s t u v w x y z
..... ..... ..... ..... ..... ..... .#... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... .#... ..... ..... ..... ..... ..... .....
####. .###. ####. .#### #.##. .#### ####. #...# #...# #...# #...# #...# #####
#...# #...# #...# #...# ##..# #.... .#... #...# #...# #...# .#.#. #...# ...#.
#...# #...# #...# #...# #.... .###. .#... #...# #...# #.#.# ..#.. #...# ..#..
#...# #...# #...# #...# #.... ....# .#... #...# .#.#. #.#.# ..#.. #...# .#...
#...# #...# #...# #...# #.... ....# .#..# #..## .#.#. #.#.# .#.#. #..## #....
#...# .###. ####. .#### #.... ####. ..##. .##.# ..#.. .#.#. #...# .##.# #####
..... ..... #.... ....# ..... ..... ..... ..... ..... ..... ..... ....# .....
..... ..... #.... ....# ..... ..... ..... ..... ..... ..... ..... #...# .....
..... ..... #.... ....# ..... ..... ..... ..... ..... ..... ..... .###. .....

! " # $ % & ' ( ) * + , - . /
..#.. .#.#. ..... ..#.. ##... .##.. ..#.. ...#. .#... ..... ..... ..... ..... ..... ....#
..#.. .#.#. .#.#. .#### ##..# #..#. ..#.. ..#.. ..#.. ..#.. ..#.. ..... ..... ..... ....#
..#.. .#.#. ##### #.#.. ...#. #..#. ..#.. .#... ...#. #.#.# ..#.. ..... ..... ..... ...#.
..#.. ..... .#.#. .###. ..#.. .##.. ..... .#... ...#. .###. ##### ..... ..... ..... ..#..
..#.. ..... .#.#. ..#.# .#... #.#.# ..... .#... ...#. #.#.# ..#.. ..... ##### ..... ..#..
..#.. ..... ##### ..#.# #..## #..#. ..... .#... ...#. ..#.. ..#.. ..... ..... ..... .#...
..... ..... .#.#. ####. ...## #..#. ..... ..#.. ..#.. ..... ..... ..##. ..... ..##. #....
..#.. ..... ..... ..#.. ..... .##.# ..... ...#. .#... ..... ..... ..##. ..... ..##. #....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ...#. ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..#.. ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....

: ; < = > ? @ [ \ ] ^ _ ` { | } ~
..... ..... ..... ..... ..... .###. .###. .###. #.... .###. ..#.. ..... .#... ...## ..#.. ##... .....
..... ..... ...#. ..... .#... #...# #...# .#... #.... ...#. .#.#. ..... ..#.. ..#.. ..#.. ..#.. .....
..##. ..##. ..#.. ##### ..#.. ....# #.### .#... .#... ...#. #...# ..... ...#. ..#.. ..#.. ..#.. .....
..##. ..##. .#... ..... ...#. ...#. #.#.# .#... ..#.. ...#. ..... ..... ..... .#... ..#.. ...#. .##.#
..... ..... #.... ..... ....# ..#.. #.### .#... ..#.. ...#. ..... ..... ..... ..#.. ..#.. ..#.. #..#.
..... ..... .#... ##### ...#. ..#.. #.... .#... ...#. ...#. ..... ..... ..... ..#.. ..#.. ..#.. .....
..##. ..##. ..#.. ..... ..#.. ..... #...# .#... ....# ...#. ..... ..... ..... ..#.. ..#.. ..#.. .....
..##. ..##. ...#. ..... .#... ..#.. .###. .###. ....# .###. ..... ..... ..... ...## ..#.. ##... .....
..... ...#. ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..#.. ..... .....
..... ..#.. ..... ..... ..... ..... ..... ..... ..... ..... ..... ##### ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
"""

ART_WIDTH = 5
ART_HEIGHT = 11

# Two-row accents, drawn above the x-height of small letters (art rows 0-1)
# and above the caps of capitals (the two cell rows over the art).
ACCENTS = {
    "grave": [".#...", "..#.."],
    "acute": ["...#.", "..#.."],
    "circumflex": ["..#..", ".#.#."],
    "tilde": [".##.#", "#..#."],
    "diaeresis": [".#.#.", "....."],
    "ring": ["..#..", ".#.#."],
}

# Latin-1 code: (base letter, accent).
ACCENTED = {
    0xC0: ("A", "grave"), 0xC1: ("A", "acute"), 0xC2: ("A", "circumflex"),
    0xC3: ("A", "tilde"), 0xC4: ("A", "diaeresis"), 0xC5: ("A", "ring"),
    0xC8: ("E", "grave"), 0xC9: ("E", "acute"), 0xCA: ("E", "circumflex"),
    0xCB: ("E", "diaeresis"), 0xCC: ("I", "grave"), 0xCD: ("I", "acute"),
    0xCE: ("I", "circumflex"), 0xCF: ("I", "diaeresis"), 0xD1: ("N", "tilde"),
    0xD2: ("O", "grave"), 0xD3: ("O", "acute"), 0xD4: ("O", "circumflex"),
    0xD5: ("O", "tilde"), 0xD6: ("O", "diaeresis"), 0xD9: ("U", "grave"),
    0xDA: ("U", "acute"), 0xDB: ("U", "circumflex"), 0xDC: ("U", "diaeresis"),
    0xDD: ("Y", "acute"),
    0xE0: ("a", "grave"), 0xE1: ("a", "acute"), 0xE2: ("a", "circumflex"),
    0xE3: ("a", "tilde"), 0xE4: ("a", "diaeresis"), 0xE5: ("a", "ring"),
    0xE8: ("e", "grave"), 0xE9: ("e", "acute"), 0xEA: ("e", "circumflex"),
    0xEB: ("e", "diaeresis"), 0xEC: ("dotless_i", "grave"), 0xED: ("dotless_i", "acute"),
    0xEE: ("dotless_i", "circumflex"), 0xEF: ("dotless_i", "diaeresis"),
    0xF1: ("n", "tilde"), 0xF2: ("o", "grave"), 0xF3: ("o", "acute"),
    0xF4: ("o", "circumflex"), 0xF5: ("o", "tilde"), 0xF6: ("o", "diaeresis"),
    0xF9: ("u", "grave"), 0xFA: ("u", "acute"), 0xFB: ("u", "circumflex"),
    0xFC: ("u", "diaeresis"), 0xFD: ("y", "acute"), 0xFF: ("y", "diaeresis"),
}

SHARP_S = [
    ".##..", "#..#.", "#..#.", "#.#..", "#..#.", "#...#", "#...#", "#.##.",
    "#....", ".....", ".....",
]
CEDILLA = ["..#..", ".##.."]
BOX = [
    ".....", "####.", "#..#.", "#..#.", "#..#.", "#..#.", "#..#.", "####.",
    ".....", ".....", ".....",
]

# The built-in font's sheet: codes 33 to 254 in cells of 8 x 15 from x = 6.
SYSTEM_WIDTH = 1789
SYSTEM_HEIGHT = 15
SYSTEM_FIRST = 33
SYSTEM_LAST = 254
CELL_W = 8
CELL_H = 15
SHEET_X0 = 6
ART_X = 1  # art columns 1-5 of a cell
ART_Y = 2  # art rows 2-12 of a cell; rows 0-1 hold accents on capitals


def parse_art():
    glyphs = {}
    lines = [l for l in GLYPH_ART.split("\n")]
    i = 0
    while i < len(lines):
        if not lines[i].strip():
            i += 1
            continue
        names = lines[i].split()
        rows = lines[i + 1:i + 1 + ART_HEIGHT]
        assert len(rows) == ART_HEIGHT, names
        for row in rows:
            cells = row.split()
            assert len(cells) == len(names), (names, row)
            assert all(len(c) == ART_WIDTH and set(c) <= set(".#") for c in cells), row
        for k, name in enumerate(names):
            assert len(name) == 1 and name not in glyphs, name
            glyphs[name] = [row.split()[k] for row in rows]
        i += 1 + ART_HEIGHT
    expected = [chr(c) for c in range(33, 127)]
    missing = [c for c in expected if c not in glyphs]
    assert not missing, missing
    return glyphs


def full_glyphs():
    """Code -> (art rows, two rows above the art or None)."""
    art = parse_art()
    dotless_i = ["....."] * 2 + art["i"][2:]
    bases = dict(art)
    bases["dotless_i"] = dotless_i
    result = {}
    for code in range(33, 127):
        result[code] = (art[chr(code)], None)
    for code in range(127, SYSTEM_LAST + 1):
        result[code] = (BOX, None)
    for code, (base, accent) in ACCENTED.items():
        rows = list(bases[base])
        above = None
        if base.isupper():
            above = ACCENTS[accent]
        else:
            rows[0:2] = ACCENTS[accent]
        result[code] = (rows, above)
    cedilla_c = list(art["C"])
    cedilla_c[8:10] = CEDILLA
    result[0xC7] = (cedilla_c, None)
    cedilla_small = list(art["c"])
    cedilla_small[8:10] = CEDILLA
    result[0xE7] = (cedilla_small, None)
    result[0xDF] = (SHARP_S, None)
    return result


def draw_cell(image, x0, y0, rows, above, scale=1, art_x=ART_X):
    """image: list of rows of 0/1; the cell's top-left corner at (x0, y0)."""
    def put(x, y):
        for dy in range(scale):
            for dx in range(scale):
                image[(y0 + y) * scale + dy][(x0 + x) * scale + dx] = 1

    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c == "#":
                put(art_x + x, ART_Y + y)
    if above:
        for y, row in enumerate(above):
            for x, c in enumerate(row):
                if c == "#":
                    put(art_x + x, y)


def system_sheet(glyphs):
    image = [[0] * SYSTEM_WIDTH for _ in range(SYSTEM_HEIGHT)]
    for code in range(SYSTEM_FIRST, SYSTEM_LAST + 1):
        rows, above = glyphs[code]
        draw_cell(image, SHEET_X0 + CELL_W * (code - SYSTEM_FIRST), 0, rows, above)
    return image


def encode_compact(n):
    # The compact number code: n // 94 tildes, then chr(n % 94 + 32).
    if n < 94:
        return chr(n + 32)
    return "~" * (n // 94) + chr(n % 94 + 32)


def run_lengths(image):
    runs = []
    current = 0
    count = 0
    for row in image:
        for v in row:
            if v == current:
                count += 1
            else:
                runs.append(count)
                current = v
                count = 1
    runs.append(count)
    return runs


def c_string_lines(text, width=96):
    out = []
    for i in range(0, len(text), width):
        piece = text[i:i + width].replace("\\", "\\\\").replace('"', '\\"').replace("?", "\\?")
        out.append('    "' + piece + '"')
    return "\n".join(out)


def write_system_font(root, glyphs):
    image = system_sheet(glyphs)
    runs = run_lengths(image)
    assert sum(runs) == SYSTEM_WIDTH * SYSTEM_HEIGHT
    data = "".join(encode_compact(n) for n in runs)
    text = (
        "// Generated by tools/make_font_data.py from the glyph art there; do not edit.\n"
        "// The built-in font's sheet, row by row, as run lengths in the compact\n"
        "// number code: transparent and opaque white alternate, transparent first.\n"
        '#include "kest/gfx/font/systemfontdata.h"\n'
        "\n"
        "namespace kest {\n"
        "namespace systemfont {\n"
        "\n"
        "const char* const SHEET_RUNS =\n"
        + c_string_lines(data) + ";\n"
        "\n"
        "} // namespace systemfont\n"
        "} // namespace kest\n"
    )
    path = os.path.join(root, "kest/gfx/font/systemfontdata.cpp")
    with open(path, "w") as f:
        f.write(text)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)


def write_png(path, image):
    height = len(image)
    width = len(image[0])
    raw = b""
    for row in image:
        raw += b"\x00" + b"".join(b"\xff\xff\xff\xff" if v else b"\x00\x00\x00\x00" for v in row)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def write_test_fonts(root, glyphs):
    """A proportional font of the characters 32 to 126 in 16 x 6 cells of
    8 x 15, each glyph's ink moved to the cell's left edge; its width is the
    ink plus one pixel (the space four pixels). Once at the nominal size and
    once with a sheet of twice that size."""
    folder = os.path.join(root, "kest/gfx/font/tests/data/fonts")
    os.makedirs(folder, exist_ok=True)
    columns, rows_count = 16, 6
    chars = [chr(c) for c in range(32, 127)]
    widths = []
    cells = []
    for ch in chars:
        if ch == " ":
            widths.append(4)
            cells.append(None)
            continue
        rows, _ = glyphs[ord(ch)]
        ink = [x for row in rows for x, c in enumerate(row) if c == "#"]
        left, right = min(ink), max(ink)
        widths.append(right - left + 2)
        cells.append((rows, left))
    for scale, name in ((1, "test_font"), (2, "test_font_2x")):
        image = [[0] * (columns * CELL_W * scale) for _ in range(rows_count * CELL_H * scale)]
        for j, cell in enumerate(cells):
            if cell is None:
                continue
            rows, left = cell
            x0 = (j % columns) * CELL_W
            y0 = (j // columns) * CELL_H
            draw_cell(image, x0, y0, rows, None, scale, art_x=-left)
        write_png(os.path.join(folder, name + ".png"), image)
        width_text = "".join("%02d" % (w * 64 // CELL_W) for w in widths)
        line = "OGF;%d;%d;%d;%d;%d;888;%s;%s;fonts/%s.png" % (
            columns, rows_count, CELL_W, CELL_H, len(chars), "".join(chars), width_text, name)
        with open(os.path.join(folder, name + ".ogf"), "w") as f:
            f.write(line + "\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    glyphs = full_glyphs()
    write_system_font(root, glyphs)
    write_test_fonts(root, glyphs)


if __name__ == "__main__":
    main()
