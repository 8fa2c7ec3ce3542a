#!/usr/bin/env python3
"""Writes the main menu's pictures, sprite files, camera targets and music,
in the pencil-on-paper look of the rest of the game (tools/make_gui_images.py):

  data/gfx/ui/main_menu_*         background (a hill, a trunk and the drawn
                                  title),
                                  four branches, an apple, two torn paper
                                  edges, the black hole (the paper), four
                                  clouds, the login, welcome and web-site
                                  buttons
  data/gfx/ui/mainmenu_text_button_<colour>.xml  the menu's text buttons
  data/gfx/ui/pause_*             the pause menus' frame, title, close button
                                  and text buttons
  data/gfx/ui/skip_registeration.xml, data/gfx/welcome_message.xml,
  data/gfx/logo_background.xml, data/gfx/logo_text.xml,
  data/gfx/new_game_message.xml   the first-start screens; their texts come
                                  from the locale files
  data/gfx/mainmenu_camera_start.xml, mainmenu_camera_ani.xml
  data/sfx/quillo_dreams.ogg, quillo07.ogg   two short loops (sox encodes)
  data/web_site.txt               the level-sharing web site's address

Buttons are text sprites over an animated backdrop of four frames:
mouse_out, mouse_over, mouse_button_down, mouse_button_up (the cheap
buttons' mouse_down and mouse_up as well). The title (main menu, logo) is
drawn with pen strokes of ours; the boxes' titles are drawn signs
(title_sign), the same in every language; other words in pictures are
lettered from tools/lettering_glyphs.png (tools/make_hand_fonts.py, run that
first); the texts the game sets are in data/gui/menu_font.ogf from the same
generator.
Everything comes from fixed seeds.

Usage: make_menu_art.py [repository root]
"""
import json
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gui_images as gui  # noqa: E402
from make_look_images import inside_polygon  # noqa: E402

INK = gui.INK
PENCIL = gui.PENCIL
PAPER = gui.PAPER
COLOURS = {
    "blue": (70, 110, 170),
    "green": (70, 140, 80),
    "yellow": (200, 160, 40),
    "red": (180, 60, 50),
}
LEAF = (96, 140, 70)
APPLE = (196, 52, 44)
BARK = (110, 84, 60)

FONT_FILE = "data/gui/menu_font.ogf"


def scribble(c, x0, y0, x1, y1, colour, rng, width=2.2, strokes=2):
    for _ in range(strokes):
        c.stroke(gui.wobbly(x0 + rng.uniform(-3, 3), y0 + rng.uniform(-2, 2), x1 + rng.uniform(-3, 3),
                            y1 + rng.uniform(-2, 2), rng, amount=1.2, step=10), width, colour)


def text_button_frame(w, h, colour, seed, state):
    """0 out, 1 over, 2 down, 3 up: a pencil box; over and down are shaded in
    the button's colour, down sits one pixel lower."""
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    d = 1 if state == 2 else 0
    if state in (1, 2):
        tint = tuple(p + (255 - p) * 0.65 for p in colour)
        c.shade(lambda x, y: 6 <= x <= w - 7 and 6 + d <= y <= h - 6 + d, tint, (0, 0, w, h))
    gui.sketch_box(c, 5, 5 + d, w - 6, h - 6 + d, random.Random(seed), width=1.6, colour=PENCIL, overshoot=3)
    scribble(c, 16, h - 10 + d, w - 16, h - 11 + d, colour, rng, width=2.0 if state == 0 else 2.8)
    return c


def animated(image, w, h, z, x=0, y=0):
    """Four frames side by side; the sprite placed at (x, y) like the text
    sprite it backs."""
    names = [("mouse_out", 0), ("mouse_over", 1), ("mouse_button_down", 2), ("mouse_button_up", 3),
             ("mouse_down", 2), ("mouse_up", 3)]
    text = gui.animated_xml(image, w, h, names, "mouse_out", z)
    return text.replace('<ImageRect x="0" y="0"', '<ImageRect x="%d" y="%d"' % (x, y), 1)


