#!/usr/bin/env python3
"""Writes the game's levels as level documents (root "Level", version
"1.8.0") into data/levels/, five of them also as level pictures (PNG with
the level in text chunks, next to the XML), and for every level the two text
sprites that write its name and hint on the paper (data/gfx/levels/).

Each level of islands 1 and 2 stands around an idea of its own, shown on
the paper by pencil sketches (arrows, a box, a ring) as its hint would put
it: island 1 teaches one idea a level, island 2 puts two together. Island
3's levels each have a room of their own (see there) and more than one way
through. Island 1's sketches may show its idea; past it, sketches and hints
only point the way (what happens, where the ball must go, which thing
matters), never the stroke to draw at its place: traced, they end nothing. No level is solved by waiting or by clicking the ball, nor past
the first two by a naive stroke (a plank over the first level's pit, a box
on the ball), nor by the level's own naive tries (one gap of two bridged, a
slide past the pin, a move a step short of the plan):
quillo_full/flow/levelplay/tests/unsolved_test.cpp checks it. LEVELS below
lists them with what each teaches (the table of docs/game.md follows it).

Coordinates are world units (32 pixels a unit, y downwards, the origin at
pixel 512, 584); the visible play field runs from x -16 to 16 and y -18 to
5.7. Level bodies are static (density 0) unless given a density, and drawn
in the pencil look of our brush; the ball and the stars use their sprites.
A rope is stored by its points (the older "RopeBody" form): the game lays it
out in pieces when the level loads, and the wall pins then tie its ends.
Every script line a level runs is one the level-script gate lets pass.

A level's name and hint are text sprites in the game's ink (the menu font,
which has the Finnish letters) on the background, their texts locale keys
(LOL_LEVEL_<FILE>_NAME and _HINT, in tools/make_locales.py); a pencil line
under the name is a background drawing.

The output is the same every run. Python 3 standard library only. A level
that changes needs its recorded solution made again (the tests replay it):
see quillo_full/flow/levelplay/tests/solutions_program_test.cpp, which also
holds its start against a reference picture.

The paper the levels are drawn on, data/gfx/paper.png (1024 x 768), and the
game's full-screen background sprite that shows it, data/gfx/black_hole.xml
(furthest back), come with them (next to the output folder, in ../gfx).

Usage: make_levels.py [output folder]   (default: data/levels in the repository)
"""
import math
import os
import struct
import sys
import zlib

SCALE = 32.0
ORIGIN = (512.0, 584.0)
INK = (58, 58, 68, 255)
WOOD = (150, 98, 52, 255)
HEMP = (128, 92, 52, 255)
IRON = (86, 98, 126, 255)
# The pencil of the sketches on the paper that show a level's idea: lighter
# than the ink of the bodies, so they read as drawn on the paper.
SKETCH = (128, 124, 138, 255)
BRUSH = "data/gfx/quillo_brush.xml"
PAPER = "data/gfx/paper.png"
PAPER_SIZE = (1024, 768)


