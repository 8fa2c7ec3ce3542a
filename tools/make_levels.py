#!/usr/bin/env python3
"""Writes the game's levels as level documents (root "Level", version
"1.8.0") into data/levels/, five of them also as level pictures (PNG with
the level in text chunks, next to the XML), and for every level the two text
sprites that write its name and hint on the paper (data/gfx/levels/).

Most levels of islands 1 and 2 keep the ball on a shelf at the top left
(its middle at -8.4, -4.75) above a slope, and a pit with vertical sides
between the foot of the slope and the last star: the ball, knocked off the
shelf by a click or a box, falls into the pit unless the player built a way
over it. Island 3's levels each have a room of their own (see there). No
level is solved by waiting or by clicking the ball alone, and none of
island 3 by its naive moves
(quillo_full/flow/levelplay/tests/unsolved_test.cpp checks it). LEVELS below
lists them with what each teaches (the README's table follows it).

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
        # Set by the level's maker: the file name without ".xml".
        self.file = ""

    def polygon(self, points, density=0.0, friction=0.6, colour=INK, game_id="", listener=""):
        """A body of one convex polygon (at most 8 corners, world units);
        listener: the body's "CollisionListener" element, if any."""
        origin = centroid(points)
        self.seed += 1
        self.bodies.append(("polygon", origin, points, density, friction, colour, game_id, self.seed, listener))

    def box(self, x0, y0, x1, y1, **kw):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], **kw)

    def ball(self, x, y):
        self.bodies.append(("ball", (x, y)))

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

    def event(self, name, script):
        self.events.append((name, script))

    def force(self, x, y, dx, dy):
        """A force arrow from (x, y); a wall pin inside it pushes the body
        under the pin along (dx, dy) every step (a rocket)."""
        self.forces.append((x, y, dx, dy))

    def body_xml(self, body):
        if body[0] == "ball":
            x, y = body[1]
            return ("      <Body angularDamping=\"0\" linearDamping=\"0\" >\n"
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
        _, origin, points, density, friction, colour, game_id, seed, listener = body
        vertices = "".join("              <Vertex x=\"%s\" y=\"%s\" />\n" % (num(px - origin[0]), num(py - origin[1]))
                           for px, py in points)
        fx, fy = centre_fraction(points, origin)
        reset = ' reset_phys_pos="1"' if density > 0 else ""
        return ("      <Body angularDamping=\"0\" linearDamping=\"0\" >\n"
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
        r, g, b, a = INK
        return ("  <Background>\n"
                "    <BackgroundDrawingData>\n"
                '      <DrawData version="1.3.1" is_erasable="0">\n'
                '        <Color r="%d" g="%d" b="%d" a="%d"/>\n' % (r, g, b, a) +
                "        <BrushFile>%s</BrushFile>\n" % BRUSH +
                '        <CenterPoint x="0" y="0"/>\n'
                "        <Points><DrawData>%s</DrawData></Points>\n" % stroke +
                "      </DrawData>\n"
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


def first_roll():
    level = pit_level("First Roll", "Teaches dropping a box on the ball to set it rolling.", pit=(7.0, 11.5))
    level.star(2.0, 2.4)
    level.star(13.3, 3.5)
    return level


def two_heights():
    level = pit_level("Two Heights", "Teaches taking every star: one on the way down, one behind a crate.",
                      pit=(5.5, 10.0))
    level.star(-1.5, -0.6)
    crate(level, 11.2)
    level.star(14.0, 3.6, 1.2)
    return level


def mind_the_gap():
    # Wide enough that the ball, fast off the slope, cannot jump it.
    level = pit_level("Mind the Gap", "Teaches planks: lay one over the pit, then set the ball rolling.")
    level.star(12.8, 3.5)
    return level


def line_bridge():
    level = pit_level("Line Bridge", "Teaches line strokes: one line over the pit is a bridge too.")
    level.star(8.3, 2.6)
    level.star(12.8, 3.5)
    return level


def wake_up():
    level = pit_level("Wake Up", "Teaches events and constant forces: whatever you draw pushes the ball.")
    level.star(2.0, 0.9)
    level.star(12.8, 3.5)
    level.event("event_drawanobject", "Game::PhysicsAddConstantForce( \"da_ball\", 3, 0, 0, 0, 0, 0 )")
    return level


def sparks_level():
    # The puff at the far edge of the pit, in screen pixels.
    level = pit_level("Sparks", "Teaches scripted collisions: the far floor puffs and rings when your plank lands.",
                      far_listener=sparks(int(10.5 * SCALE + ORIGIN[0]), int(4.5 * SCALE + ORIGIN[1]), "hit_004.wav"))
    level.star(12.8, 3.5)
    return level


# ---- Island 2: tools of the level --------------------------------------

def pin_and_rope():
    level = pit_level("Pin and Rope",
                      "Teaches wall pins and ropes: erase the rope to let the drawbridge down, then roll.",
                      pit=(6.0, 9.5), far_floor=4.85)
    drawbridge(level, (6.0, 9.5))
    level.star(12.0, 3.6)
    return level


def clockwork():
    level = pit_level("Clockwork", "Teaches timed commands: the film bars come at five seconds and go at eight.")
    level.event("event_startup",
                "Game::SetTimeout( \"Game::MovieBarsOpen()\", 5000 );"
                "Game::SetTimeAt( \"Game::MovieBarsClose()\", 8000 );"
                "Game::SetTimeAt( \"Audio::PlayEffect( data/sfx/star_pick.wav )\", 8000 )")
    level.star(8.3, 3.0)
    level.star(12.8, 3.5)
    return level


def rocket():
    level = pit_level("Rocket", "Teaches force arrows: a pin inside one makes a rocket of its crate.")
    # The crate by the right wall, its pin inside the arrow: a rocket that
    # takes off at the start and leaves the world upwards.
    level.box(13.6, 3.3, 14.8, 4.5, density=0.2, friction=0.5, colour=WOOD)
    level.force(14.2, 4.2, 0.0, -8.0)
    level.wall_pin(14.2, 3.9)
    level.star(12.0, 3.5)
    return level


def cannon_level():
    level = Level("Cannon", "Teaches the cannon: hit it with a box and its blast knocks the ball off the shelf.")
    frame(level, pit=(6.0, 10.5))
    shelf_and_slope(level)
    # On the shelf behind the ball; the blast goes off between the two.
    level.box(-12.6, -5.4, -11.0, -4.0, game_id="cannon", listener=cannon(3.0, 60.0, 300, (1.9, 0.2)))
    level.star(12.8, 3.5)
    return level


def long_jump():
    level = pit_level("Long Jump", "Teaches long planks: the pit is wider, the plank must be too.", pit=(5.5, 11.5))
    level.star(13.3, 3.5)
    return level


def steep_drop():
    level = pit_level("Steep Drop", "Teaches slanted planks: the far floor lies lower.", pit=(6.0, 12.0),
                      far_floor=5.3)
    level.star(13.8, 4.3)
    return level


def star_rain():
    level = pit_level("Star Rain", "Teaches lines of stars: all three lie on the way.")
    level.star(-3.5, -1.2)
    level.star(8.3, 3.0)
    level.star(12.8, 3.5)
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
    # crate down into the pit, which it fills.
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
    # the way. Low on it an iron rocket crate, tied down the ramp by the
    # level's rope, holds the ball up against its thrust. Erased, the rope
    # lets the rocket push the ball up the whole ramp, which no kick climbs;
    # without a bridge over the gap both fall in. (Tied, the rocket pushes
    # for good: the level is awake until it is let go.)
    level = Level("Rocket Cart", "Rockets and ropes: once let go, the tied rocket pushes the ball up the ramp.")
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
    level.polygon([on_ramp(x), on_ramp(x, forward=1.4), on_ramp(x, 1.4, 1.4), on_ramp(x, 1.4)],
                  density=0.6, friction=0.3, colour=IRON, game_id="rocket")
    arrow = on_ramp(x, 0.7, 0.5)
    level.force(arrow[0], arrow[1], 20.0 * along[0], 20.0 * along[1])
    level.wall_pin(*on_ramp(x, 0.7, 0.8))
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
    # slope to the star.
    level = Level("The Swing", "User pins: a heavy plank pinned at one end swings down like a hammer.")
    room(level, [(-16.0, 16.0, 4.5)])
    bottom = 0.6
    level.box(-15.2, bottom, -5.6, bottom + 0.6)
    crest = (-4.4, bottom - 1.0)
    level.polygon([(-5.6, bottom), crest, (crest[0], bottom + 0.6), (-5.6, bottom + 0.6)])
    slope_down(level, crest[0], crest[1], 6.0, 4.5)
    level.ball(-6.3, bottom - 0.75)
    level.user_pin(-7.0, -7.5)
    level.star(12.0, 3.5)
    return level


def rope_bridge():
    # A wide pit with a pin on each edge and one on an iron post in the
    # middle: a rope from edge to edge sags over the whole pit, or two
    # ropes meet at the post.
    level = pit_level("Rope Bridge", "Drawn ropes: a line from pin to pin becomes a rope bridge.",
                      pit=(3.0, 13.0))
    level.box(7.8, 5.55, 8.2, 7.0, colour=IRON)
    level.user_pin(3.3, 4.4)
    level.user_pin(8.0, 5.45)
    level.user_pin(12.7, 4.4)
    level.star(14.2, 3.5)
    return level


def ring_ride():
    # The ball sits at the edge of a shelf, above a grate of slots each
    # wider than the ball, their far edges a little higher: a ring drawn
    # round the ball, leaning over the edge, tips off and rolls down the
    # slope and over them all with the ball inside; the ball alone drops
    # into a slot, or hits a far edge and drops back into it.
    level = Level("Ring Ride", "Hollow shapes: a ring round the ball rolls over the grate the ball falls through.")
    slots = [(4.0, 6.2), (6.7, 8.9), (9.4, 11.6)]
    step, shelf = 0.3, -1.5
    level.box(-16.0, 4.5, slots[0][0], 5.5)
    for (a, _), (_, b) in zip(slots[1:], slots[:-1]):
        level.box(b, 4.5 - step, a, 7.0)
    level.box(slots[-1][1], 4.5 - step, 16.0, 5.5)
    level.box(slots[0][0] - 0.5, 7.0, slots[-1][1] + 0.5, 7.6)
    level.box(-16.0, -12.0, -15.2, 4.5)
    level.box(15.2, -12.0, 16.0, 4.5 - step)
    level.box(-15.2, shelf, -8.0, shelf + 0.6)
    level.polygon([(-8.0, shelf + 1.4), (3.0, 4.5), (2.0, 4.5), (-8.0, shelf + 2.0)])
    level.ball(-8.4, shelf - 0.75)
    level.star(13.6, 3.2)
    return level


# The camera of Far Shore: it waits while the ball rolls down to the bridge
# (a zoom that stays at 1, so that a second start leaves the view where it
# is), then the view moves right by 18 units (576 pixels, to the level's
# right wall) as the ball rolls on; the offset is where the screen's middle
# (512, 384) goes, so it moves left. The game puts a ball that gets 35 units
# from the middle back on its start, so the level ends at x 34.
FAR_SHORE_CAMERA = "data/camera/far_shore.xml"
FAR_SHORE_STEPS = [[("scale", "<Target>1</Target>", 1000)],
                   [("offset", '<Target x="%d" y="384" />' % (512 - 18 * 32), 2000)]]


def far_shore():
    # Wider than the screen: past the pit the road runs on beyond the
    # screen's right edge into a hole, deeper than a kick lifts the ball out
    # of. The shelf listens: the box that knocks the ball off lands on it and
    # starts the camera, which shows the far end, and there the cannon on
    # the last floor: hit, it blasts the ball up out of the hole to the star.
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
    # with the rope; the rope alone cannot: pulled harder than a link holds,
    # for good and not for a moment (a steady overload breaks a link every
    # time, where a blow breaks one only now and then), it breaks, the door
    # swings down and the ball falls to the star.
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
    hook = (x, post_top - 3.0)
    level.wall_pin(x, hook[1] + 0.1)
    level.wall_pin(x, post_top + 0.05)
    level.rope([hook, (x, post_top + 0.1)], removeable=False)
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
    ("first_roll", 1, first_roll, "Bridge the pit, then drop a box on the ball.",
     "Tee silta ja pudota laatikko pallon päälle.", "Ensimmäinen vieritys"),
    ("two_heights", 1, two_heights, "Take both stars: one is behind the crate.",
     "Kerää molemmat tähdet: toinen on laatikon takana.", "Kaksi korkeutta"),
    ("mind_the_gap", 1, mind_the_gap, "Lay a plank over the pit, then roll.",
     "Aseta lankku kuopan yli ja vieritä.", "Varo kuoppaa"),
    ("line_bridge", 1, line_bridge, "One line over the pit is a bridge too.",
     "Yksi viiva kuopan yli on myös silta.", "Viivasilta"),
    ("wake_up", 1, wake_up, "The ball sleeps until you draw.",
     "Pallo nukkuu, kunnes piirrät.", "Herätys"),
    ("sparks", 1, sparks_level, "Lay the plank: the far floor answers.",
     "Aseta lankku: kaukainen lattia vastaa.", "Kipinät"),
    ("pin_and_rope", 2, pin_and_rope, "Right click the rope to let the bridge down.",
     "Napsauta köyttä oikealla, niin silta laskeutuu.", "Nasta ja köysi"),
    ("clockwork", 2, clockwork, "The film bars come and go. Bridge the pit.",
     "Filmipalkit tulevat ja menevät. Tee silta.", "Kellopeli"),
    ("rocket", 2, rocket, "Watch the rocket go, then bridge the pit.",
     "Katso raketin lähtöä ja tee sitten silta.", "Raketti"),
    ("cannon", 2, cannon_level, "Drop a box on the cannon, and bridge the pit.",
     "Pudota laatikko tykin päälle ja tee silta.", "Tykki"),
    ("long_jump", 2, long_jump, "A wider pit needs a longer plank.",
     "Leveämpi kuoppa vaatii pidemmän lankun.", "Pituushyppy"),
    ("steep_drop", 2, steep_drop, "The far floor lies lower.",
     "Kaukainen lattia on alempana.", "Jyrkkä pudotus"),
    ("star_rain", 2, star_rain, "Three stars lie on the way.",
     "Kolme tähteä on matkan varrella.", "Tähtisade"),
    ("crate_road", 3, crate_road, "The gate will not be pushed. Something up on the wall is listening.",
     "Porttia ei saa työnnettyä. Jokin seinällä kuuntelee.", "Kello ja portti"),
    ("windy", 3, windy, "Every stroke feeds the wind. Count them, and mind the order.",
     "Jokainen veto ruokkii tuulta. Laske ne ja mieti järjestys.", "Tuulinen"),
    ("open_the_way", 3, open_the_way, "The crate is in the way, and the pit wants filling.",
     "Laatikko on tiellä, ja kuoppa kaipaa täytettä.", "Avaa tie"),
    ("deep_and_wide", 3, deep_and_wide, "At fifteen seconds it all starts again. Plan before you start.",
     "Viidentoista sekunnin kohdalla kaikki alkaa alusta. Suunnittele ensin.", "Kilpa kellon kanssa"),
    ("line_and_crate", 3, line_and_crate, "The rocket is tied. Give it a road before you let it go.",
     "Raketti on sidottu. Anna sille tie ennen kuin päästät sen irti.", "Rakettikärry"),
    ("grand_tour", 3, grand_tour, "Pins, a bell, a gate: one thing after another.",
     "Nastat, kello, portti: yksi asia kerrallaan.", "Suuri kierros"),
    ("hanging_plank", 3, hanging_plank, "A pin can be a hinge. What swings hard enough?",
     "Nasta voi olla sarana. Mikä heilahtaa tarpeeksi lujaa?", "Keinu"),
    ("rope_bridge", 3, rope_bridge, "Every pin can hold a rope. One rope, or two?",
     "Jokainen nasta pitää köyttä. Yksi köysi vai kaksi?", "Köysisilta"),
    ("ring_ride", 3, ring_ride, "The ball is too small for the grate. Make it bigger.",
     "Pallo on liian pieni ritilälle. Tee siitä isompi.", "Rengaskyyti"),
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
    with open(os.path.join(camera, os.path.basename(FAR_SHORE_CAMERA)), "w", newline="\n") as f:
        f.write(camera_animation(FAR_SHORE_STEPS))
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
