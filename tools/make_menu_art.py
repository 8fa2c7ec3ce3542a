#!/usr/bin/env python3
"""Writes the main menu's pictures, sprite files, camera targets and music,
in the pencil-on-paper look of the rest of the game (tools/make_gui_images.py):

  data/gui/menu_font.png/.ogf     the ink font at twice the size, with the
                                  letters of Finnish (a UTF-8 text's lead
                                  byte 0xC3 is an empty glyph, the second
                                  byte draws the letter)
  data/gfx/ui/main_menu_*         background (a hill, a trunk and the title),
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
buttons' mouse_down and mouse_up as well). Everything comes from fixed seeds.

Usage: make_menu_art.py [repository root]
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_font_data as fonts  # noqa: E402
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

SCALE = 2
FINNISH = {0xA4: 0xE4, 0xB6: 0xF6, 0xA5: 0xE5, 0x84: 0xC4, 0x96: 0xD6, 0x85: 0xC5}
FONT_FILE = "data/gui/menu_font.ogf"


def menu_font():
    glyphs = fonts.full_glyphs()
    codes = list(range(32, 127)) + [0xC3] + sorted(FINNISH)
    columns = 16
    rows_count = (len(codes) + columns - 1) // columns
    cw, ch = fonts.CELL_W, fonts.CELL_H
    image = [[0] * (columns * cw * SCALE) for _ in range(rows_count * ch * SCALE)]
    widths = []
    for j, code in enumerate(codes):
        if code in (32, 0xC3):
            widths.append(4 if code == 32 else 0)
            continue
        rows, above = glyphs[FINNISH.get(code, code)]
        ink = [x for row in rows for x, c in enumerate(row) if c == "#"]
        left, right = min(ink), max(ink)
        widths.append(right - left + 2)
        fonts.draw_cell(image, (j % columns) * cw, (j // columns) * ch, rows, above, SCALE, art_x=-left)
    c = gui.Canvas(len(image[0]), len(image))
    for y, row in enumerate(image):
        for x, v in enumerate(row):
            if v:
                c.blend(x, y, INK, 1.0)
    chars = bytes(codes)
    width_text = "".join("%02d" % (w * 64 // cw) for w in widths)
    head = "OGF;%d;%d;%d;%d;%d;255,255,255;" % (columns, rows_count, cw * SCALE, ch * SCALE, len(codes))
    ogf = head.encode() + chars + (";%s;data/gui/menu_font.png\n" % width_text).encode()
    return c, ogf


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


def text_sprite(w, h, z, backdrop, font_y, align="center", text="", x=0, y=0, wobble=1, margin=8, lines=1):
    """The text is laid out in lines of LINE_H from font_y, margin pixels in
    from either side; the aligner draws no line below its rectangle, so a
    sprite whose widget has room for more lines asks for them."""
    return ('<Sprite type="sprite_text">\n'
            '  <ImageRect x="%d" y="%d" w="%d" h="%d"/>\n  <Z>%d</Z>\n'
            '  <FontRect x="%d" y="%d" w="%d" h="%d"/>\n  <FontStartPosition x="%d" y="%d"/>\n'
            '  <Text>%s</Text>\n  <HackAnimation>%d</HackAnimation>\n'
            '  <FontFile>%s</FontFile>\n  <FontAlignment>%s</FontAlignment>\n'
            '%s</Sprite>\n') % (x, y, w, h, z, margin, font_y, w - 2 * margin, LINE_H * lines, margin, font_y,
                               text, wobble, FONT_FILE, align,
                               '  <BackdropFile>%s</BackdropFile>\n' % backdrop if backdrop else "")


def base_sprite(image, w, h, z, x=0, y=0, centre=None):
    centre_line = '  <CenterPoint x="%g" y="%g"/>\n' % centre if centre else ""
    return ('<Sprite type="sprite_base">\n  <ImageFilename>%s</ImageFilename>\n%s'
            '  <ImageRect x="%d" y="%d" w="%d" h="%d"/>\n  <Z>%d</Z>\n</Sprite>\n') % (
                image, centre_line, x, y, w, h, z)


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


def lettering(text, colour=INK, scale=5, seed=3):
    """Big hand-inked letters from the font's glyphs, each pixel a small
    round blot, so the strokes look drawn."""
    glyphs = fonts.full_glyphs()
    rng = random.Random(seed)
    cells = []
    for ch in text:
        rows, _ = glyphs[ord(ch)] if ch != " " else (["....."] * 11, None)
        cells.append(rows)
    w = sum(6 for _ in cells) * scale + 20
    h = 11 * scale + 20
    c = gui.Canvas(w, h)
    x = 10
    for rows in cells:
        dy = rng.uniform(-2, 2)
        for y, row in enumerate(rows):
            for k, v in enumerate(row):
                if v == "#":
                    cx, cy = x + k * scale + scale / 2, 10 + y * scale + scale / 2 + dy
                    c.shade(lambda px, py, cx=cx, cy=cy: (px - cx) ** 2 + (py - cy) ** 2 < (scale * 0.62) ** 2,
                            colour, (int(cx - scale), int(cy - scale), int(cx + scale) + 1, int(cy + scale) + 1))
        x += 6 * scale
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

    font, ogf = menu_font()
    font.write(os.path.join(root, "data", "gui", "menu_font.png"))
    with open(os.path.join(root, "data", "gui", "menu_font.ogf"), "wb") as f:
        f.write(ogf)

    # The scene, back to front: paper (1000), landscape (950), clouds (900),
    # branches and apple (880-870), torn edges (860), buttons (40-20).
    files["ui/main_menu_blackhole.xml"] = base_sprite("data/gfx/paper.png", 1024, 768, 1000)
    scene = landscape()
    title = lettering("Quillotopia")
    scene.blit(title, (1024 - title.w) // 2, 190)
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
    pause_title = gui.Canvas(146, 53)
    pause_title.blit(lettering("Pause", scale=3, seed=9), 20, 3)
    pause_title.write(os.path.join(ui, "pause_title.png"))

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
    logo = lettering("Quillotopia", scale=8, seed=4)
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