# The menu font's line: glyph cells are this high.
LINE_H = 30


def text_sprite(w, h, z, backdrop, font_y, align="center", text="", x=0, y=0, wobble=1, margin=8, lines=1,
                font=FONT_FILE, line_h=LINE_H):
    """The text is laid out in lines of line_h (the font's cell height) from
    font_y, margin pixels in from either side; the aligner draws no line
    below its rectangle, so a sprite whose widget has room for more lines
    asks for them."""
    return ('<Sprite type="sprite_text">\n'
            '  <ImageRect x="%d" y="%d" w="%d" h="%d"/>\n  <Z>%d</Z>\n'
            '  <FontRect x="%d" y="%d" w="%d" h="%d"/>\n  <FontStartPosition x="%d" y="%d"/>\n'
            '  <Text>%s</Text>\n  <HackAnimation>%d</HackAnimation>\n'
            '  <FontFile>%s</FontFile>\n  <FontAlignment>%s</FontAlignment>\n'
            '%s</Sprite>\n') % (x, y, w, h, z, margin, font_y, w - 2 * margin, line_h * lines, margin, font_y,
                               text, wobble, font, align,
                               '  <BackdropFile>%s</BackdropFile>\n' % backdrop if backdrop else "")


def base_sprite(image, w, h, z, x=0, y=0, centre=None):
    centre_line = '  <CenterPoint x="%g" y="%g"/>\n' % centre if centre else ""
    return ('<Sprite type="sprite_base">\n  <ImageFilename>%s</ImageFilename>\n%s'
            '  <ImageRect x="%d" y="%d" w="%d" h="%d"/>\n  <Z>%d</Z>\n</Sprite>\n') % (
                image, centre_line, x, y, w, h, z)


# The boxes' titles are drawn signs, not words, so that they read the same
# in every language (their pictures cannot follow the player's language):
# a key to log in, a new person to sign up, a level rising out of its tray
# to share, a cog for the options, two bars for the pause.
def _ring(cx, cy, r, rng, n=28, wobble=0.35):
    return [(cx + (r + rng.uniform(-wobble, wobble)) * math.cos(2 * math.pi * k / n),
             cy + (r + rng.uniform(-wobble, wobble)) * math.sin(2 * math.pi * k / n)) for k in range(n + 1)]


def title_sign(kind, w, h, cx, seed):
    """The sign of a box's title on a w x h picture, centred on x cx and the
    picture's middle."""
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    cy = h / 2
    line = lambda ax, ay, bx, by, width=3.0, colour=INK: c.stroke(gui.wobbly(ax, ay, bx, by, rng, 0.3), width,
                                                                  colour)
    if kind == "key":
        c.shade(lambda x, y: (x - cx + 20) ** 2 + (y - cy) ** 2 < 64, COLOURS["yellow"])
        c.stroke(_ring(cx - 20, cy, 9, rng), 3.0, INK)
        line(cx - 11, cy, cx + 28, cy)
        line(cx + 18, cy, cx + 18, cy + 9)
        line(cx + 26, cy, cx + 26, cy + 11)
    elif kind == "person":
        c.shade(lambda x, y: (x - cx) ** 2 + (y - cy + 9) ** 2 < 36, COLOURS["blue"])
        c.stroke(_ring(cx, cy - 9, 7, rng), 2.6, INK)
        shoulders = [(cx + 14 * math.cos(math.pi * (1 - k / 16)), cy + 16 - 13 * math.sin(math.pi * k / 16))
                     for k in range(17)]
        c.stroke(shoulders, 2.6, INK)
        line(cx + 24, cy - 8, cx + 24, cy + 8, 3.0, COLOURS["green"])
        line(cx + 16, cy, cx + 32, cy, 3.0, COLOURS["green"])
    elif kind == "share":
        line(cx - 20, cy - 1, cx - 20, cy + 17)
        line(cx - 20, cy + 17, cx + 20, cy + 17)
        line(cx + 20, cy + 17, cx + 20, cy - 1)
        line(cx, cy + 11, cx, cy - 20, 3.0, COLOURS["blue"])
        line(cx, cy - 20, cx - 9, cy - 11, 3.0, COLOURS["blue"])
        line(cx, cy - 20, cx + 9, cy - 11, 3.0, COLOURS["blue"])
    elif kind == "cog":
        teeth, outer, inner = 8, h * 0.42, h * 0.31
        points = []
        for k in range(teeth * 4 + 1):
            a = 2 * math.pi * (k - 0.5) / (teeth * 4)
            r = outer if k % 4 in (1, 2) else inner
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        c.shade(inside_polygon(points), (214, 222, 236))
        c.stroke(points, 2.4, INK)
        c.stroke(_ring(cx, cy, h * 0.12, rng, 20), 2.4, INK)
    elif kind == "pause":
        for dx in (-8, 8):
            c.shade(lambda x, y, dx=dx: abs(x - cx - dx) <= 3.5 and abs(y - cy) <= h * 0.3, INK)
    return c


