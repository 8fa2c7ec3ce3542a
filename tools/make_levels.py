#!/usr/bin/env python3
"""Writes the game's five levels as level documents (root "Level", version
"1.8.0") into data/levels/:

  first_roll.xml    the ball waits on a shelf above a slope, the star lies at
                    the foot of it: drop a box on the ball to set it rolling
  two_heights.xml   a star over the slope and one low at the end behind a
                    crate the ball has to push aside
  mind_the_gap.xml  a pit in the floor before the star: lay a plank over
                    it, then set the ball rolling
  pin_and_rope.xml  a drawbridge stands on its pin at the edge of the pit,
                    tied up by a rope to a pin on the wall: erase the rope
                    (right button) to let the bridge down over the pit,
                    then set the ball rolling
  wake_up.xml       whatever the player draws, the level's event gives the
                    ball a push (a box on it still does too)

Coordinates are world units (32 pixels a unit, y downwards, the origin at
pixel 512, 584); the visible play field runs from x -16 to 16 and y -18 to
5.7. Level bodies are static (density 0) and drawn in the pencil look of our
brush, the ball and the stars use their sprites. A rope is stored by its
points (the older "RopeBody" form): the game lays it out in pieces when
the level loads, and the wall pins then tie its ends. Every script line a
level runs is one the level-script gate lets pass.

The output is the same every run. Python 3 standard library only. A level
that changes needs its recorded solution made again (the tests replay it):
see quillo_full/flow/levelplay/tests/solutions_program_test.cpp.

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
BRUSH = "data/gfx/quillo_brush.xml"
PAPER = "data/gfx/paper.png"
PAPER_SIZE = (1024, 768)


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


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
    for y in range(h):
        dy = (y - h / 2) / (h / 2)
        row = bytearray()
        for x in range(w):
            dx = (x - w / 2) / (w / 2)
            shade = int(10 * (dx * dx + dy * dy) / 2) + tile[(y % 64) * 64 + (x % 64)]
            row += bytes((max(0, 247 - shade), max(0, 243 - shade), max(0, 230 - shade)))
        rows.append(bytes(row))
    write_png(path, w, h, rows)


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
        self.seed = 1

    def polygon(self, points, density=0.0, friction=0.6, colour=INK, game_id=""):
        """A body of one convex polygon (at most 8 corners, world units)."""
        origin = centroid(points)
        self.seed += 1
        self.bodies.append(("polygon", origin, points, density, friction, colour, game_id, self.seed))

    def box(self, x0, y0, x1, y1, **kw):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], **kw)

    def ball(self, x, y):
        self.bodies.append(("ball", (x, y)))

    def star(self, x, y, radius=1.0):
        self.stars.append((x, y, radius))

    def wall_pin(self, x, y, radius=0.25):
        self.wall_pins.append((x, y, radius))

    def rope(self, points, colour=HEMP, removeable=True):
        """A rope along the points (world units), laid out in pieces of one
        unit from the first point; what is left short of a piece at the end
        is not made. A removeable rope the player may erase."""
        number = len(self.ropes) + 1
        self.ropes.append((("removeable_" if removeable else "") + "da_rope_%d" % number, points, colour))

    def event(self, name, script):
        self.events.append((name, script))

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
        _, origin, points, density, friction, colour, game_id, seed = body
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
                "          <GameSpecificData>%s</GameSpecificData>\n" % game_id +
                "          <InitialRotation>0</InitialRotation>\n"
                "          <CenterPoint x=\"%s\" y=\"%s\" />\n" % (num(fx), num(fy)) +
                drawing(points, colour, seed, 10) +
                "        </Gfx>\n"
                "      </Body>\n")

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
        out.append("  </Events>\n  <Collectables>\n")
        for x, y, r in self.stars:
            out.append("    <Collectable gfx_file=\"data/gfx/collectable.xml\" >\n"
                       "      <Position x=\"%s\" y=\"%s\" />\n      <Radius>%s</Radius>\n"
                       "    </Collectable>\n" % (num(x), num(y), num(r)))
        out.append("  </Collectables>\n  <WallPins>\n")
        for x, y, r in self.wall_pins:
            out.append("    <WallPin gfx_file=\"data/gfx/pin_02.xml\" >\n"
                       "      <Position x=\"%s\" y=\"%s\" />\n      <Radius>%s</Radius>\n"
                       "    </WallPin>\n" % (num(x), num(y), num(r)))
        out.append("  </WallPins>\n  <ForceObjects>\n  </ForceObjects>\n  <UserPins>\n  </UserPins>\n")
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


def frame(level, pit=None, far_floor=4.5):
    """The floor and the two side walls every level stands in; a pit (from,
    to) splits the floor, with its own bottom below the screen's edge. The
    floor beyond the pit may lie lower (its top at far_floor)."""
    if pit:
        level.box(-16.0, 4.5, pit[0], 5.5)
        level.box(pit[1], far_floor, 16.0, 5.5)
        level.box(pit[0] - 0.5, 7.0, pit[1] + 0.5, 7.6)
    else:
        level.box(-16.0, 4.5, 16.0, 5.5)
    level.box(-16.0, -12.0, -15.2, 4.5)
    level.box(15.2, -12.0, 16.0, far_floor)


def shelf_and_slope(level, gap=0.0, ball_x=-8.4):
    """The ball's shelf at the top left, and below its right edge (or after
    a gap and a landing) the slope to the floor."""
    level.box(-14.0, -4.0, -8.0, -3.4)
    start = -8.0
    if gap > 0:
        start = -8.0 + gap
        level.box(start, -4.0, start + 2.0, -3.4)
        start += 2.0
    level.polygon([(start, -2.6), (start + 12.0, 4.5), (start + 11.0, 4.5), (start, -2.0)])
    level.ball(ball_x, -4.75)


def first_roll():
    level = Level("First Roll", "Drop a box on the ball and let it roll to the star.")
    frame(level)
    shelf_and_slope(level)
    level.star(9.0, 3.5)
    return level


def two_heights():
    level = Level("Two Heights", "One star on the way down, one behind the crate.")
    frame(level)
    shelf_and_slope(level)
    level.star(-1.5, -0.6)
    level.box(9.8, 3.0, 11.3, 4.5, density=0.4, friction=0.3, colour=WOOD)
    level.star(13.2, 3.6, 1.2)
    return level


def mind_the_gap():
    level = Level("Mind the Gap", "Lay a plank over the pit, then set the ball rolling.")
    # Wide enough that the ball, fast off the slope, cannot jump it.
    frame(level, pit=(6.0, 10.5))
    shelf_and_slope(level)
    level.star(12.8, 3.5)
    return level


def pin_and_rope():
    """The drawbridge: a plank on a pin at the near edge of the pit, leaning
    a little over it, held up by a rope to a pin on the wall behind. The pin
    at its foot lies in the floor too, so the plank turns through it; the
    pin at its top ties it to the rope's last piece. Erased, the rope lets
    the plank fall over the pit onto the lower floor beyond."""
    level = Level("Pin and Rope", "Erase the rope to let the drawbridge down, then set the ball rolling.")
    pit = (6.0, 9.5)
    frame(level, pit=pit, far_floor=4.85)
    shelf_and_slope(level)
    lean = math.radians(20.0)
    along = (math.sin(lean), -math.cos(lean))
    across = (math.cos(lean), math.sin(lean))
    foot = (5.8, 4.7)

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
    level.star(12.0, 3.6)
    return level


def wake_up():
    level = Level("Wake Up", "The ball sleeps until you draw. Then it is in a hurry.")
    frame(level)
    shelf_and_slope(level)
    level.star(2.0, 0.9)
    level.star(11.0, 3.5)
    level.event("event_drawanobject", "Game::PhysicsAddConstantForce( \"da_ball\", 3, 0, 0, 0, 0, 0 )")
    return level


LEVELS = [("first_roll.xml", first_roll), ("two_heights.xml", two_heights),
          ("mind_the_gap.xml", mind_the_gap), ("pin_and_rope.xml", pin_and_rope), ("wake_up.xml", wake_up)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "levels")
    os.makedirs(folder, exist_ok=True)
    gfx = os.path.join(folder, "..", "gfx")
    paper(os.path.join(gfx, "paper.png"))
    with open(os.path.join(gfx, "black_hole.xml"), "w", newline="\n") as f:
        f.write('<Sprite type="sprite_base">\n  <ImageFilename>%s</ImageFilename>\n'
                '  <ImageRect x="0" y="0" w="%d" h="%d"/>\n  <Z>1000</Z>\n</Sprite>\n' % ((PAPER,) + PAPER_SIZE))
    for name, make in LEVELS:
        with open(os.path.join(folder, name), "w", newline="\n") as f:
            f.write(make().xml())


if __name__ == "__main__":
    main()
