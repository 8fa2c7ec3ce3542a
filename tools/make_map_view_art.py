#!/usr/bin/env python3
"""Writes the level map's sea view and island view art in the game's
ink-on-paper look (tools/make_gui_images.py):

  data/gfx/ui/quillo_map_background.png/.xml   the sea behind the whole map
  data/gfx/ui/map_select_empty.png/.xml        a completed level's box (ticked)
  data/gfx/ui/map_select_filled.png/.xml       a playable level's box
  data/gfx/ui/map_select_unreachable.png/.xml  a level out of reach (dashed)
  data/gfx/ui/map_unreachables.png             the map editor's box button
  data/gfx/ui/map_select_seastuff.png/.xml     the boat: swim_right, swim_left
  data/gfx/ui/map_arrow.png/.xml               the arrow over a playable box
  data/gfx/ui/map_flag_<kind>.png/.xml         solution flags (pole foot 55, 91)
  data/gfx/ui/map_star_lock(_open).png/.xml    the lock of a locked island
  data/gfx/ui/map_icon_text.xml                the star number beside a lock
  data/gfx/ui/island_x_of_x_text.xml           an island's star text
  data/gfx/ui/island_text_<N>.xml              an island's title
  data/gfx/ui/map_island<N>_background.png/.xml  behind an island's levels
  data/gfx/ui/map_alt_background.png/.xml      the frame of a box's hover picture
  data/gfx/ui/map_alt_text.xml                 the level name under it
  data/gfx/ui/sea_thumb.png                    the hover picture of a boat
  data/gfx/ui/map_big_star.xml                 the star of a star animation
  data/gfx/map/island<N>.png/.xml              the islands on the sea (drawn at
                                               0.2925 and stretched back)
  data/map/sea_drawing.xml                     the sea's waves (a drawing)
  data/map/island0<N>_drawing.xml              each island's coast (a drawing)

Islands 1 to 3 as data/map/island_data.xml places them; each island's land
follows the road of its levels as tools/make_map_data.py lays it out, and
its background reaches as far as the island's camera can look. Everything
comes from fixed seeds, so every run writes the same bytes.

Usage: make_map_view_art.py [repository root]
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gui_images as gui  # noqa: E402
import make_map_data  # noqa: E402
from make_look_images import inside_polygon  # noqa: E402

INK = gui.INK
PENCIL = gui.PENCIL
PAPER = gui.PAPER
SEA = (150, 190, 215)
SEA_DEEP = (110, 160, 200)
SAND = (230, 210, 160)
LEAF = (96, 140, 70)
WOOD = (140, 100, 64)
STAR_GOLD = (238, 188, 52)
FLAG_COLOURS = {"single": (70, 120, 190), "no_pins": (90, 150, 80), "awesome": (196, 70, 52),
                "all": STAR_GOLD}
STRETCH = 3.4188035
SEA_SCALE = 0.2925
# island id: centre on the sea (island_data.xml) and its name
ISLANDS = {1: ((260, 520), "Pebble Isle"), 2: ((600, 300), "Windy Isle"), 3: ((900, 560), "Rocky Isle")}
BACKGROUND_SCALE = 4
# How far the island camera's view reaches beyond the island's boxes: half
# the screen and the camera's margin (make_map_data.island_camera), and a
# little more.
VIEW_REACH = (512 + 150 + 40, 384 + 115 + 40)
# Half the width of an island's land across its road, and of its shallows.
LAND_HALF_WIDTH = 300
SHORE = 50


def outline(c, points, rng, width, colour=INK, amount=0.4, step=4.0):
    loop = points + points[:1]
    for a, b in zip(loop, loop[1:]):
        c.stroke(gui.wobbly(a[0], a[1], b[0], b[1], rng, amount, step), width, colour)


def blob(cx, cy, rx, ry, rng, n=16, spread=0.12):
    return [(cx + rx * math.cos(a) * rng.uniform(1 - spread, 1 + spread),
             cy + ry * math.sin(a) * rng.uniform(1 - spread, 1 + spread))
            for a in [i * 2 * math.pi / n for i in range(n)]]


def box(seed, kind):
    rng = random.Random(seed)
    c = gui.Canvas(58, 58)
    if kind == "filled":
        c.shade(lambda x, y: 9 <= x <= 49 and 9 <= y <= 49, (250, 246, 232))
        gui.sketch_box(c, 9, 9, 49, 49, rng, width=2.4)
        c.shade(lambda x, y: (x - 29) ** 2 + (y - 29) ** 2 <= 49, gui.RED_INK)
    elif kind == "empty":
        c.shade(lambda x, y: 9 <= x <= 49 and 9 <= y <= 49, (238, 232, 214))
        gui.sketch_box(c, 9, 9, 49, 49, rng, width=2.4)
        c.stroke(gui.wobbly(17, 30, 26, 40, rng, 0.3, 3.0), 3.0, INK)
        c.stroke(gui.wobbly(26, 40, 43, 16, rng, 0.4, 3.0), 3.0, INK)
    else:
        # dashes only: a box not yet drawn in
        for (ax, ay, bx, by) in ((9, 9, 49, 9), (49, 9, 49, 49), (49, 49, 9, 49), (9, 49, 9, 9)):
            for i in range(4):
                t0, t1 = i / 4.0 + 0.04, i / 4.0 + 0.17
                c.stroke(gui.wobbly(ax + (bx - ax) * t0, ay + (by - ay) * t0, ax + (bx - ax) * t1,
                                    ay + (by - ay) * t1, rng, 0.2, 3.0), 1.8, PENCIL)
    return c


def boat_frame(c, rng, ox, facing):
    cx, cy = ox + 48, 52
    f = facing
    hull = [(cx - 38 * f, cy), (cx + 38 * f, cy), (cx + 26 * f, cy + 16), (cx - 30 * f, cy + 16)]
    c.shade(inside_polygon(hull), WOOD)
    outline(c, hull, rng, 1.8)
    c.stroke(gui.wobbly(cx, cy, cx, cy - 44, rng, 0.4, 4.0), 2.2, INK)
    sail = [(cx + 3 * f, cy - 42), (cx + 32 * f, cy - 6), (cx + 3 * f, cy - 6)]
    c.shade(inside_polygon(sail), (250, 250, 246))
    outline(c, sail, rng, 1.5)
    c.stroke(gui.wobbly(ox + 4, cy + 20, ox + 92, cy + 20, rng, 1.5, 8.0), 1.8, SEA_DEEP)


def boat():
    rng = random.Random(61)
    c = gui.Canvas(192, 80)
    boat_frame(c, rng, 0, 1)
    boat_frame(c, rng, 96, -1)
    return c


def arrow():
    rng = random.Random(62)
    c = gui.Canvas(40, 52)
    shaft = [(14, 2), (26, 2), (26, 28), (36, 28), (20, 50), (4, 28), (14, 28)]
    c.shade(inside_polygon(shaft), gui.RED_INK)
    outline(c, shaft, rng, 1.6)
    return c


def flag(kind, seed):
    rng = random.Random(seed)
    c = gui.Canvas(64, 100)
    c.stroke(gui.wobbly(55, 92, 54, 8, rng, 0.4, 4.0), 2.6, WOOD)
    cloth = [(53, 10), (53, 42), (14, 30), (8, 18)]
    c.shade(inside_polygon(cloth), FLAG_COLOURS[kind])
    outline(c, cloth, rng, 1.4)
    if kind == "all":
        pts = [(30 + 8 * math.cos(-math.pi / 2 + i * math.pi / 5) * (1 if i % 2 == 0 else 0.45),
                26 + 8 * math.sin(-math.pi / 2 + i * math.pi / 5) * (1 if i % 2 == 0 else 0.45)) for i in range(10)]
        c.shade(inside_polygon(pts), PAPER)
    c.shade(lambda x, y: (x - 55) ** 2 + (y - 92) ** 2 <= 9, INK)
    return c


def lock(seed, open_):
    # drawn at the sea view's scale: stretched 3.42 times on the sea
    rng = random.Random(seed)
    c = gui.Canvas(26, 31)
    lift = 4 if open_ else 0
    shackle = [(13 - 6 * math.cos(a), 14 - lift - 8 * math.sin(a)) for a in [i * math.pi / 12 for i in range(13)]]
    c.stroke(shackle, 1.8, PENCIL)
    body = [(4, 14), (22, 14), (21, 29), (5, 29)]
    c.shade(inside_polygon(body), STAR_GOLD)
    outline(c, body, rng, 0.9, amount=0.15, step=3.0)
    pts = [(13 + 5 * math.cos(-math.pi / 2 + i * math.pi / 5) * (1 if i % 2 == 0 else 0.45),
            22 + 5 * math.sin(-math.pi / 2 + i * math.pi / 5) * (1 if i % 2 == 0 else 0.45)) for i in range(10)]
    c.shade(inside_polygon(pts), PAPER)
    return c


def map_background():
    c = gui.Canvas(256, 192)
    c.paper(SEA, 95, grain=4)
    return c


def alt_background():
    rng = random.Random(63)
    c = gui.Canvas(207, 159)
    c.shade(lambda x, y: 3 <= x <= 204 and 3 <= y <= 156, PAPER)
    gui.sketch_box(c, 4, 4, 203, 155, rng, width=2.2, overshoot=2.0, amount=0.7)
    return c


def sea_thumb():
    rng = random.Random(64)
    c = gui.Canvas(192, 144)
    c.shade(lambda x, y: True, SEA)
    for y in range(20, 144, 22):
        for x0 in range(-10, 192, 48):
            ox = x0 + (y // 22 % 2) * 24
            c.stroke([(ox + t, y + 3 * math.sin(t / 24.0 * math.pi * 2)) for t in range(0, 30, 3)], 1.4, SEA_DEEP)
    boat_frame(c, rng, 48, 1)
    return c


def sea_island(island):
    rng = random.Random(70 + island)
    c = gui.Canvas(64, 48)
    c.shade(lambda x, y: ((x - 32) / 31.0) ** 2 + ((y - 26) / 21.0) ** 2 <= 1.0, SEA)
    pts = blob(32, 26, 24, 15, rng, 12, 0.15)
    c.shade(inside_polygon(pts), SAND)
    outline(c, pts, rng, 1.0, amount=0.2, step=3.0)
    c.stroke(gui.wobbly(30, 28, 32, 12, rng, 0.3, 3.0), 1.4, WOOD)
    for a in (-2.6, -1.6, -0.6):
        c.stroke(gui.wobbly(32, 12, 32 + 9 * math.cos(a), 12 + 6 * math.sin(a) + 4, rng, 0.2, 3.0), 1.4, LEAF)
    return c


def island_nodes(island):
    """The map positions of the island's boxes, harbour first, in road order."""
    nodes, _ = make_map_data.layout()
    return [(x, y) for _, x, y, _, number in nodes if number == island]