# The welcome card, its Skip at its foot, stands above the register box
# that opens with it (its top at y 371, from x 543 on): neither is covered.
WELCOME_Y = 96


def branch(seed, w, h, flip):
    """A branch from its base at the left middle (the right when flipped),
    with a few leaves."""
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    pts = []
    for i in range(9):
        t = i / 8
        pts.append((6 + t * (w - 20), h * 0.55 - math.sin(t * 2.4) * h * 0.18 + rng.uniform(-1, 1)))
    for k in range(3):
        c.stroke([(x, y + k * 1.2 - 1.2) for x, y in pts], 4.0 - k * 1.1, BARK if k == 0 else INK)
    for i in range(2, 9):
        x, y = pts[i]
        for side in (-1, 1):
            if rng.random() < 0.75:
                lx, ly = x + rng.uniform(-6, 10), y + side * rng.uniform(12, 22)
                leaf = [(x, y), ((x + lx) / 2 - side * 5, (y + ly) / 2), (lx, ly), ((x + lx) / 2 + side * 5, (y + ly) / 2), (x, y)]
                c.shade(inside_polygon(leaf), tuple(p + rng.uniform(-12, 12) for p in LEAF),
                        (int(min(x, lx)) - 8, int(min(y, ly)) - 8, int(max(x, lx)) + 8, int(max(y, ly)) + 8))
                c.stroke(leaf, 1.0, INK)
    if flip:
        for row in c.px:
            row.reverse()
    return c


def apple():
    c = gui.Canvas(40, 56)
    rng = random.Random(71)
    c.stroke(gui.wobbly(20, 1, 21, 16, rng, 0.4, 4), 1.6, BARK)
    c.shade(lambda x, y: ((x - 14) ** 2 + (y - 34) ** 2 < 130) or ((x - 26) ** 2 + (y - 34) ** 2 < 130),
            APPLE, (0, 14, 40, 56))
    ring = [(20 + 15 * math.cos(a / 20 * 6.283) + rng.uniform(-0.6, 0.6),
             35 + 13 * math.sin(a / 20 * 6.283) + rng.uniform(-0.6, 0.6)) for a in range(21)]
    c.stroke(ring, 1.4, INK)
    c.stroke([(23, 18), (31, 14), (27, 20)], 2.0, LEAF)
    return c