def write_png(path, width, height, rows, palette=None):
    """8-bit RGB rows, or with a palette (a list of RGB triples) index rows."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    colour_type = 3 if palette else 2
    plte = chunk(b"PLTE", b"".join(bytes(c) for c in palette)) if palette else b""
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)) +
                plte + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def paper(path):
    """Light drawing paper: warm white with a fine grain (a 64-pixel tile, so
    the file stays small), a little darker towards the corners."""
    w, h = PAPER_SIZE
    state = 7
    tile = []
    for _ in range(64 * 64):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        tile.append(((state >> 10) % 7) - 3)
    rows = []
    palette = {}
    for y in range(h):
        dy = (y - h / 2) / (h / 2)
        row = bytearray()
        for x in range(w):
            dx = (x - w / 2) / (w / 2)
            shade = int(10 * (dx * dx + dy * dy) / 2) + tile[(y % 64) * 64 + (x % 64)]
            colour = (max(0, 247 - shade), max(0, 243 - shade), max(0, 230 - shade))
            row.append(palette.setdefault(colour, len(palette)))
        rows.append(bytes(row))
    # A handful of colours: a palette file decodes in a third of the time of
    # RGB (the paper is the first picture of every start).
    assert len(palette) <= 256
    write_png(path, w, h, rows, list(palette))


def num(v):
    text = "%.6g" % v
    return "0" if text == "-0" else text


def pixels(p):
    return (p[0] * SCALE + ORIGIN[0], p[1] * SCALE + ORIGIN[1])


def centroid(points):
    area = cx = cy = 0.0
    n = len(points)
    for i in range(n):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % n]
        cross = x0 * y1 - x1 * y0
        area += cross
        cx += (x0 + x1) * cross
        cy += (y0 + y1) * cross
    area *= 0.5
    return (cx / (6 * area), cy / (6 * area))


def wobble(points, seed):
    """The outline as a pencil stroke: closed, with points every few pixels
    that wander a little off the line (fixed by the seed)."""
    out = []
    state = seed
    n = len(points)
    for i in range(n + 1):
        a = pixels(points[i % n])
        b = pixels(points[(i + 1) % n])
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        steps = max(1, int(length / 6))
        for s in range(steps if i < n else 1):
            t = s / steps
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            jitter = ((state >> 8) % 100) / 100.0 - 0.5
            out.append((a[0] + (b[0] - a[0]) * t + jitter * 0.8, a[1] + (b[1] - a[1]) * t + jitter * 0.8))
    return out


def drawing(points, colour, seed, indent):
    stroke = wobble(points, seed)
    data = "".join("%.2f,%.2f;" % p for p in stroke)
    r, g, b, a = colour
    pad = " " * indent
    return (pad + "<DrawingData>\n" +
            pad + '  <DrawData version="1.3.1" is_erasable="0">\n' +
            pad + '    <Color r="%d" g="%d" b="%d" a="%d"/>\n' % (r, g, b, a) +
            pad + "    <BrushFile>%s</BrushFile>\n" % BRUSH +
            pad + '    <CenterPoint x="0" y="0"/>\n' +
            pad + "    <Points><DrawData>%s</DrawData></Points>\n" % data +
            pad + "  </DrawData>\n" +
            pad + "</DrawingData>\n")


def centre_fraction(points, origin):
    px = [pixels(p) for p in points]
    xs = [p[0] for p in px]
    ys = [p[1] for p in px]
    o = pixels(origin)
    return ((o[0] - min(xs)) / (max(xs) - min(xs)), (o[1] - min(ys)) / (max(ys) - min(ys)))


class Level:
    def __init__(self, name, description):
        self.name = name
        self.description = description
        self.bodies = []
        self.stars = []
        self.wall_pins = []
        self.ropes = []
        self.events = []
        self.forces = []
        self.user_pins = []
        self.seed = 1
        # Background drawings (screen pixels, open strokes) that show the
        # level's idea on the paper, as the hint's words would.
        self.sketches = []
        # Set by the level's maker: the file name without ".xml".
        self.file = ""

    def polygon(self, points, density=0.0, friction=0.6, colour=INK, game_id="", listener="", damping=0.0):
        """A body of one convex polygon (at most 8 corners, world units);
        listener: the body's "CollisionListener" element, if any; damping:
        its angular damping (a pinned part that should come to rest)."""
        origin = centroid(points)
        self.seed += 1
        self.bodies.append(("polygon", origin, points, density, friction, colour, game_id, self.seed, listener, damping))

    def box(self, x0, y0, x1, y1, **kw):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], **kw)

    def ball(self, x, y, damping=0.0):
        """The ball; damping: its angular damping, for a level whose ball
        would else roll on a floor for good."""
        self.bodies.append(("ball", (x, y), damping))

    def star(self, x, y, radius=1.0):
        self.stars.append((x, y, radius))

    def wall_pin(self, x, y, radius=0.25):
        self.wall_pins.append((x, y, radius))

    def user_pin(self, x, y):
        """A pin of the level the player cannot erase: it takes the body it
        lies on as its anchor (the background when none), and whatever the
        player draws over it is pinned there."""
        self.user_pins.append((x, y))

    def rope(self, points, colour=HEMP, removeable=True):
        """A rope along the points (world units), laid out in pieces of one
        unit from the first point; what is left short of a piece at the end
        is not made. A removeable rope the player may erase."""
        number = len(self.ropes) + 1
        self.ropes.append((("removeable_" if removeable else "") + "da_rope_%d" % number, points, colour))

    def sketch(self, points, closed=False):
        """A pencil stroke on the paper along the points (world units)."""
        px = [pixels(p) for p in points]
        if closed:
            px.append(px[0])
        stroke = []
        for (x0, y0), (x1, y1) in zip(px, px[1:]):
            steps = max(1, int(math.hypot(x1 - x0, y1 - y0) / 6))
            stroke += [(x0 + (x1 - x0) * t / steps, y0 + (y1 - y0) * t / steps) for t in range(steps)]
        stroke.append(px[-1])
        self.sketches.append(stroke)

    def arrow(self, start, end, bend=0.0):
        """A sketched arrow from start to end (world units), bowed to its
        left by bend units, with a head of two short strokes."""
        mid = ((start[0] + end[0]) / 2, (start[1] + end[1]) / 2)
        dx, dy = end[0] - start[0], end[1] - start[1]
        length = math.hypot(dx, dy)
        normal = (dy / length, -dx / length)
        ctrl = (mid[0] + normal[0] * bend, mid[1] + normal[1] * bend)
        curve = []
        for i in range(17):
            t = i / 16.0
            curve.append(((1 - t) ** 2 * start[0] + 2 * t * (1 - t) * ctrl[0] + t * t * end[0],
                          (1 - t) ** 2 * start[1] + 2 * t * (1 - t) * ctrl[1] + t * t * end[1]))
        self.sketch(curve)
        tx, ty = end[0] - curve[-3][0], end[1] - curve[-3][1]
        tl = math.hypot(tx, ty)
        tx, ty = tx / tl, ty / tl
        for side in (1, -1):
            a = math.radians(150 * side)
            hx = tx * math.cos(a) - ty * math.sin(a)
            hy = tx * math.sin(a) + ty * math.cos(a)
            self.sketch([end, (end[0] + 0.6 * hx, end[1] + 0.6 * hy)])

    def event(self, name, script):
        self.events.append((name, script))

    def force(self, x, y, dx, dy):
        """A force arrow from (x, y); a wall pin inside it pushes the body
        under the pin along (dx, dy) every step (a rocket)."""
        self.forces.append((x, y, dx, dy))

    def body_xml(self, body):
        if body[0] == "ball":
            x, y = body[1]
            return ("      <Body angularDamping=\"%s\" linearDamping=\"0\" >\n" % num(body[2]) +
                    "        <Position x=\"%s\" y=\"%s\" />\n" % (num(x), num(y)) +
                    "        <Rotation>0</Rotation>\n"
                    "        <Shapes>\n"
                    "          <Shape shape_type=\"0\" >\n"
                    "            <LocalPosition x=\"0\" y=\"0\" />\n"
                    "            <LocalRotation>0</LocalRotation>\n"
                    "            <Friction>0.6</Friction>\n"
                    "            <Restitution>0.3</Restitution>\n"
                    "            <Density>1</Density>\n"
                    "            <GroupIndex>0</GroupIndex>\n"
                    "            <Radius>0.75</Radius>\n"
                    "          </Shape>\n"
                    "        </Shapes>\n"
                    "        <Gfx reset_phys_pos=\"1\" shape=\"1\" type=\"file\" >\n"
                    "          <GameSpecificData>da_ball</GameSpecificData>\n"
                    "          <InitialRotation>0</InitialRotation>\n"
                    "          <CenterPoint x=\"0.5\" y=\"0.5\" />\n"
                    "          <GfxFilename>data/gfx/the_ball.xml</GfxFilename>\n"
                    "        </Gfx>\n"
                    "      </Body>\n")
        _, origin, points, density, friction, colour, game_id, seed, listener, damping = body
        vertices = "".join("              <Vertex x=\"%s\" y=\"%s\" />\n" % (num(px - origin[0]), num(py - origin[1]))
                           for px, py in points)
        fx, fy = centre_fraction(points, origin)
        reset = ' reset_phys_pos="1"' if density > 0 else ""
        return ("      <Body angularDamping=\"%s\" linearDamping=\"0\" >\n" % num(damping) +
                "        <Position x=\"%s\" y=\"%s\" />\n" % (num(origin[0]), num(origin[1])) +
                "        <Rotation>0</Rotation>\n"
                "        <Shapes>\n"
                "          <Shape shape_type=\"2\" >\n"
                "            <LocalPosition x=\"0\" y=\"0\" />\n"
                "            <LocalRotation>0</LocalRotation>\n"
                "            <Friction>%s</Friction>\n" % num(friction) +
                "            <Restitution>0.1</Restitution>\n"
                "            <Density>%s</Density>\n" % num(density) +
                "            <GroupIndex>0</GroupIndex>\n"
                "            <Vertices>\n" + vertices +
                "            </Vertices>\n"
                "          </Shape>\n"
                "        </Shapes>\n"
                "        <Gfx%s shape=\"0\" type=\"drawing_collection\" >\n" % reset +
                "          <GameSpecificData>%s</GameSpecificData>\n" % game_id + listener +
                "          <InitialRotation>0</InitialRotation>\n"
                "          <CenterPoint x=\"%s\" y=\"%s\" />\n" % (num(fx), num(fy)) +
                drawing(points, colour, seed, 10) +
                "        </Gfx>\n"
                "      </Body>\n")

    def background_xml(self):
        """The name sprite as the background's file, the hint sprite as an
        element shown from the start, and a pencil line under the name."""
        # Screen pixels: under the name, about as long as it is written.
        length = 20 * len(self.name) + 20
        stroke = "".join("%.2f,%.2f;" % (NAME_X + 4 + length * t / 24.0, 76 + 1.5 * math.sin(t * 0.9))
                         for t in range(25))
        def draw_data(points, colour):
            r, g, b, a = colour
            return ('      <DrawData version="1.3.1" is_erasable="0">\n'
                    '        <Color r="%d" g="%d" b="%d" a="%d"/>\n' % (r, g, b, a) +
                    "        <BrushFile>%s</BrushFile>\n" % BRUSH +
                    '        <CenterPoint x="0" y="0"/>\n'
                    "        <Points><DrawData>%s</DrawData></Points>\n" % points +
                    "      </DrawData>\n")
        sketches = "".join(draw_data("".join("%.2f,%.2f;" % p for p in points), SKETCH) for points in self.sketches)
        return ("  <Background>\n"
                "    <BackgroundDrawingData>\n" + draw_data(stroke, INK) + sketches +
                "    </BackgroundDrawingData>\n"
                "    <BackgroundFile>%s</BackgroundFile>\n" % text_sprite_file(self.file, "name") +
                "    <BackgroundHandler>\n"
                '      <BackgroundElement id="hint" type="show_always">\n'
                "        <BackgroundFile>%s</BackgroundFile>\n" % text_sprite_file(self.file, "hint") +
                "      </BackgroundElement>\n"
                "    </BackgroundHandler>\n"
                "  </Background>\n")

    def xml(self):
        out = ["<Level version=\"1.8.0\" >\n",
               "  <MetaData is_editable=\"1\" >\n",
               "    <UID>quillotopia_%s</UID>\n" % self.name.lower().replace(" ", "_"),
               "    <Author>Quillotopia</Author>\n",
               "    <DateCreated>2026-12-15</DateCreated>\n",
               "    <GameVersion>00.00.55</GameVersion>\n",
               "    <LevelName>%s</LevelName>\n" % self.name,
               "    <LevelDescription>%s</LevelDescription>\n" % self.description,
               "  </MetaData>\n",
               "  <Events>\n"]
        for name, script in self.events:
            out.append("    <OnEvent event=\"%s\" >\n      <ExecuteScript>%s</ExecuteScript>\n    </OnEvent>\n"
                       % (name, script))
        out.append("  </Events>\n")
        out.append(self.background_xml())
        out.append("  <Collectables>\n")
        for x, y, r in self.stars:
            out.append("    <Collectable gfx_file=\"data/gfx/collectable.xml\" >\n"
                       "      <Position x=\"%s\" y=\"%s\" />\n      <Radius>%s</Radius>\n"
                       "    </Collectable>\n" % (num(x), num(y), num(r)))
        out.append("  </Collectables>\n  <WallPins>\n")
        for x, y, r in self.wall_pins:
            out.append("    <WallPin gfx_file=\"data/gfx/pin_02.xml\" >\n"
                       "      <Position x=\"%s\" y=\"%s\" />\n      <Radius>%s</Radius>\n"
                       "    </WallPin>\n" % (num(x), num(y), num(r)))
        out.append("  </WallPins>\n  <ForceObjects>\n")
        for x, y, dx, dy in self.forces:
            out.append("    <ForceObject>\n      <ForcePosition x=\"%s\" y=\"%s\" />\n"
                       "      <ForceDirection x=\"%s\" y=\"%s\" />\n    </ForceObject>\n"
                       % (num(x), num(y), num(dx), num(dy)))
        out.append("  </ForceObjects>\n  <UserPins>\n")
        for x, y in self.user_pins:
            out.append("    <UserPin gfx_file=\"data/gfx/game_pin_01.xml\" removeable=\"0\" >\n"
                       "      <Position x=\"%s\" y=\"%s\" />\n      <Radius>0.35</Radius>\n"
                       "    </UserPin>\n" % (num(x), num(y)))
        out.append("  </UserPins>\n")
        out.append("  <World>\n    <Bodies>\n")
        for body in self.bodies:
            out.append(self.body_xml(body))
        out.append("    </Bodies>\n  </World>\n  <Ropes>\n")
        for rope_id, points, (r, g, b, a) in self.ropes:
            out.append("    <RopeBody game_specific=\"%s\" >\n" % rope_id +
                       "      <Color r=\"%d\" g=\"%d\" b=\"%d\" a=\"%d\"/>\n" % (r, g, b, a) +
                       "      <RopeData><Vertices>%s</Vertices></RopeData>\n" %
                       "".join("%s,%s;" % (num(x), num(y)) for x, y in points) +
                       "    </RopeBody>\n")
        out.append("  </Ropes>\n</Level>\n")
        return "".join(out)


def frame(level, pit=None, far_floor=4.5, far_listener=""):
    """The floor and the two side walls every level stands in; a pit (from,
    to) splits the floor, with its own bottom below the screen's edge. The
    floor beyond the pit may lie lower (its top at far_floor) and carry a
    collision listener."""
    if pit:
        level.box(-16.0, 4.5, pit[0], 5.5)
        level.box(pit[1], far_floor, 16.0, 5.5, game_id="far_floor" if far_listener else "", listener=far_listener)
        level.box(pit[0] - 0.5, 7.0, pit[1] + 0.5, 7.6)
    else:
        level.box(-16.0, 4.5, 16.0, 5.5)
    level.box(-16.0, -12.0, -15.2, 4.5)
    level.box(15.2, -12.0, 16.0, far_floor)


def shelf_and_slope(level, gap=0.0, ball_x=-8.4, shelf_listener=""):
    """The ball's shelf at the top left, and below its right edge (or after
    a gap and a landing) the slope to the floor. The shelf may carry a
    collision listener."""
    level.box(-14.0, -4.0, -8.0, -3.4, game_id="shelf" if shelf_listener else "", listener=shelf_listener)
    start = -8.0
    if gap > 0:
        start = -8.0 + gap
        level.box(start, -4.0, start + 2.0, -3.4)
        start += 2.0
    level.polygon([(start, -2.6), (start + 12.0, 4.5), (start + 11.0, 4.5), (start, -2.0)])
    level.ball(ball_x, -4.75)


def crate(level, x, width=1.5):
    """A light wooden crate standing on the floor at x (its left side)."""
    level.box(x, 4.5 - width, x + width, 4.5, density=0.4, friction=0.3, colour=WOOD)


def drawbridge(level, pit):
    """A plank on a pin at the near edge of the pit, leaning a little over
    it, held up by a rope to a pin on the wall behind. The pin at its foot
    lies in the floor too, so the plank turns through it; the pin at its top
    ties it to the rope's last piece. Erased, the rope lets the plank fall
    over the pit onto the lower floor beyond."""
    lean = math.radians(20.0)
    along = (math.sin(lean), -math.cos(lean))
    across = (math.cos(lean), math.sin(lean))
    foot = (pit[0] - 0.2, 4.7)

    def at(a, c):
        return (foot[0] + along[0] * a + across[0] * c, foot[1] + along[1] * a + across[1] * c)
    level.polygon([at(-0.2, -0.175), at(-0.2, 0.175), at(4.1, 0.175), at(4.1, -0.175)],
                  density=2.0, colour=WOOD)
    level.wall_pin(*foot)
    # A short rope that climbs to its pin carries its own weight almost
    # straight: it hardly sags, so the plank keeps leaning over the pit.
    top = at(3.95, 0)
    up = (-math.cos(math.radians(60.0)), -math.sin(math.radians(60.0)))
    hook = (top[0] + 2.0 * up[0], top[1] + 2.0 * up[1])
    level.wall_pin(*hook)
    level.wall_pin(*top)
    # Two pieces from the wall pin end at the plank's top; the tail of the
    # points, short of a third piece, is not made.
    level.rope([hook, (top[0] - 0.1 * up[0], top[1] - 0.1 * up[1])])


def sparks(x, y, sound):
    """A scripted collision: a puff of smoke at screen point (x, y) and a
    sound whenever something the player drew hits the body, at most every
    half second."""
    script = ("Game::PlayParticleEffect( %d, %d, \"smoke\" );Audio::PlayEffect( data/sfx/%s )" % (x, y, sound))
    return scripted(script, 500)


def scripted(script, time_out):
    """A scripted collision: the script runs whenever something the player
    drew hits the body, at most every time_out milliseconds."""
    return ('          <CollisionListener type="scripted" >\n'
            '            <OnCollision limit_type="0" min_impact="0" max_impact="0" time_out="%d" >\n' % time_out +
            "              <ExecuteScript>%s</ExecuteScript>\n"
            "            </OnCollision>\n"
            "          </CollisionListener>\n" % script)


def cannon(radius, force, delay, relative):
    return ('          <CollisionListener type="cannon" >\n'
            '            <RelativePosition x="%s" y="%s" />\n' % (num(relative[0]), num(relative[1])) +
            "            <ExplosionRadius>%s</ExplosionRadius>\n" % num(radius) +
            "            <ExplosionForce>%s</ExplosionForce>\n" % num(force) +
            "            <ExplosionTime>%d</ExplosionTime>\n" % delay +
            "          </CollisionListener>\n")


def pit_level(name, description, pit=(6.0, 10.5), far_floor=4.5, far_listener=""):
    level = Level(name, description)
    frame(level, pit=pit, far_floor=far_floor, far_listener=far_listener)
    shelf_and_slope(level)
    return level


# ---- Island 1: one idea at a time -------------------------------------

def tutorial_draw_a_box():
    level = pit_level("Draw a Box", "Teaches drawing a box: a box over the pit, then a click on the ball.")
    level.event("event_startup", "Game::TutorialStart()")
    level.star(12.8, 3.5)
    return level


def walls(level, floor=4.5):
    """The floor across the paper and the two side walls."""
    level.box(-16.0, floor, 16.0, floor + 1.0)
    level.box(-16.0, -12.0, -15.2, floor)
    level.box(15.2, -12.0, 16.0, floor)


def plank(level, middle, angle, length, thickness=0.3, **kw):
    """A straight plank about its middle, turned by angle degrees (its right
    end up for a positive angle)."""
    a = math.radians(angle)
    d = (math.cos(a) * length / 2, -math.sin(a) * length / 2)
    n = (math.sin(a) * thickness / 2, math.cos(a) * thickness / 2)
    mx, my = middle
    level.polygon([(mx - d[0] - n[0], my - d[1] - n[1]), (mx + d[0] - n[0], my + d[1] - n[1]),
                   (mx + d[0] + n[0], my + d[1] + n[1]), (mx - d[0] + n[0], my - d[1] + n[1])], **kw)


def first_roll():
    # A seesaw on a post: its left end rests on the floor in the corner by
    # the left wall, where the ball lies against the wall; its right end
    # stands up. A box
    # dropped on the right end flips it and throws the ball up to the star.
    # A click rolls the ball up the plank, but never over the post.
    level = Level("First Roll", "Teaches dropping a box: its weight flips the seesaw and throws the ball up.")
    walls(level)
    pivot = (-10.0, 3.0)
    # The post stands clear of the plank: the pin alone holds it.
    level.box(-10.25, 3.3, -9.75, 4.5)
    angle = math.degrees(math.asin((4.5 - 0.15 - pivot[1]) / 5.0))
    plank(level, pivot, angle, 10.0, density=0.2, colour=WOOD, damping=3.0)
    level.wall_pin(pivot[0], pivot[1] + 0.05)
    # The ball lies on the low end, against the wall.
    level.ball(-14.4, 3.0)
    level.star(-14.0, 0.7)
    level.sketch([(-6.2, -8.6), (-5.0, -8.6), (-5.0, -7.4), (-6.2, -7.4)], closed=True)
    level.arrow((-5.6, -6.9), (-5.6, 0.6))
    level.arrow((-12.4, 2.0), (-13.0, -0.6), bend=0.5)
    return level


def mind_the_gap():
    # The ball rolls from the start, slowly down a long road with two gaps
    # it cannot jump: their far edges stand a little higher. The road steps
    # down between them, so that no one straight line lies over both.
    level = Level("Mind the Gap", "Teaches lines: two gaps on the ball's road, each bridged by a line.")
    walls(level)
    # A groove where the ball lands when it falls: held by both its sides,
    # it cannot roll on and comes to rest at once.
    level.polygon([(-1.1, 2.9), (0.5, 4.5), (-1.1, 4.5)])
    level.polygon([(2.1, 2.9), (2.1, 4.5), (0.5, 4.5)])
    level.polygon([(-15.2, -5.0), (-4.0, -4.0), (-4.0, -3.4), (-15.2, -4.4)])
    step = 2.8
    level.polygon([(0.0, -3.8), (step, -3.8 + 0.125 * step), (step, -3.2 + 0.125 * step), (0.0, -3.2)])
    level.polygon([(step, -2.8 + 0.125 * step), (8.0, -1.8), (8.0, -1.2), (step, -2.2 + 0.125 * step)])
    level.box(12.0, -2.0, 15.2, -1.4)
    level.ball(-13.6, -5.6)
    level.star(13.8, -3.0)
    for gap, y0, y1 in ((-4.0, -4.3, -4.1), (8.0, -2.1, -1.9)):
        level.sketch([(gap + 0.4, y0), (gap + 3.6, y1)])
        level.sketch([(gap + 0.4, y0 - 0.25), (gap + 0.4, y0 + 0.25)])
    return level


def two_heights():
    # The ball waits on a high table; a click rolls it off, but it falls
    # short of the lower shelf with the star and lands in the pit between.
    level = Level("Two Heights", "Teaches kicks: a click sets the ball rolling, down a slide to the lower shelf.")
    walls(level)
    level.box(-15.2, -3.0, -7.6, 4.5)
    # A step down at the table's end, where the top of a slide lies flush.
    level.box(-7.6, -2.8, -7.0, 4.5)
    level.box(3.0, 0.5, 15.2, 4.5)
    # A stud on the shelf: the foot of a slide rests against it.
    level.box(4.4, 0.2, 4.8, 0.5)
    level.ball(-10.0, -3.75)
    level.star(11.0, -0.6)
    level.arrow((-13.5, -5.6), (-11.2, -5.0), bend=0.6)
    level.sketch([(-6.4, -2.2), (2.4, 0.0)])
    return level


def teeth(level, start, end, depth=0.9, width=1.6, thickness=0.8):
    """A slab along the line from start to end with a row of teeth on it: a
    ball alone stops in the first gap between two."""
    (x0, y0), (x1, y1) = start, end
    level.polygon([start, end, (x1, y1 + thickness), (x0, y0 + thickness)])
    count = int((x1 - x0) / width)
    slope = (y1 - y0) / (x1 - x0)
    for i in range(count):
        x = x0 + i * width
        level.polygon([(x, y0 + slope * (x - x0)), (x + width / 2, y0 + slope * (x + width / 2 - x0) - depth),
                       (x + width, y0 + slope * (x + width - x0))])


def line_bridge():
    # A road that turns back: from the ball's landing a road of teeth runs
    # down to the right and ends in the air; below it a second road of
    # teeth runs back down to the left, under the first, to the star.
    # Clicked off alone, the ball stops in the first gap. A line over the
    # upper teeth carries it only as far as the line lies: off its end the
    # ball drops on the lower teeth, flying right, away from the star, and
    # stops there; no straight line from the upper road reaches the star
    # under it. A ring round the ball travels with it: a wheel too large
    # for the gaps, it rolls over the upper teeth, drops, and rolls back
    # left over the lower ones (a ring of up to 3.3 fits under the upper
    # road's end).
    level = Level("Ring Road", "Teaches hollow shapes: a ring round the ball carries it over the teeth.")
    walls(level)
    level.box(-15.2, -9.0, -9.0, -6.8)
    teeth(level, (-9.0, -8.0), (-0.5, -5.9), width=1.3)
    teeth(level, (-5.0, 4.0), (15.2, -1.0), width=1.4, thickness=0.5)
    level.ball(-9.4, -9.75)
    level.star(-3.8, 1.75)
    level.sketch([(-9.0 + 2.3 * math.cos(t * math.pi / 12), -11.2 + 2.3 * math.sin(t * math.pi / 12))
                  for t in range(25)])
    level.arrow((-6.0, -11.2), (-1.0, -9.4), bend=-0.8)
    level.arrow((1.5, -5.2), (-1.2, -0.8), bend=5.0)
    return level


def wake_up():
    # The ball rolls from the start down a gentle road that ends in the
    # air; the star floats far beyond, over the empty paper. A pin there
    # holds the foot of a plank laid on it from the road's end: a slide in
    # the air. Without the pin the plank falls, and the ball flies short.
    level = Level("Hold On", "Teaches pins: the pin holds the foot of a plank laid from the road's end.")
    walls(level)
    # A bin where the ball lands when it falls: it comes to rest there.
    level.box(-5.4, 2.0, -5.0, 4.5)
    level.box(0.0, 2.0, 0.4, 4.5)
    level.polygon([(-15.2, -5.0), (-6.0, -4.2), (-6.0, -3.6), (-15.2, -4.4)])
    # A step down at the road's end, where the top of a plank lies flush.
    level.box(-6.0, -3.8, -5.4, -3.5)
    level.user_pin(3.0, -1.2)
    level.ball(-13.6, -5.6)
    level.star(4.6, -2.2)
    level.sketch([(-6.2, -4.4), (3.0, -1.5), (3.0, -1.05), (-6.2, -3.95)], closed=True)
    level.arrow((1.2, 1.2), (2.7, -0.8), bend=0.8)
    return level


def tray(level, left, top):
    """A tray for the ball: a door from left, 3.4 long, with a stud at each
    end that a click cannot lift the ball over, hinged at the left and held
    at the right by a rope the player may erase."""
    door = (left, left + 3.4)
    level.box(door[0], top, door[1], top + 0.4, density=1.0, colour=WOOD)
    level.wall_pin(door[0] + 0.15, top + 0.2)
    for x in (door[0] + 0.45, door[1] - 0.65):
        level.box(x - 0.15, top - 1.0, x + 0.15, top + 0.3, density=1.0, colour=WOOD)
        level.wall_pin(x - 0.07, top + 0.15)
        level.wall_pin(x + 0.07, top + 0.15)
    tie = (door[1] - 0.2, top + 0.1)
    hook = (tie[0], tie[1] - 3.0)
    level.wall_pin(*hook)
    level.wall_pin(*tie)
    level.rope([hook, (tie[0], tie[1] + 0.1)])
    level.ball(door[0] + 1.7, top - 0.75)


def sparks_level():
    # The ball lies in a tray. Erased, the rope lets the door swing down
    # and the ball falls on a slope that ends at a gap before the star's
    # platform.
    level = Level("Let Go", "Teaches erasing: the rope holds the tray; below, a gap wants a bridge.")
    walls(level)
    tray(level, -10.45, -4.4)
    level.polygon([(-13.0, -0.4), (-2.0, 2.0), (-2.0, 2.6), (-13.0, 0.2)])
    level.box(5.0, 2.4, 15.2, 4.5)
    level.star(10.0, 1.4)
    level.sketch([(-1.6, 1.7), (4.6, 2.1)])
    level.arrow((-8.75, -2.8), (-8.75, -0.9))
    return level


# ---- Island 2: two ideas together -------------------------------------

def pin_and_rope():
    level = pit_level("Pin and Rope",
                      "Combines erasing and pushing: the rope holds the drawbridge up; the ball needs a push.",
                      pit=(6.0, 9.5), far_floor=4.85)
    drawbridge(level, (6.0, 9.5))
    level.star(12.0, 3.6)
    return level


# The ball's way in Clockwork's sketch, from under the door's fall to over
# the star's platform.
CLOCKWORK_PATH = ((-9.6, -1.4), (7.0, -0.6))


def clockwork():
    # The ball waits on a door high at the left, beside a block a click
    # cannot roll it over; at five seconds, as the film bars come, the
    # door's hinge is taken (its id is a number: a timed line may name a
    # body only by a word that could never be a command) and the ball falls
    # to the floor, unless a slide from the ledge below to the star's
    # platform catches it.
    level = Level("Clockwork", "Combines a timed door and planks: at five seconds the door drops the ball.")
    walls(level)
    # Hinged at its right end, its left end resting on a ledge under a wall;
    # the block beyond its right end leaves a gap too narrow for the ball.
    # Clear of the wall above its left end: a door pressed between the
    # wall, the ledge and its hinge never comes to rest.
    level.box(-13.35, -5.0, -10.1, -4.6, density=1.0, colour=IRON, game_id="7")
    level.wall_pin(-10.4, -4.8)
    level.box(-13.8, -4.6, -13.2, -4.2)
    level.box(-13.8, -6.2, -13.4, -4.6)
    level.box(-9.3, -6.2, -8.1, -4.6)
    # Where it comes to rest: against the block.
    level.ball(-10.06, -5.75)
    level.box(-15.2, -0.8, -13.0, -0.4)
    level.box(8.0, 1.0, 15.2, 4.5)
    level.star(12.0, 0.0)
    level.event("event_startup",
                "Game::SetTimeout( \"Game::MovieBarsOpen()\", 5000 );"
                "Game::SetTimeAt( \"Game::PhysicsRemoveAllJoints( 7 )\", 5000 );"
                "Game::SetTimeAt( \"Game::MovieBarsClose()\", 8000 )")
    # A clock at five, the door's fall, and the way on to the star: a path
    # through the air, not a slide to trace (its ends rest on nothing).
    level.sketch([(-6.0 + 1.0 * math.sin(t * math.pi / 8), -8.0 - 1.0 * math.cos(t * math.pi / 8)) for t in range(17)])
    level.sketch([(-6.0, -8.0), (-6.0, -8.8)])
    level.sketch([(-6.0, -8.0), (-5.5, -7.7)])
    level.arrow((-10.0, -4.0), (-10.0, -2.0))
    level.arrow(*CLOCKWORK_PATH, bend=-2.0)
    return level


def rocket():
    # A rocket on the floor at the left: the crate's pin lies in an arrow
    # pointing right, so from the start it drives along the floor and
    # pushes the ball into the pit, unless a bridge lies over it by then.
    level = Level("Rocket", "Combines a rocket and a bridge: the rocket pushes the ball; the pit waits.")
    pit = (-2.0, 3.0)
    # A step down at each edge, where a bridge lies flush with the floor:
    # the rocket slides over it and does not push it in.
    level.box(-16.0, 4.5, pit[0] - 0.6, 5.5)
    level.box(pit[0] - 0.6, 4.7, pit[0], 5.5)
    level.box(pit[1], 4.7, pit[1] + 0.6, 5.5)
    level.box(pit[1] + 0.6, 4.5, 16.0, 5.5)
    # No bottom to the pit: what falls in leaves the world (the ball comes
    # back to its start), and the rocket with it.
    level.box(-16.0, -12.0, -15.2, 4.5)
    level.box(15.2, -12.0, 16.0, 4.5)
    level.box(-14.9, 3.3, -13.7, 4.5, density=1.0, friction=0.05, colour=WOOD)
    level.force(-14.6, 3.9, 5.0, 0.0)
    level.wall_pin(-14.3, 3.9)
    level.ball(-9.0, 3.75)
    level.star(10.0, 3.5)
    # The rocket's push, and the ball's way into the pit.
    level.arrow((-14.6, 2.3), (-11.6, 2.3))
    level.arrow((-7.6, 2.6), (0.0, 5.0), bend=1.2)
    return level


def cannon_level():
    # The ball lies in a notch on a high table, a cannon beside it; hit by
    # a box, the cannon's blast throws the ball out of the notch and down
    # the slope, which ends at a gap before the star's platform.
    level = Level("Cannon", "Combines the cannon and a bridge: hit the cannon with a box; the blast throws the ball.")
    walls(level)
    level.box(-15.2, -3.0, -6.0, 4.5)
    # Walls higher than the ball's middle: a click cannot roll it over.
    level.box(-11.0, -3.85, -10.6, -3.0)
    level.box(-8.6, -3.85, -8.2, -3.0)
    level.ball(-9.6, -3.75)
    level.box(-13.6, -4.6, -11.6, -3.0, game_id="cannon", listener=cannon(3.0, 800.0, 300, (2.5, 0.9)))
    level.polygon([(-6.0, -3.0), (2.0, 1.0), (2.0, 1.6), (-6.0, -2.4)])
    level.box(7.0, 1.4, 15.2, 4.5)
    level.star(11.0, 0.4)
    # A burst over the cannon, the ball thrown out of its notch, and where
    # it falls at the slope's end.
    for a in (-150, -120, -90, -60, -30):
        c, d = math.cos(math.radians(a)), math.sin(math.radians(a))
        level.sketch([(-12.6 + 1.0 * c, -4.5 + 1.0 * d), (-12.6 + 1.7 * c, -4.5 + 1.7 * d)])
    level.arrow((-9.2, -5.2), (-4.2, -3.0), bend=1.6)
    level.arrow((2.5, 0.2), (4.0, 3.4), bend=0.7)
    return level


def long_jump():
    # The ball waits on a high table, the star floats far out over the
    # floor; a pin in the air beside it holds the foot of a long slide
    # laid from the table, and a click sends the ball down it.
    level = Level("Long Jump", "Combines pins and kicks: a slide held on the pin, then a click.")
    walls(level)
    level.box(-15.2, -3.0, -7.6, 4.5)
    # A step down at the table's end, where the top of a plank lies flush.
    level.box(-7.6, -2.8, -7.0, 4.5)
    level.user_pin(6.0, -0.6)
    level.ball(-10.0, -3.75)
    level.star(8.2, -1.6)
    level.arrow((-13.5, -5.6), (-11.2, -5.0), bend=0.6)
    return level


def steep_drop():
    # The ball in a tray over a road that ends in the air; the star floats
    # far beyond, over the floor. Erased, the rope drops the ball on the
    # road; a plank laid from its end onto the pin there carries it on.
    level = Level("Steep Drop", "Combines erasing and pins: the tray lets go; the pin holds a slide in the air.")
    walls(level)
    tray(level, -13.0, -6.4)
    level.polygon([(-15.2, -2.8), (-6.0, -1.2), (-6.0, -0.6), (-15.2, -2.2)])
    level.box(-6.0, -0.8, -5.4, -0.5)
    level.user_pin(3.0, 1.8)
    level.star(4.6, 0.8)
    level.arrow((-11.3, -4.6), (-11.3, -2.6))
    return level


def star_rain():
    # Two tables with a wide gap between, the far one lower, a pin at each
    # edge: a line from pin to pin is a rope the ball, clicked, rolls over.
    # Three stars on the way: before the gap, over it and on the far table.
    level = Level("Star Rain", "Combines ropes and kicks: a rope from pin to pin, then a click.")
    walls(level)
    level.box(-15.2, -3.0, -4.0, 4.5)
    level.box(4.0, -2.0, 15.2, 4.5)
    level.user_pin(-4.2, -2.8)
    level.user_pin(4.2, -1.8)
    level.ball(-10.0, -3.75)
    level.star(-6.5, -4.2, 0.8)
    level.star(0.0, -2.9, 0.8)
    level.star(10.0, -3.2, 0.8)
    # The ball's start, and the two pins that matter.
    level.arrow((-13.5, -5.6), (-11.2, -5.0), bend=0.6)
    level.arrow((-5.6, -6.0), (-4.4, -3.6), bend=0.4)
    level.arrow((5.6, -5.0), (4.4, -2.6), bend=-0.4)
    return level


# ---- Island 3: plans of several steps ---------------------------------
#
# The island's levels leave the shelf over the pit: each has a room of its
# own, and the ball waits where a box dropped on it or a click does not
# bring it to the star.

def room(level, floors, right=16.0, top=-12.0):
    """Island 3's rooms: floor pieces (from, to, top) down to the screen's
    edge and the two side walls (the right one at right, standing on the
    last floor piece)."""
    for x0, x1, y in floors:
        level.box(x0, y, x1, max(5.5, y + 0.6))
    level.box(-16.0, top, -15.2, floors[0][2])
    level.box(right - 0.8, top, right, floors[-1][2])


def slope_down(level, x0, y0, x1, y1, thick=0.6):
    """A slope from (x0, y0) down to (x1, y1) (either way), its top face the
    line between them."""
    level.polygon([(x0, y0), (x1, y1), (x1, y1 + thick), (x0, y0 + thick)])


def bell(x, y, sound="hit_006.wav", then=""):
    """A scripted collision of a bell: a puff, a ring and then the level's
    own line, the first time something drawn hits it."""
    px, py = int(x * SCALE + ORIGIN[0]), int(y * SCALE + ORIGIN[1])
    script = "Game::PlayParticleEffect( %d, %d, \"smoke\" );Audio::PlayEffect( data/sfx/%s )" % (px, py, sound)
    return scripted(script + (";" + then if then else ""), 600000)


# The bell's line: a steady push that swings the hanging gate up and away,
# across the world (not turning with the gate).
OPEN_GATE = "Game::PhysicsAddConstantForce( \"gate\", -1500, 0, 0, 0, 0, 0 )"


def hanging_gate(level, x, top, bottom, game_id):
    """An iron gate hung on a wall pin near its top: while it hangs the ball
    cannot pass; pushed, it swings up to the left against an iron hook that
    holds it up over the road."""
    level.box(x - 0.3, top, x + 0.3, bottom, density=5.0, colour=IRON, game_id=game_id)
    level.wall_pin(x, top + 0.3)
    pivot = top + 0.3
    level.box(x - 3.8, pivot - 0.75, x - 3.2, pivot - 0.3, colour=IRON)


def crate_road():
    # The road down from the ball's shelf at the right runs through an iron
    # gate to the star. The bell high on the left wall loosens the gate's
    # pin when something drawn hits it; then the ball may go.
    level = Level("Bell and Gate", "Scripted collisions: a bell that opens the gate, then the ball's start.")
    room(level, [(-16.0, 16.0, 4.5)])
    level.box(8.0, -4.0, 15.2, -3.4)
    slope_down(level, 8.0, -2.6, -3.0, 4.5)
    level.ball(8.6, -4.75)
    hanging_gate(level, -6.0, -1.0, 4.4, "gate")
    level.box(-15.2, -6.6, -12.6, -6.0, colour=IRON, game_id="bell",
              listener=bell(-13.9, -6.6, then=OPEN_GATE))
    level.star(-11.0, 3.4)
    return level


def windy():
    # The ball lies on the floor at the right; every stroke the player draws
    # adds to a wind that pushes it left, to the pit and up the ramp to the
    # star's ledge. One stroke's wind cannot carry it up the ramp.
    level = Level("Windy", "Force and events: every stroke adds to the wind; the bridge must be first.")
    room(level, [(-16.0, 3.0, 4.5), (6.5, 16.0, 4.5)])
    level.polygon([(2.0, 4.5), (-10.0, -2.5), (-10.0, 4.5)])
    level.box(-15.2, -2.5, -10.0, 4.5)
    level.ball(12.0, 3.75)
    level.star(-13.0, -3.6)
    level.event("event_drawanobject", "Game::PhysicsAddConstantForce( \"da_ball\", -5.5, 0, 0, 0, 0, 0 )")
    return level


def open_the_way():
    # A heavy crate hangs on the level's rope low over a pit: the ball can
    # neither pass under it nor cross the pit. Erased, the rope lets the
    # crate down into the pit, which it fills. Then the ball wants a push: a
    # kick, or a box slid down a line leant from the left wall to the shelf.
    level = Level("Open the Way", "Erasing a rope: the hanging crate falls into the pit and becomes the road.")
    room(level, [(-16.0, -1.0, 4.5), (1.4, 16.0, 4.5)])
    level.box(-1.0, 6.2, 1.4, 6.8)
    level.box(-14.0, -4.0, -8.0, -3.4)
    slope_down(level, -8.0, -2.6, -3.0, 4.5, thick=0.8)
    level.ball(-8.6, -4.75)
    level.box(-0.95, 2.3, 1.35, 4.0, density=3.0, friction=0.6, colour=WOOD, game_id="crate")
    level.wall_pin(0.2, 2.4)
    level.wall_pin(0.2, -2.3)
    level.rope([(0.2, -2.4), (0.2, 2.65)])
    level.star(12.0, 3.5)
    return level


def deep_and_wide():
    # The level starts again at fifteen seconds, whatever is drawn: the film
    # bars warn at ten. The road down from the shelf crosses two pits, so
    # both bridges and the ball's start must come quickly, in order.
    level = Level("Against the Clock", "Timed commands: at fifteen seconds the level starts again; two pits to bridge.")
    room(level, [(-16.0, -4.0, 4.5), (0.2, 5.0, 4.5), (8.5, 16.0, 4.5)])
    level.box(-15.2, -1.5, -10.0, -0.9)
    slope_down(level, -10.0, -1.2, -5.0, 4.5)
    level.ball(-10.8, -2.25)
    level.event("event_startup", "Game::SetTimeAt( \"Game::MovieBarsOpen()\", 10000 );"
                "Game::SetTimeAt( \"Game::Reset()\", 15000 )")
    level.star(13.0, 3.5)
    return level


def line_and_crate():
    # A long ramp up from the left wall to the star's ledge, with a gap on
    # the way and a pin of the level at each of its edges. Low on it an iron
    # rocket crate, tied down the ramp by the level's rope, holds the ball
    # up. The rocket is cold until something drawn hits it (a scripted
    # collision lights it, once); lit and let go (the rope erased) it
    # pushes the ball up the whole ramp, which no kick climbs. Without a
    # road over the gap, a bridge laid on it or a rope drawn from pin to
    # pin, both fall in. Cold and tied, it rests like the rest of the level.
    level = Level("Rocket Cart", "Rockets, scripted collisions and ropes: light the tied rocket, give it a road, let it go.")
    foot, top = (-15.2, 4.5), (9.0, -2.5)
    room(level, [(-16.0, 16.0, 4.5)])
    level.box(top[0], top[1], 15.2, 4.5)
    gap = (-1.0, 1.6)
    along = ((top[0] - foot[0]), (top[1] - foot[1]))
    length = math.hypot(*along)
    along = (along[0] / length, along[1] / length)
    up = (along[1], -along[0])

    def on_ramp(x, lift=0.0, forward=0.0):
        y = foot[1] + (top[1] - foot[1]) * (x - foot[0]) / (top[0] - foot[0])
        return (x + lift * up[0] + forward * along[0], y + lift * up[1] + forward * along[1])
    for x0, x1 in ((foot[0], gap[0]), (gap[1], top[0])):
        a, b = on_ramp(x0), on_ramp(x1)
        level.polygon([a, b, (b[0], b[1] + 0.8), (a[0], a[1] + 0.8)])
    # The gap has no bottom: what falls in leaves the world.
    x = -12.5
    # Its thrust turns with it (relative), along the ramp as it lies.
    light = "Game::PhysicsAddConstantForce( \"rocket\", %s, %s, 0, 0, 0, 1 )" % (num(20.0 * along[0]),
                                                                                 num(20.0 * along[1]))
    fuse = pixels(on_ramp(x, 1.4, 0.7))
    level.polygon([on_ramp(x), on_ramp(x, forward=1.4), on_ramp(x, 1.4, 1.4), on_ramp(x, 1.4)],
                  density=0.6, friction=0.3, colour=IRON, game_id="rocket",
                  listener=bell((fuse[0] - ORIGIN[0]) / SCALE, (fuse[1] - ORIGIN[1]) / SCALE,
                                sound="hit_004.wav", then=light))
    # A stop behind it: let go cold, it stays where it stands.
    level.polygon([on_ramp(x, 0, -0.5), on_ramp(x, 0, -0.05), on_ramp(x, 0.5, -0.05), on_ramp(x, 0.5, -0.5)],
                  colour=IRON)
    for edge in gap:
        level.user_pin(*on_ramp(edge + (-0.3 if edge == gap[0] else 0.3), 0.1))
    # Two pieces from the hook on the background end at the tie on the
    # crate; the tail of the points, short of a third, is not made.
    tie = on_ramp(x, 0.7, 0.2)
    hook = on_ramp(x, 0.7, -1.8)
    level.wall_pin(*tie)
    level.wall_pin(*hook)
    level.rope([hook, on_ramp(x, 0.7, 0.3)])
    ball = on_ramp(x, 0.76, 2.2)
    level.ball(*ball)
    level.star(12.5, -3.6)
    return level


def grand_tour():
    # Three things in order before the ball may go: a rope from pin to pin
    # over the pit, the bell that opens the gate, and the ball's start.
    level = Level("Grand Tour", "Ropes, a bell and the ball's start, in the right order.")
    room(level, [(-16.0, 0.0, 4.5), (5.0, 16.0, 4.5)])
    level.box(-14.0, -4.0, -8.0, -3.4)
    slope_down(level, -8.0, -2.6, -2.0, 4.5)
    level.ball(-8.6, -4.75)
    level.user_pin(-0.3, 4.4)
    level.user_pin(5.3, 4.4)
    hanging_gate(level, 8.0, -1.0, 4.4, "gate")
    level.box(12.0, -7.0, 15.2, -6.4, colour=IRON, game_id="bell",
              listener=bell(13.6, -7.0, sound="hit_004.wav", then=OPEN_GATE))
    level.star(12.5, 3.5)
    return level


def hanging_plank():
    # The ball lies on a low ledge at the foot of a steep ramp, higher than
    # a kick sends it up; a pin of the level hangs above and to its left. A
    # heavy plank drawn from the pin out to the left swings down on it like a
    # hammer and knocks the ball up the ramp, over the hump and down the
    # slope to the star. A second pin hangs low, left of the ball: a plank
    # laid over it, its right end at the ball's foot, is a seesaw that a box
    # dropped from high on its left end flips, throwing the ball over.
    level = Level("The Swing", "User pins as hinges: a heavy plank swings down like a hammer, or a seesaw on the low pin throws.")
    room(level, [(-16.0, 16.0, 4.5)])
    bottom = 0.6
    level.box(-15.2, bottom, -5.6, bottom + 0.6)
    crest = (-4.4, bottom - 1.0)
    level.polygon([(-5.6, bottom), crest, (crest[0], bottom + 0.6), (-5.6, bottom + 0.6)])
    slope_down(level, crest[0], crest[1], 6.0, 4.5)
    level.ball(-6.3, bottom - 0.75)
    level.user_pin(-7.0, -7.5)
    level.user_pin(-9.5, -0.5)
    level.star(12.0, 3.5)
    return level


# The iron wall that hangs over the pit: left, right, bottom.
HANGING_WALL = (5.6, 6.0, 3.4)
ROPE_BRIDGE_MIDDLE = (8.0, 5.25)


def rope_bridge():
    # A wide pit with a pin on each edge and one in the air over its
    # middle: a rope from edge to edge sags over the whole pit, or two ropes
    # meet at the middle pin. No post holds that pin: two lines laid on a
    # post's top made a bridge of their own.
    level = pit_level("Rope Bridge", "Drawn ropes: a line from pin to pin becomes a rope bridge.",
                      pit=(3.0, 13.0))
    # An iron wall hangs down over the pit: its foot stands above a ball in
    # a rope's sag, not above one on a straight line, or on straight lines
    # pinned at the middle pin; nothing goes over it.
    level.box(HANGING_WALL[0], -12.0, HANGING_WALL[1], HANGING_WALL[2], colour=IRON)
    level.user_pin(3.3, 4.4)
    level.user_pin(*ROPE_BRIDGE_MIDDLE)
    level.user_pin(12.7, 4.4)
    level.star(14.2, 3.5)
    return level


TRAPDOOR_REST = 0.5
# Ring Ride runs on past the screen's right edge (x 16) and below its bottom
# (y 5.75) to its far wall: once something drawn reaches the road there, the
# view moves 15 units right and 3 down (the offset is where the screen's
# middle goes).
RING_RIDE_RIGHT = 30.0
RING_RIDE_CAMERA = "data/camera/ring_ride.xml"
RING_RIDE_STEPS = [[("offset", '<Target x="%d" y="%d" />' % (512 - 15 * 32, 384 - 3 * 32), 2000)]]


def ring_ride():
    # The ball sits back from the edge of a flat shelf, above a grate of
    # slots each wider than the ball, the first's far edge a little higher.
    # Past the grate the road dives off the screen, where nothing can be
    # drawn, down to a gap whose far edge stands higher: a ball alone, or
    # one that a plank or a line carried over the grate, rolls down fast
    # and drops into it. A ring drawn round the ball rests on the shelf (no
    # ring round it reaches past the edge without meeting the shelf): set
    # going (the shelf's prop erased, so that it tips, or a box dropped on
    # the ring's shoulder), it rolls down the slope, over the slots and the
    # gap with the ball inside.
    level = Level("Ring Ride", "Hollow shapes: a ring round the ball, set going, rolls over the grate the ball falls through.")
    right = RING_RIDE_RIGHT
    slots = [(4.0, 6.2), (6.7, 8.9), (9.4, 11.6)]
    step, shelf = 0.3, -1.5
    top = 4.5 - step
    gap, dive = (22.0, 24.4), 3.75

    def road(x):
        return top + dive * (x - slots[-1][1]) / (gap[0] - slots[-1][1])
    far_top, deep = road(gap[0]) - 0.5, road(gap[0]) + 3.0
    level.box(-16.0, 4.5, slots[0][0], 5.5)
    for (a, _), (_, b) in zip(slots[1:], slots[:-1]):
        level.box(b, top, a, 7.0)
    level.polygon([(slots[-1][1], top), (16.0, road(16.0)), (16.0, 7.0), (slots[-1][1], 7.0)])
    level.polygon([(16.0, road(16.0)), (gap[0], road(gap[0])), (gap[0], deep), (16.0, deep)], game_id="far_road",
                  listener=scripted("Game::CameraLoadAnimation( %s )" % RING_RIDE_CAMERA, 3000))
    level.box(gap[1], far_top, right + 0.8, deep)
    level.box(slots[0][0] - 0.5, 7.0, slots[-1][1] + 0.5, 7.6)
    level.box(gap[0] - 0.5, deep, gap[1] + 0.5, deep + 0.6)
    level.box(-16.0, -12.0, -15.2, 4.5)
    level.box(right, -12.0, right + 0.8, far_top)
    # The shelf is a trapdoor hinged on a pin in the wall, its far end
    # held up by a wooden prop the player may erase; erased, the prop lets
    # that end down onto a block, and the shelf leans down to the slope.
    level.box(-15.5, shelf, -8.0, shelf + 0.6, density=2.0, colour=WOOD, damping=1.0)
    level.wall_pin(-15.35, shelf + 0.3)
    level.box(-8.9, TRAPDOOR_REST, -8.0, TRAPDOOR_REST + 0.6)
    level.box(-8.65, shelf + 0.6, -8.25, TRAPDOOR_REST, density=0.5, colour=WOOD, game_id="removeable_prop")
    level.polygon([(-8.0, shelf + 1.4), (3.0, 4.5), (2.0, 4.5), (-8.0, shelf + 2.0)])
    level.ball(-9.6, shelf - 0.75)
    level.star(right - 2.4, far_top - 1.0)
    return level


# The camera of Far Shore: it waits a moment (a zoom that stays at 1, so
# that a second start leaves the view where it is), then the view moves
# right by 18 units (576 pixels, to the level's right wall) ahead of the
# ball, and shows the far end some two seconds before the ball gets there:
# time enough to draw there. The offset is where the screen's middle
# (512, 384) goes, so it moves left. The game puts a ball that gets 35 units
# from the middle back on its start, so the level ends at x 34.
FAR_SHORE_CAMERA = "data/camera/far_shore.xml"
FAR_SHORE_STEPS = [[("scale", "<Target>1</Target>", 100)],
                   [("offset", '<Target x="%d" y="384" />' % (512 - 18 * 32), 1000)]]


def far_shore():
    # Wider than the screen: past the pit the road runs on beyond the
    # screen's right edge into a hole, deeper than a kick lifts the ball out
    # of. The shelf listens: the box that knocks the ball off lands on it and
    # starts the camera, which shows the far end, and there the cannon on
    # the last floor: hit, it blasts the ball up out of the hole to the star.
    # The view gets there before the ball: a line laid over the hole then
    # carries the ball up to the shore.
    level = Level("Far Shore", "Levels wider than the screen and the cannon: the view follows the ball to the far end.")
    pit = (4.0, 8.5)
    hole = (22.0, 26.0)
    level.box(-16.0, 4.5, pit[0], 5.5)
    level.box(pit[1], 4.5, hole[0], 5.5)
    level.box(pit[0] - 0.5, 7.0, pit[1] + 0.5, 7.6)
    # Its floor leans to the left: the ball comes to rest in that corner.
    level.polygon([(hole[0] - 0.5, 6.0), (hole[1] + 0.5, 5.4), (hole[1] + 0.5, 6.6), (hole[0] - 0.5, 6.6)])
    # The far shore stands higher: the ball hits its cliff and drops.
    shore = 3.0
    level.box(hole[1], shore, 34.0, 5.5)
    level.box(-16.0, -12.0, -15.2, 4.5)
    level.box(33.2, -12.0, 34.0, shore)
    # The cannon hangs on the far wall; its blast goes off low in the
    # hole, left of where the ball lies.
    level.box(31.5, -3.0, 33.2, -2.4, game_id="cannon", listener=cannon(2.5, 1300.0, 300, (-10.15, 8.9)))
    # At most every three seconds (counted from its last firing): the
    # box bouncing as it lands does not start the camera again.
    shelf_and_slope(level, shelf_listener=scripted("Game::CameraLoadAnimation( %s )" % FAR_SHORE_CAMERA, 3000))
    level.star(30.5, 2.0, 1.2)
    return level


def two_pins():
    # The pit runs to the right wall and the level has no pins: a plank laid
    # over the floor's edge tips in. Two pins the player draws on the edge
    # (small circles) hold the plank drawn over them out over the pit, as
    # far as the star; or a box stood in the pit props its far end.
    level = pit_level("Two Pins", "Placing pins: two small circles on the floor's edge hold a plank out over the pit.",
                      pit=(7.0, 15.2))
    level.star(12.2, 2.9)
    return level


def breaking_point():
    # The ball waits on an iron door over a hole, hinged on a pin at the
    # hole's near edge. Its far end hangs from the level's rope (the eraser
    # cannot take it) by a post pinned to it, and stands on two wooden props,
    # pinned at both ends, that the player may erase. One prop bears the door
    # alone; the rope cannot. It is a little longer than the way from its
    # hook to the post and hangs in a bow: once both props are gone the door
    # falls free that far before the rope takes it, and the jerk breaks a
    # link within a second, whenever and in whichever order the props went.
    # A rope drawn straight took the door from rest: a link then held it,
    # stretched to near its limit, for up to ten seconds before it broke.
    level = Level("Breaking Point", "Breaking ropes: the rope cannot hold the iron door alone.")
    top, hole, bottom = 0.5, (4.0, 11.0), 5.2
    iron = 200.0
    level.box(-16.0, top, hole[0], 5.5)
    level.box(hole[1], top, 16.0, 5.5)
    level.box(hole[0] - 0.5, bottom, hole[1] + 0.5, 5.8)
    level.box(-16.0, -12.0, -15.2, top)
    level.box(15.2, -12.0, 16.0, top)
    door = (hole[0] - 0.3, hole[1] - 0.6)
    level.box(door[0], top, door[1], top + 0.4, density=iron, colour=IRON)
    level.wall_pin(hole[0] - 0.15, top + 0.2)
    post_top = top - 0.8
    level.box(door[1] - 0.4, post_top, door[1], top + 0.2, density=iron, colour=IRON)
    level.wall_pin(door[1] - 0.3, top + 0.1)
    level.wall_pin(door[1] - 0.1, top + 0.1)
    x = door[1] - 0.2
    # Three pieces of one unit over 2.8 units: the bow's middle point is
    # where the pieces, laid from the hook, end at the post's top. It bows
    # away from the ball: leant on it, the rope kept it and itself awake.
    hook = (x, post_top - 2.8)
    level.wall_pin(x, hook[1] + 0.1)
    level.wall_pin(x, post_top + 0.05)
    level.rope([hook, (x + 0.68, post_top - 1.4), (x, post_top + 0.1)], removeable=False)
    stud = door[1] - 0.4 - 1.7
    level.box(stud - 0.3, top - 0.25, stud, top + 0.2, density=iron, colour=IRON)
    level.wall_pin(stud - 0.2, top + 0.1)
    level.wall_pin(stud - 0.1, top + 0.1)
    level.ball(door[1] - 0.4 - 0.8, top - 0.75)
    for prop in (door[1] - 2.2, door[0] + 2.4):
        level.box(prop - 0.2, top + 0.3, prop + 0.2, bottom + 0.1, density=0.5, colour=WOOD, game_id="removeable_prop")
        level.wall_pin(prop, top + 0.35)
        level.wall_pin(prop, bottom + 0.05)
    level.star(9.5, 4.4)
    return level


def camera_animation(groups):
    """A camera animation file: each group of (kind, target, milliseconds)
    after the other, the steps of a group together."""
    out = ["<CameraAnimation>\n"]
    for group in groups:
        out.append("  <Animation>\n")
        for kind, target, length in group:
            out.append('    <Translate type="%s" length="%d" allow_extras="0" >\n'
                       '      %s\n    </Translate>\n' % (kind, length, target))
        out.append("  </Animation>\n")
    out.append("</CameraAnimation>\n")
    return "".join(out)


# file, island, maker, hint (English, Finnish), name in Finnish.
LEVELS = [
    ("tutorial_draw_a_box", 1, tutorial_draw_a_box, "Draw a box over the pit, then click the ball.",
     "Piirrä laatikko kuopan yli ja napsauta palloa.", "Piirrä laatikko"),
    ("first_roll", 1, first_roll, "The seesaw wants a weight.",
     "Keinulauta kaipaa painoa.", "Ensimmäinen vieritys"),
    ("two_heights", 1, two_heights, "A click gets the ball going, but the drop is too steep.",
     "Napsautus panee pallon liikkeelle, mutta pudotus on liian jyrkkä.", "Kaksi korkeutta"),
    ("mind_the_gap", 1, mind_the_gap, "The ball will not wait for you.",
     "Pallo ei odota sinua.", "Varo kuoppaa"),
    ("line_bridge", 1, line_bridge, "Alone, the ball gets stuck between the teeth.",
     "Yksin pallo juuttuu hampaiden väliin.", "Rengastie"),
    ("wake_up", 1, wake_up, "The pin holds what you lay on it.",
     "Nasta pitää kiinni siitä, mitä sen päälle lasket.", "Pidä kiinni"),
    ("sparks", 1, sparks_level, "A right click lets go. Look where the ball falls.",
     "Oikea napsautus päästää irti. Katso, minne pallo putoaa.", "Päästä irti"),
    ("pin_and_rope", 2, pin_and_rope, "What holds the bridge up?",
     "Mikä pitää sillan ylhäällä?", "Nasta ja köysi"),
    ("clockwork", 2, clockwork, "The gate keeps time. Be ready before it opens.",
     "Portti pitää aikaa. Ole valmis ennen kuin se aukeaa.", "Kellopeli"),
    ("rocket", 2, rocket, "The rocket does not wait, and it pushes hard.",
     "Raketti ei odota, ja se työntää lujaa.", "Raketti"),
    ("cannon", 2, cannon_level, "The ball cannot climb out alone, but something here can throw it.",
     "Pallo ei pääse yksin ylös, mutta jokin täällä voi heittää sen.", "Tykki"),
    ("long_jump", 2, long_jump, "The star floats far out. The pin is there for a reason.",
     "Tähti leijuu kaukana. Nasta on siellä syystä.", "Pituushyppy"),
    ("steep_drop", 2, steep_drop, "The tray can let go, but the road ends in the air.",
     "Tarjotin voi päästää irti, mutta tie päättyy tyhjään.", "Jyrkkä pudotus"),
    ("star_rain", 2, star_rain, "Three stars over the gap. Pins hold more than planks.",
     "Kolme tähteä kuilun yllä. Nastat pitävät muutakin kuin lankkuja.", "Tähtisade"),
    ("crate_road", 3, crate_road, "The gate will not be pushed. Something up on the wall is listening.",
     "Porttia ei saa työnnettyä. Jokin seinällä kuuntelee.", "Kello ja portti"),
    ("windy", 3, windy, "Every stroke feeds the wind. Count them, and mind the order.",
     "Jokainen veto ruokkii tuulta. Laske ne ja mieti järjestys.", "Tuulinen"),
    ("open_the_way", 3, open_the_way, "The crate is in the way, and the pit wants filling.",
     "Laatikko on tiellä, ja kuoppa kaipaa täytettä.", "Avaa tie"),
    ("deep_and_wide", 3, deep_and_wide, "At fifteen seconds it all starts again. Plan before you start.",
     "Viidentoista sekunnin kohdalla kaikki alkaa alusta. Suunnittele ensin.", "Kilpa kellon kanssa"),
    ("line_and_crate", 3, line_and_crate, "The rocket is cold and tied, and its road has a hole in it.",
     "Raketti on kylmä ja sidottu, ja sen tiessä on aukko.", "Rakettikärry"),
    ("grand_tour", 3, grand_tour, "Pins, a bell, a gate: one thing after another.",
     "Nastat, kello, portti: yksi asia kerrallaan.", "Suuri kierros"),
    ("hanging_plank", 3, hanging_plank, "A pin can be a hinge. What swings hard enough?",
     "Nasta voi olla sarana. Mikä heilahtaa tarpeeksi lujaa?", "Keinu"),
    ("rope_bridge", 3, rope_bridge, "Every pin can hold a rope. What passes under the wall?",
     "Jokainen nasta pitää köyttä. Mikä mahtuu seinän alta?", "Köysisilta"),
    ("ring_ride", 3, ring_ride, "The ball is too small for the grate. What would roll over it?",
     "Pallo on liian pieni ritilälle. Mikä vierisi sen yli?", "Rengaskyyti"),
    ("far_shore", 3, far_shore, "The road goes on past the edge. Something waits at the far end.",
     "Tie jatkuu reunan yli. Jokin odottaa kaukana päässä.", "Kaukainen ranta"),
    ("two_pins", 3, two_pins, "A plank over the edge tips in, unless something holds it out.",
     "Reunan yli ulottuva lankku kaatuu, ellei jokin pidä sitä.", "Kaksi nastaa"),
    ("breaking_point", 3, breaking_point, "Wood can be erased, iron cannot. Every rope has its limit.",
     "Puun voi pyyhkiä, raudan ei. Jokaisella köydellä on rajansa.", "Katkeamispiste"),
]

# The levels also written as level pictures.
PICTURES = ["tutorial_draw_a_box", "first_roll", "mind_the_gap", "pin_and_rope", "grand_tour"]


def text_key(file, part):
    return "LOL_LEVEL_%s_%s" % (file.upper(), part.upper())


def text_sprite_file(file, part):
    return "data/gfx/levels/%s_%s.xml" % (file, part)


def locale_texts():
    """The levels' names and hints for tools/make_locales.py: key ->
    (English, Finnish)."""
    texts = {}
    for file, _, make, hint, hint_fi, name_fi in LEVELS:
        texts[text_key(file, "name")] = (make().name, name_fi)
        texts[text_key(file, "hint")] = (hint, hint_fi)
    return texts


# The name stands right of the star counter, which shows at every level
# start in the top left corner (up to x 194, y 54), and left of the open-menu
# button (from x 889); the hint runs under both, across the paper.
NAME_X, NAME_W = 224, 640


def text_sprite(file, part):
    """The name big at the top of the paper, the hint under it."""
    x, y, w, h = (NAME_X, 30, NAME_W, 44) if part == "name" else (48, 86, 900, 40)
    return ('<Sprite type="sprite_text">\n'
            '  <ImageRect x="%d" y="%d" w="%d" h="%d"/>\n' % (x, y, w, h) +
            "  <Z>900</Z>\n"
            '  <FontRect x="4" y="4" w="%d" h="%d"/>\n' % (w - 8, h - 8) +
            '  <FontStartPosition x="4" y="4"/>\n'
            "  <Text>%s</Text>\n" % text_key(file, part) +
            "  <HackAnimation>0</HackAnimation>\n"
            "  <FontFile>data/gui/menu_font.ogf</FontFile>\n"
            "  <FontAlignment>left</FontAlignment>\n"
            "</Sprite>\n")


def hash_string(text, n):
    """The engine's name-safe text hash (kest::HashString)."""
    data = text.encode("utf-8")
    if not data or n < 1:
        return ""
    m = 0xFFFFFFFF
    words = [((i + 0x5A17C3E9) ^ (i - 0x1F3D5B79)) & m for i in range(n)]
    position = 0
    for k, value in enumerate(data):
        byte = value - 256 if value > 127 else value
        s = byte * byte + 1
        words[position] = (words[position] + s) & m
        if k + 1 == len(data):
            break
        e = words[(position + 1) % n] ^ s
        e = e - (1 << 32) if e >= (1 << 31) else e
        step = e if e > 0 else 1 - e
        position = (position + step) % n
    out = []
    for word in words:
        signed = word - (1 << 32) if word >= (1 << 31) else word
        out.append(chr(ord("a") + abs(signed) % 26))
    return "".join(out)