def background_rect(island):
    """The map rectangle (x, y, w, h) the island's background covers."""
    xs = [x for x, _ in island_nodes(island)]
    ys = [y for _, y in island_nodes(island)]
    s = BACKGROUND_SCALE
    x0 = (min(xs) - VIEW_REACH[0]) // s * s
    y0 = (min(ys) - VIEW_REACH[1]) // s * s
    x1 = -(-(max(xs) + VIEW_REACH[0]) // s) * s
    y1 = -(-(max(ys) + VIEW_REACH[1]) // s) * s
    return x0, y0, x1 - x0, y1 - y0


def land_axis(island):
    """The straight line the island's land lies along: from its harbour to
    its last box (the road waves about it)."""
    nodes = island_nodes(island)
    return nodes[0], nodes[-1]


def land_radius(x, y, extra=0.0):
    """The land's half width at a map point: a coast that wanders."""
    return LAND_HALF_WIDTH + extra + 22 * math.sin(x / 67.0) + 16 * math.sin(y / 41.0 + x / 113.0)


def axis_distance(axis, x, y):
    (ax, ay), (bx, by) = axis
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(ax + t * dx - x, ay + t * dy - y)


def on_land(axis, extra=0.0):
    return lambda x, y: axis_distance(axis, x, y) <= land_radius(x, y, extra)


def island_background(island):
    x0, y0, w, h = background_rect(island)
    s = BACKGROUND_SCALE
    c = gui.Canvas(w // s, h // s)
    c.paper(SEA, 90 + island, grain=4)
    axis = land_axis(island)
    (ax, ay), (bx, by) = axis
    reach = LAND_HALF_WIDTH + SHORE + 40
    box = (int((min(ax, bx) - reach - x0) / s), int((min(ay, by) - reach - y0) / s),
           int((max(ax, bx) + reach - x0) / s) + 1, int((max(ay, by) + reach - y0) / s) + 1)

    def at_map(inside):
        return lambda x, y: inside(x0 + x * s, y0 + y * s)

    shore = on_land(axis, SHORE)
    land = on_land(axis)
    c.shade(at_map(shore), (210, 224, 222), box)
    c.shade(at_map(land), SAND, box)
    # pencil hatching along the land's lower edge
    inside = at_map(land)
    for i in range(box[0] - box[3], box[2], 7):
        pts = [(i + t, box[3] - t * 0.6) for t in range(0, box[3] - box[1], 2)]
        pts = [p for p in pts if inside(p[0], p[1]) and not inside(p[0], p[1] + 40.0 / s)]
        for a, b in zip(pts, pts[1:]):
            if abs(b[0] - a[0]) < 3:
                c.stroke([a, b], 0.6, (200, 180, 130))
    return c


def text_xml(w, h, z, align="center", text="", font="data/gui/menu_font.ogf", x=0, y=0):
    return ('<Sprite type="sprite_text">\n  <ImageRect x="%d" y="%d" w="%d" h="%d"/>\n  <Z>%d</Z>\n'
            '  <FontRect x="0" y="0" w="%d" h="%d"/>\n  <FontStartPosition x="0" y="0"/>\n'
            '  <Text>%s</Text>\n  <FontFile>%s</FontFile>\n'
            '  <FontAlignment>%s</FontAlignment>\n</Sprite>\n' % (x, y, w, h, z, w, h, text, font, align))


def sprite_xml(image, w, h, z, centre=None, x=0, y=0, size=None):
    lines = ['<Sprite type="sprite_base">', '  <ImageFilename>%s</ImageFilename>' % image]
    if centre:
        lines.append('  <CenterPoint x="%d" y="%d"/>' % centre)
    sw, sh = size if size else (w, h)
    lines.append('  <ImageRect x="%d" y="%d" w="%d" h="%d"/>' % (x, y, sw, sh))
    if size:
        lines.append('  <ClipRect x="0" y="0" w="%d" h="%d"/>' % (w, h))
    lines.append('  <Z>%d</Z>' % z)
    lines.append('</Sprite>')
    return "\n".join(lines) + "\n"


def boat_xml():
    return ('<Sprite type="sprite_animated">\n'
            '  <ImageFilename>data/gfx/ui/map_select_seastuff.png</ImageFilename>\n'
            '  <CenterPoint x="48" y="52"/>\n'
            '  <ImageRect x="0" y="0" w="96" h="80"/>\n  <ClipRect x="0" y="0" w="96" h="80"/>\n'
            '  <Z>57</Z>\n  <CurrentAnimation>swim_right</CurrentAnimation>\n'
            '  <Animation name="swim_right" loop="0">\n'
            '    <Frame type="frame_rect"><Rect x="0" y="0" w="96" h="80"/><FrameLength>100</FrameLength></Frame>\n'
            '  </Animation>\n'
            '  <Animation name="swim_left" loop="0">\n'
            '    <Frame type="frame_rect"><Rect x="96" y="0" w="96" h="80"/><FrameLength>100</FrameLength></Frame>\n'
            '  </Animation>\n</Sprite>\n')


def drawing_xml(strokes, colour=(58, 58, 68, 255)):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<DrawingData>', '  <MoveBy x="0" y="0"/>']
    for points in strokes:
        lines.append('  <DrawData version="1.3.1" is_erasable="0">')
        lines.append('    <Color r="%d" g="%d" b="%d" a="%d"/>' % colour)
        lines.append('    <BrushFile>data/gfx/quillo_brush.xml</BrushFile>')
        lines.append('    <CenterPoint x="0" y="0"/>')
        lines.append('    <Points><DrawData>%s</DrawData></Points>' %
                     "".join("%.2f,%.2f;" % p for p in points))
        lines.append('  </DrawData>')
    lines.append('</DrawingData>')
    return "\n".join(lines) + "\n"


def sea_strokes():
    rng = random.Random(91)
    strokes = []
    for row in range(6):
        y = 90 + row * 120 + rng.uniform(-10, 10)
        for col in range(5):
            x = 40 + col * 200 + (row % 2) * 100 + rng.uniform(-20, 20)
            strokes.append([(x + t, y + 6 * math.sin(t / 40.0 * math.pi * 2)) for t in range(0, 84, 6)])
    return strokes


def coast_strokes(island):
    rng = random.Random(100 + island)
    (ax, ay), (bx, by) = land_axis(island)
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    nx, ny = uy, -ux  # across the road, to its far side

    def edge(cx, cy, dx, dy):
        r = land_radius(cx + dx * LAND_HALF_WIDTH, cy + dy * LAND_HALF_WIDTH)
        return (cx + dx * r, cy + dy * r)

    # Round the land, as the background shades it: along the far side,
    # round the last box, back along the near side, round the harbour.
    steps = max(2, int(length / 60))
    coast = [edge(ax + (bx - ax) * i / steps, ay + (by - ay) * i / steps, nx, ny) for i in range(steps)]
    coast += [edge(bx, by, nx * math.cos(a) + ux * math.sin(a), ny * math.cos(a) + uy * math.sin(a))
              for a in [k * math.pi / 8 for k in range(8)]]
    coast += [edge(bx - (bx - ax) * i / steps, by - (by - ay) * i / steps, -nx, -ny) for i in range(steps)]
    coast += [edge(ax, ay, -nx * math.cos(a) - ux * math.sin(a), -ny * math.cos(a) - uy * math.sin(a))
              for a in [k * math.pi / 8 for k in range(8)]]
    loop = coast + coast[:1]
    points = []
    for a, b in zip(loop, loop[1:]):
        points += gui.wobbly(a[0], a[1], b[0], b[1], rng, 3.0, 14.0)[:-1]
    points.append(points[0])
    # a palm on the far side of the road, halfway along
    px, py = ax + (bx - ax) * 0.45 + nx * 210, ay + (by - ay) * 0.45 + ny * 210
    palm = [(px, py), (px - 5, py - 50), (px - 8, py - 100)]
    top = palm[-1]
    leaves = [[top, (top[0] + 50 * math.cos(a), top[1] + 30 * math.sin(a) + 20)] for a in (-2.8, -2.0, -1.1, -0.3)]
    return [points, palm] + leaves


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    for folder in ("data/gfx/ui", "data/gfx/map", "data/map"):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    ui = "data/gfx/ui/"
    images = {
        ui + "map_select_empty.png": box(51, "empty"),
        ui + "map_select_filled.png": box(52, "filled"),
        ui + "map_select_unreachable.png": box(53, "unreachable"),
        ui + "map_unreachables.png": box(54, "unreachable"),
        ui + "map_select_seastuff.png": boat(),
        ui + "map_arrow.png": arrow(),
        ui + "map_star_lock.png": lock(55, False),
        ui + "map_star_lock_open.png": lock(55, True),
        ui + "map_alt_background.png": alt_background(),
        ui + "quillo_map_background.png": map_background(),
        ui + "sea_thumb.png": sea_thumb(),
    }
    for i, kind in enumerate(sorted(FLAG_COLOURS)):
        images[ui + "map_flag_%s.png" % kind] = flag(kind, 56 + i)
    for island in ISLANDS:
        images["data/gfx/map/island%d.png" % island] = sea_island(island)
        images[ui + "map_island%d_background.png" % island] = island_background(island)
    for name, canvas in sorted(images.items()):
        canvas.write(os.path.join(root, name))

    texts = {
        ui + "map_select_empty.xml": sprite_xml(ui + "map_select_empty.png", 58, 58, 55, (29, 29)),
        ui + "map_select_filled.xml": sprite_xml(ui + "map_select_filled.png", 58, 58, 55, (29, 29)),
        ui + "map_select_unreachable.xml": sprite_xml(ui + "map_select_unreachable.png", 58, 58, 55, (29, 29)),
        ui + "map_select_seastuff.xml": boat_xml(),
        ui + "map_arrow.xml": sprite_xml(ui + "map_arrow.png", 40, 52, 54, (20, 26)),
        ui + "map_star_lock.xml": sprite_xml(ui + "map_star_lock.png", 26, 31, 58, (13, 15)),
        ui + "map_star_lock_open.xml": sprite_xml(ui + "map_star_lock_open.png", 26, 31, 58, (13, 15)),
        ui + "quillo_map_background.xml": sprite_xml(ui + "quillo_map_background.png", 256, 192, 100, None, 0, 0,
                                                     (1024, 768)),
        ui + "map_alt_background.xml": sprite_xml(ui + "map_alt_background.png", 207, 159, 53, (103, 79)),
        # The star of a star animation: over the whole map (the ball is 40)
        # but under the shades and the pause box a menu lays over it.
        ui + "map_big_star.xml": sprite_xml("data/gfx/big_star.png", 66, 63, 39, (33, 31)),
        ui + "map_icon_text.xml": text_xml(40, 16, 58, "left", font="data/gui/ink_font.ogf"),
        ui + "island_x_of_x_text.xml": text_xml(64, 16, 58, "left", font="data/gui/ink_font.ogf"),
        # The hovered level's name: centred at the foot of the screen, clear
        # of the star counter in the top left corner.
        ui + "map_alt_text.xml": text_xml(207, 32, 52, "center", x=(1024 - 207) // 2, y=722),
        "data/map/sea_drawing.xml": drawing_xml(sea_strokes(), (90, 130, 170, 200)),
    }
    for kind in FLAG_COLOURS:
        texts[ui + "map_flag_%s.xml" % kind] = sprite_xml(ui + "map_flag_%s.png" % kind, 64, 100, 56, (55, 91))
    for island, ((gx, gy), name) in ISLANDS.items():
        x0, y0, w, h = background_rect(island)
        texts[ui + "island_text_%d.xml" % island] = text_xml(64, 14, 58, "left", name)
        texts["data/gfx/map/island%d.xml" % island] = sprite_xml(
            "data/gfx/map/island%d.png" % island, 64, 48, 59, None, gx - int(32 * STRETCH), gy - int(26 * STRETCH))
        texts[ui + "map_island%d_background.xml" % island] = sprite_xml(
            ui + "map_island%d_background.png" % island, w // BACKGROUND_SCALE, h // BACKGROUND_SCALE, 60, None, x0,
            y0, (w, h))
        texts["data/map/island0%d_drawing.xml" % island] = drawing_xml(coast_strokes(island))
    for name, text in sorted(texts.items()):
        with open(os.path.join(root, name), "w") as out:
            out.write(text)


if __name__ == "__main__":
    main()