def cloud(seed, w, h):
    rng = random.Random(seed)
    c = gui.Canvas(w, h)
    bumps = []
    n = 4 + seed % 2
    for i in range(n):
        cx = 18 + (w - 36) * i / (n - 1)
        bumps.append((cx, h * 0.6 - rng.uniform(4, h * 0.25), rng.uniform(h * 0.22, h * 0.34)))
    inside = lambda x, y: any((x - bx) ** 2 + (y - by) ** 2 < r * r for bx, by, r in bumps) or (
        14 < x < w - 14 and h * 0.45 < y < h * 0.78)
    c.shade(inside, (252, 252, 250), (0, 0, w, h))
    outline = []
    for bx, by, r in bumps:
        outline += [(bx + r * math.cos(a), by + r * math.sin(a)) for a in
                    [math.pi * (1 + k / 10) for k in range(11)]]
    c.stroke([(x + rng.uniform(-0.4, 0.4), y) for x, y in outline], 1.3, PENCIL)
    c.stroke(gui.wobbly(8, h * 0.78, w - 8, h * 0.78, rng, 0.6), 1.3, PENCIL)
    return c


def torn_edge(seed, flip):
    rng = random.Random(seed)
    w, h = 40, 768
    c = gui.Canvas(w, h)
    edge = [(18 + rng.uniform(-6, 6), y) for y in range(0, h + 12, 12)]
    inside = lambda x, y: x < edge[min(len(edge) - 1, int(y // 12))][0]
    c.shade(inside, gui.PAPER_DARK, (0, 0, w, h))
    c.stroke(edge, 1.2, PENCIL)
    if flip:
        for row in c.px:
            row.reverse()
    return c


def landscape():
    """The scene's drawing over the paper: a trunk on the left, a hill line
    and grass strokes along the bottom."""
    rng = random.Random(5)
    w, h = 1024, 768
    c = gui.Canvas(w, h)
    hill = [(x, 690 - 40 * math.sin(x / 1024 * 3.1) + rng.uniform(-1.5, 1.5)) for x in range(-10, 1040, 16)]
    c.stroke(hill, 2.0, INK)
    for _ in range(70):
        x = rng.uniform(0, 1024)
        y = 690 - 40 * math.sin(x / 1024 * 3.1)
        c.stroke([(x, y), (x + rng.uniform(-4, 4), y - rng.uniform(6, 14))], 1.1, LEAF)
    for side in (0, 1):
        x0 = 90 + side * 10
        pts = [(x0 + 8 * math.sin(y / 90.0 + side), y) for y in range(40, 700, 20)]
        c.stroke(pts, 1.8, INK)
    for _ in range(14):
        y = rng.uniform(80, 660)
        c.stroke(gui.wobbly(92, y, 102, y + rng.uniform(4, 12), rng, 0.5, 3), 1.0, BARK)
    return c


_LETTERING = {}


def lettering_sheet():
    """The large letters made by tools/make_hand_fonts.py: grey coverage rows
    and their description, read once."""
    if not _LETTERING:
        here = os.path.dirname(os.path.abspath(__file__))
        with open(os.path.join(here, "lettering_glyphs.json"), encoding="utf-8") as f:
            info = json.load(f)
        with open(os.path.join(here, "lettering_glyphs.png"), "rb") as f:
            data = f.read()
        w, h = struct.unpack(">II", data[16:24])
        idat = b""
        at = 8
        while at < len(data):
            length = struct.unpack(">I", data[at:at + 4])[0]
            if data[at + 4:at + 8] == b"IDAT":
                idat += data[at + 8:at + 8 + length]
            at += 12 + length
        raw = zlib.decompress(idat)
        rows = [raw[y * (w + 1) + 1:(y + 1) * (w + 1)] for y in range(h)]
        _LETTERING.update(info=info, rows=rows, w=w, h=h)
    return _LETTERING


def lettering(text, colour=INK, scale=5, seed=3):
    """Hand-lettered words: the large letters scaled so that capitals stand
    8 x scale pixels high, each letter a little tilted and off the line, in a
    canvas as high as 11 x scale + 20 with the capitals' tops 10 down."""
    sheet = lettering_sheet()
    info, rows = sheet["info"], sheet["rows"]
    cw, chh, base = info["cell_width"], info["cell_height"], info["baseline"]
    index = {c: k for k, c in enumerate(info["characters"])}
    f = 8.0 * scale / info["cap_height"]
    rng = random.Random(seed)
    spacing = 0.3 * scale
    letters = [index.get(c, index["?"]) for c in text]
    w = int(sum(info["widths"][k] * f + spacing for k in letters)) + 20
    h = 11 * scale + 20
    c = gui.Canvas(w, h)
    baseline = 10 + 8 * scale

    def coverage(k, sx, sy):
        if not (0 <= sx < cw - 1 and 0 <= sy < chh - 1):
            return 0.0
        gx, gy = (k % info["columns"]) * cw, (k // info["columns"]) * chh
        x0, y0 = int(sx), int(sy)
        fx, fy = sx - x0, sy - y0
        r0, r1 = rows[gy + y0], rows[gy + y0 + 1]
        top = r0[gx + x0] * (1 - fx) + r0[gx + x0 + 1] * fx
        bottom = r1[gx + x0] * (1 - fx) + r1[gx + x0 + 1] * fx
        return (top * (1 - fy) + bottom * fy) / 255.0

    pen = 10.0
    for k, ch in zip(letters, text):
        advance = info["widths"][k] * f
        if ch != " ":
            angle = math.radians(rng.uniform(-4, 4))
            dy = rng.uniform(-0.25, 0.25) * scale
            ca, sa = math.cos(angle), math.sin(angle)
            # The letter turns about the middle of its foot.
            px, py = pen + advance / 2, baseline + dy
            for y in range(max(0, int(py - base * f) - 3), min(h, int(py + (chh - base) * f) + 3)):
                for x in range(max(0, int(pen) - 3), min(w, int(pen + advance) + 4)):
                    total = 0.0
                    for oy in (0.25, 0.75):
                        for ox in (0.25, 0.75):
                            rx, ry = x + ox - px, y + oy - py
                            ux, uy = rx * ca + ry * sa, -rx * sa + ry * ca
                            total += coverage(k, (ux + advance / 2) / f, uy / f + base)
                    c.blend(x, y, colour, total / 4)
        pen += advance + spacing
    return c


# The game's title, drawn with a pen: strokes of each letter in units of the
# x-height, the baseline at 0 and up positive; each letter's advance.
def _arc(cx, cy, rx, ry, a0, a1, n=28):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def _line(ax, ay, bx, by, n=8):
    return [(ax + (bx - ax) * i / n, ay + (by - ay) * i / n) for i in range(n + 1)]


TITLE_LETTERS = {
    "Q": (1.55, [_arc(0.68, 0.8, 0.62, 0.8, 105, 105 + 372, 40),
                 _line(0.7, 0.32, 0.95, 0.05, 4) + _arc(1.3, 0.05, 0.35, 0.25, 180, 300, 10)[1:]]),
    "u": (0.95, [_line(0.08, 1.0, 0.08, 0.35, 5) + _arc(0.38, 0.35, 0.3, 0.35, 180, 360, 14)[1:]
                 + _line(0.68, 0.35, 0.68, 1.02, 4)[1:],
                 _line(0.7, 1.0, 0.72, 0.12, 6) + _arc(0.86, 0.12, 0.14, 0.12, 180, 300, 5)[1:]]),
    "i": (0.5, [_line(0.14, 0.98, 0.14, 0.12, 6) + _arc(0.28, 0.12, 0.14, 0.12, 180, 300, 5)[1:],
                _arc(0.15, 1.38, 0.05, 0.05, 0, 340, 8)]),
    "l": (0.5, [_line(0.16, 1.68, 0.14, 0.14, 10) + _arc(0.3, 0.14, 0.16, 0.14, 180, 300, 5)[1:]]),
    "o": (1.0, [_arc(0.48, 0.5, 0.42, 0.52, 100, 100 + 375, 36)]),
    "t": (0.75, [_line(0.3, 1.5, 0.28, 0.16, 8) + _arc(0.46, 0.16, 0.18, 0.16, 180, 300, 5)[1:],
                 _line(0.0, 0.96, 0.64, 1.02, 5)]),
    "p": (1.0, [_line(0.1, 1.02, 0.1, -0.62, 10),
                _arc(0.48, 0.52, 0.4, 0.5, 165, 165 - 345, 34)]),
    "a": (1.05, [_arc(0.42, 0.5, 0.38, 0.5, 40, 40 + 330, 32),
                 _line(0.8, 1.02, 0.8, 0.12, 6) + _arc(0.94, 0.12, 0.14, 0.12, 180, 300, 5)[1:]]),
}


def drawn_title(unit, seed, text="Quillotopia"):
    """The title as drawn with a pen and gone over with a pencil: every
    stroke a little wobbly, each letter a little turned and off the line,
    and a pencil swash under the word. unit: the x-height in pixels."""
    rng = random.Random(seed)
    margin = int(unit * 0.5) + 6
    width = sum(TITLE_LETTERS[ch][0] for ch in text) * unit * 1.06 + 2 * margin
    c = gui.Canvas(int(width), int(2.5 * unit + 2 * margin))
    baseline = margin + 1.75 * unit
    pen_w = max(2.0, unit * 0.15)
    x = margin
    for ch in text:
        advance, strokes = TITLE_LETTERS[ch]
        angle = math.radians(rng.uniform(-5, 5))
        lift = rng.uniform(-0.05, 0.05) * unit
        ca, sa = math.cos(angle), math.sin(angle)
        for stroke in strokes:
            phase, freq = rng.uniform(0, 6.28), rng.uniform(1.0, 2.0)
            points = []
            for i, (ux, uy) in enumerate(stroke):
                t = i / max(1, len(stroke) - 1)
                wob = 0.025 * unit * math.sin(phase + t * freq * 6.28)
                px, py = (ux - advance / 2) * unit + wob, -uy * unit + wob * 0.5
                points.append((x + advance * unit / 2 + px * ca - py * sa, baseline + lift + px * sa + py * ca))
            # The pencil line first, a hair off; the ink over it.
            c.stroke([(px + 0.08 * pen_w, py + 0.12 * pen_w) for px, py in points], pen_w * 0.7, PENCIL)
            c.stroke(points, pen_w, INK)
        x += advance * unit * 1.06
    y = baseline + 0.32 * unit
    swash = [(margin + 0.9 * unit + (x - margin - 1.2 * unit) * t,
              y + 0.12 * unit * math.sin(t * 3.1) - 0.1 * unit * t) for t in [i / 40 for i in range(41)]]
    c.stroke(swash, pen_w * 0.45, PENCIL)
    return c


def card(w, h, seed):
    c = gui.Canvas(w, h)
    c.paper(gui.PAPER_WARM, seed, grain=3)
    gui.sketch_box(c, 3, 3, w - 4, h - 4, random.Random(seed), width=1.8, colour=INK, overshoot=3)
    return c


def music(path, notes, seconds, seed):
    """A short, loopable marimba-like phrase, encoded by sox."""
    rate = 22050
    out = [0.0] * int(rate * seconds)
    beat = seconds / len(notes)
    for i, midi in enumerate(notes):
        if midi is None:
            continue
        f = 440.0 * 2 ** ((midi - 69) / 12.0)
        start = int(i * beat * rate)
        for k in range(int(rate * min(1.6, seconds - i * beat))):
            t = k / rate
            env = math.exp(-t * 3.2) * min(1.0, t / 0.004)
            v = env * (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(2 * math.pi * f * 4 * t) * math.exp(-t * 9))
            out[(start + k) % len(out)] += v * 0.22
    raw = b"".join(struct.pack("<h", max(-32767, min(32767, int(v * 32767)))) for v in out)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "m.wav")
        with open(wav, "wb") as f:
            f.write(b"RIFF" + struct.pack("<I", 36 + len(raw)) + b"WAVEfmt " +
                    struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" +
                    struct.pack("<I", len(raw)) + raw)
        subprocess.run(["sox", "-D", wav, "-C", "0", path], check=True)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    ui = os.path.join(root, "data", "gfx", "ui")
    gfx = os.path.join(root, "data", "gfx")
    os.makedirs(ui, exist_ok=True)
    files = {}

    # The scene, back to front: paper (1000), landscape (950), clouds (900),
    # branches and apple (880-870), torn edges (860), buttons (40-20).
    files["ui/main_menu_blackhole.xml"] = base_sprite("data/gfx/paper.png", 1024, 768, 1000)
    scene = landscape()
    title = drawn_title(34, 3)
    scene.blit(title, (1024 - title.w) // 2, 170)
    scene.write(os.path.join(ui, "main_menu_background.png"))
    files["ui/main_menu_background.xml"] = base_sprite("data/gfx/ui/main_menu_background.png", 1024, 768, 950)
    for i, (w, h) in enumerate([(170, 76), (140, 64), (190, 80), (150, 66)]):
        cloud(40 + i, w, h).write(os.path.join(ui, "main_menu_cloud_0%d.png" % (i + 1)))
        files["ui/main_menu_cloud_0%d.xml" % (i + 1)] = base_sprite(
            "data/gfx/ui/main_menu_cloud_0%d.png" % (i + 1), w, h, 900)
    # Branch 1 (still) carries the apple above the title; 2 sways from the
    # trunk, 3 and 4 from the right edge, 4 right of the buttons (which end
    # at x 783): none crosses the title or a button.
    places = [(100, 60, 380, 130, False), (100, 330, 300, 110, False), (690, 120, 330, 120, True),
              (790, 400, 230, 110, True)]
    for i, (x, y, w, h, flip) in enumerate(places):
        branch(60 + i, w, h, flip).write(os.path.join(ui, "main_menu_branch_0%d.png" % (i + 1)))
        pivot = (w - 4, h * 0.55) if flip else (4, h * 0.55)
        files["ui/main_menu_branch_0%d.xml" % (i + 1)] = base_sprite(
            "data/gfx/ui/main_menu_branch_0%d.png" % (i + 1), w, h, 880, x, y, pivot)
    apple().write(os.path.join(ui, "main_menu_apple.png"))
    files["ui/main_menu_apple.xml"] = base_sprite("data/gfx/ui/main_menu_apple.png", 40, 56, 870, 250, 146,
                                                  (20, 1))
    for side, flip in (("left", False), ("right", True)):
        torn_edge(80 + flip, flip).write(os.path.join(ui, "main_menu_ripped_%s.png" % side))
        files["ui/main_menu_ripped_%s.xml" % side] = base_sprite(
            "data/gfx/ui/main_menu_ripped_%s.png" % side, 40, 768, 860, 0 if not flip else 984, 0)

    # Text buttons.
    for colour, rgb in COLOURS.items():
        for prefix, w, h, seed in (("mainmenu_text_button_", 522, 60, 100), ("pause_text_button_", 475, 50, 200)):
            name = prefix + colour
            gui.sheet([text_button_frame(w, h, rgb, seed + len(colour), s) for s in range(4)]).write(
                os.path.join(ui, name + "_frames.png"))
            files["ui/%s_frames.xml" % name] = animated("data/gfx/ui/%s_frames.png" % name, w, h, 30)
            files["ui/%s.xml" % name] = text_sprite(w, h, 29, "data/gfx/ui/%s_frames.xml" % name, (h - 30) // 2)
    gui.sheet([text_button_frame(123, 54, COLOURS["red"], 300, s) for s in range(4)]).write(
        os.path.join(ui, "pause_close_button_frames.png"))
    files["ui/pause_close_button_frames.xml"] = animated("data/gfx/ui/pause_close_button_frames.png", 123, 54, 30)
    files["ui/pause_close_button.xml"] = text_sprite(123, 54, 29, "data/gfx/ui/pause_close_button_frames.xml", 12)
    card(475, 529, 310).write(os.path.join(ui, "pause_background.png"))
    files["ui/pause_background.xml"] = base_sprite("data/gfx/ui/pause_background.png", 475, 529, 35)
    title_sign("pause", 146, 53, 73, 9).write(os.path.join(ui, "pause_title.png"))

    # Cheap buttons: login / welcome top right, the web site bottom right
    # (right of Quit, which ends at x 783);
    # the welcome's Skip on its card, in front of it (the card lies at 15).
    for name, w, h, x, y, seed, z in (("main_menu_login", 200, 50, 800, 16, 400, 20),
                                      ("main_menu_welcome", 200, 50, 800, 16, 401, 20),
                                      ("main_menu_playground", 230, 50, 790, 700, 402, 20),
                                      ("skip_registeration", 200, 50, 412, WELCOME_Y + 140, 403, 12)):
        gui.sheet([text_button_frame(w, h, COLOURS["blue"], seed, s) for s in range(4)]).write(
            os.path.join(ui, name + "_frames.png"))
        files["ui/%s_frames.xml" % name] = animated("data/gfx/ui/%s_frames.png" % name, w, h, z + 1, x, y)
        files["ui/%s.xml" % name] = text_sprite(w, h, z, "data/gfx/ui/%s_frames.xml" % name, 10, x=x, y=y)

    # First-start screens and the new-game message: cards whose texts the
    # menu sets from the locale.
    card(700, 200, 500).write(os.path.join(gfx, "message_card.png"))
    files["message_card.xml"] = base_sprite("data/gfx/message_card.png", 700, 200, 15, 162, WELCOME_Y)
    files["new_game_card.xml"] = base_sprite("data/gfx/message_card.png", 700, 200, 15, 162, 284)
    files["welcome_message.xml"] = text_sprite(700, 200, 14, "data/gfx/message_card.xml", 85, x=162, y=WELCOME_Y,
                                               wobble=0)
    files["new_game_message.xml"] = text_sprite(700, 200, 14, "data/gfx/new_game_card.xml", 85, x=162, y=284,
                                                wobble=0)
    files["logo_background.xml"] = base_sprite("data/gfx/paper.png", 1024, 768, 12)
    logo = drawn_title(56, 4)
    logo.write(os.path.join(gfx, "logo_text.png"))
    files["logo_text.xml"] = base_sprite("data/gfx/logo_text.png", logo.w, logo.h, 11, (1024 - logo.w) // 2,
                                         (768 - logo.h) // 2)

    files["mainmenu_camera_start.xml"] = ('<CameraTarget angle_filter="1" scale_filter="1" offset_filter="1">\n'
                                          '  <Angle>0.02</Angle>\n  <Scale>1.06</Scale>\n'
                                          '  <Offset x="500" y="392"/>\n</CameraTarget>\n')
    files["mainmenu_camera_ani.xml"] = ('<CameraTarget angle_filter="1" scale_filter="1" offset_filter="1">\n'
                                        '  <Angle>-0.01</Angle>\n  <Scale>1.02</Scale>\n'
                                        '  <Offset x="520" y="380"/>\n</CameraTarget>\n')
    for name, text in sorted(files.items()):
        with open(os.path.join(gfx, name), "w", newline="\n") as f:
            f.write(text)
    with open(os.path.join(root, "data", "web_site.txt"), "w") as f:
        f.write("https://quillo.example.org/levels/\n")

    sfx = os.path.join(root, "data", "sfx")
    os.makedirs(sfx, exist_ok=True)
    music(os.path.join(sfx, "quillo_dreams.ogg"), [60, 64, 67, 72, 71, 67, 64, None, 62, 65, 69, 74, 72, 69, 65, None],
          8.0, 1)
    music(os.path.join(sfx, "quillo07.ogg"), [67, 71, 74, 71, 69, 72, 76, 72, 65, 69, 72, 69, 67, 71, 74, None], 8.0, 2)


if __name__ == "__main__":
    main()