def compact(xml):
    """The level text as the game's writer puts it into a picture: no
    indentation, no line breaks."""
    return "".join(line.strip() for line in xml.split("\n"))


def write_level_picture(path, level):
    """A 256 x 192 picture of the level (the paper, the bodies in their ink,
    the ball and the stars) with the level in its text chunks."""
    w, h = 256, 192
    pixels = [[(247, 243, 230)] * w for _ in range(h)]

    def fill(points, colour):
        px = [((x * SCALE + ORIGIN[0]) / 4.0, (y * SCALE + ORIGIN[1]) / 4.0) for x, y in points]
        for row in range(h):
            yc = row + 0.5
            xs = []
            for i in range(len(px)):
                (x0, y0), (x1, y1) = px[i], px[(i + 1) % len(px)]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for col in range(max(0, int(a + 0.5)), min(w, int(b + 0.5))):
                    pixels[row][col] = colour

    def disc(x, y, r, colour):
        return fill([(x + r * math.cos(t * math.pi / 8), y + r * math.sin(t * math.pi / 8)) for t in range(16)], colour)
    for body in level.bodies:
        if body[0] == "ball":
            disc(body[1][0], body[1][1], 0.75, (40, 40, 48))
        else:
            fill(body[2], body[5][:3])
    for x, y, r in level.stars:
        disc(x, y, 0.6 * r, (230, 190, 40))
    text = compact(level.xml())
    chunks = [("QuilloLevel", text), ("Checksum", hash_string(text, 32)), ("Version", "1.0.0"),
              ("QuilloVersion", "00.00.55")]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                b"".join(chunk(b"tEXt", key.encode("latin-1") + b"\x00" + value.encode("utf-8"))
                         for key, value in chunks) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "levels")
    os.makedirs(folder, exist_ok=True)
    gfx = os.path.join(folder, "..", "gfx")
    paper(os.path.join(gfx, "paper.png"))
    with open(os.path.join(gfx, "black_hole.xml"), "w", newline="\n") as f:
        f.write('<Sprite type="sprite_base">\n  <ImageFilename>%s</ImageFilename>\n'
                '  <ImageRect x="0" y="0" w="%d" h="%d"/>\n  <Z>1000</Z>\n</Sprite>\n' % ((PAPER,) + PAPER_SIZE))
    os.makedirs(os.path.join(gfx, "levels"), exist_ok=True)
    camera = os.path.join(folder, "..", "camera")
    os.makedirs(camera, exist_ok=True)
    for file, steps in ((FAR_SHORE_CAMERA, FAR_SHORE_STEPS), (RING_RIDE_CAMERA, RING_RIDE_STEPS)):
        with open(os.path.join(camera, os.path.basename(file)), "w", newline="\n") as f:
            f.write(camera_animation(steps))
    for file, _, make, _, _, _ in LEVELS:
        level = make()
        level.file = file
        with open(os.path.join(folder, file + ".xml"), "w", newline="\n") as f:
            f.write(level.xml())
        for part in ("name", "hint"):
            with open(os.path.join(gfx, "levels", "%s_%s.xml" % (file, part)), "w", newline="\n") as f:
                f.write(text_sprite(file, part))
        if file in PICTURES:
            write_level_picture(os.path.join(folder, file + ".png"), level)


if __name__ == "__main__":
    main()
