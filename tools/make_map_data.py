#!/usr/bin/env python3
"""Writes the level map of the game's own levels under data/map/:

  map_data.xml              the graph: one node per level, the islands'
                            harbours, the paths between them
  island_data.xml           the islands on the sea map and the stars that open them
  sea_routes.xml            the sailing routes: island to island, exit to island
  islands_and_cameras.xml   which camera file serves which island
  camera_sea.xml, camera_island<N>.xml   the camera files
  map_colors.xml            the inks of the player's map sketches

Everything follows from ISLANDS and LEVELS below. Adding a level is one
line in LEVELS (after its line in make_level_list.py): it is placed after the
island's last level, joined to it by a path. Every level of the level list
must be placed; an island must open at a star count below what the levels
of the islands before it give (their collectables are counted from the level
files), so that a player who misses a star still goes on. File names are lower case: the map's caches look files up so.

Usage: make_map_data.py [output folder]   (default: data/map)
"""
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
sys.path.insert(0, HERE)
import make_level_list  # noqa: E402

# number, stars to open it, its place on the sea map.
ISLANDS = [
    (1, 0, (260, 520)),
    (2, 6, (600, 300)),
    (3, 13, (900, 560)),
]

# island, level file: the island's levels in the order of their paths.
LEVELS = [
    (1, "data/levels/tutorial_draw_a_box.xml"),
    (1, "data/levels/first_roll.xml"),
    (1, "data/levels/two_heights.xml"),
    (1, "data/levels/mind_the_gap.xml"),
    (1, "data/levels/line_bridge.xml"),
    (1, "data/levels/wake_up.xml"),
    (1, "data/levels/sparks.xml"),
    (2, "data/levels/pin_and_rope.xml"),
    (2, "data/levels/clockwork.xml"),
    (2, "data/levels/rocket.xml"),
    (2, "data/levels/cannon.xml"),
    (2, "data/levels/long_jump.xml"),
    (2, "data/levels/steep_drop.xml"),
    (2, "data/levels/star_rain.xml"),
    (3, "data/levels/crate_road.xml"),
    (3, "data/levels/windy.xml"),
    (3, "data/levels/open_the_way.xml"),
    (3, "data/levels/deep_and_wide.xml"),
    (3, "data/levels/line_and_crate.xml"),
    (3, "data/levels/grand_tour.xml"),
    (3, "data/levels/hanging_plank.xml"),
    (3, "data/levels/rope_bridge.xml"),
    (3, "data/levels/ring_ride.xml"),
    (3, "data/levels/far_shore.xml"),
    (3, "data/levels/two_pins.xml"),
    (3, "data/levels/breaking_point.xml"),
]

# Where an island's harbour stands and how its levels step away from it.
HARBOUR_POSITION = (300, 560)
STEP = (230, -60)
WAVE = 90
# The rightmost x a level's box may stand at: its flag and road are
# drawings, and a drawing that starts right of 2048 is logged as corrupted.
DRAWING_MAX_X = 1910

INKS = [(40, 52, 160), (178, 34, 52), (34, 110, 58), (112, 66, 32)]
ROUTE_INK = (58, 58, 68)
BRUSH = "data/gfx/quillo_brush.xml"


def fail(message):
    sys.exit("make_map_data.py: " + message)


def count_stars(level_file):
    with open(os.path.join(ROOT, level_file), encoding="utf-8") as f:
        return len(re.findall(r"<Collectable\b", f.read()))


def check():
    listed = [name for name, _ in make_level_list.LEVELS]
    placed = [name for _, name in LEVELS]
    for name in listed:
        if name not in placed:
            fail("%s is in the level list but on no island" % name)
    for name in placed:
        if name not in listed:
            fail("%s is on an island but not in the level list" % name)
        if placed.count(name) > 1:
            fail("%s is placed twice" % name)
    numbers = [number for number, _, _ in ISLANDS]
    if len(numbers) < 3 or ISLANDS[0][1] != 0:
        fail("at least three islands, the first open from the start")
    for island, _ in LEVELS:
        if island not in numbers:
            fail("island %d is not described" % island)
    reachable = 0
    for number, stars, _ in ISLANDS:
        # A star or more to spare: a player who misses one still goes on.
        if stars > 0 and stars >= reachable:
            fail("island %d opens at %d stars; the islands before it give %d, none to spare" %
                 (number, stars, reachable))
        reachable += sum(count_stars(name) for island, name in LEVELS if island == number)


def layout():
    """Nodes (file, x, y, type, island) and connections (first, second).

    Each island's road runs from its harbour (type 1, a way to the sea),
    where a ball that comes from the sea is put and from which the first
    level opens, through its levels to its sea exit (type 3) beside the
    last level. Island 1, where a new player starts on its first level,
    has only the boat at the end of its road: a type-1 node, which the map
    shows there as the exit, and on which a ball that comes back from the
    sea is put. Boats have no file: the level list's entry 0 has none
    either, so the maintenance command finds both sides in step."""
    nodes = []
    connections = []

    def place(step, name, kind, number, step_x):
        x = HARBOUR_POSITION[0] + step_x * step
        y = HARBOUR_POSITION[1] + STEP[1] * step + (0 if step == 0 else WAVE if step % 2 == 0 else -WAVE)
        nodes.append((name, x, y, kind, number))
        return len(nodes) - 1

    for number, _, _ in ISLANDS:
        names = [name for island, name in LEVELS if island == number]
        # A long island's levels stand closer, so that every one stays within
        # the x the drawings accept (a drawing that starts right of it is
        # logged as corrupted).
        step_x = min(STEP[0], (DRAWING_MAX_X - HARBOUR_POSITION[0]) // len(names))
        previous = None if number == 1 else place(0, "", 1, number, step_x)
        for step, name in enumerate(names, 1):
            current = place(step, name, 0, number, step_x)
            if previous is not None:
                connections.append((previous, current))
            previous = current
        boat = place(len(names) + 1, "", 1 if number == 1 else 3, number, step_x)
        connections.append((previous, boat))
    return nodes, connections


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def write(folder, name, lines):
    with open(os.path.join(folder, name), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def map_data(nodes, connections):
    lines = ["<MapData>"]
    for i, (name, x, y, kind, island) in enumerate(nodes):
        lines.append('  <LevelEntry id="%d" type="%d" island_id="%d" >' % (i, kind, island))
        lines.append("    <LevelFilename>%s</LevelFilename>" % escape(name))
        lines.append('    <GfxPosition x="%d" y="%d" />' % (x, y))
        lines.append("    <StarAmount>0</StarAmount>")
        lines.append("  </LevelEntry>")
    for first, second in connections:
        lines.append('  <Connection id_first="%d" id_second="%d" />' % (first, second))
    lines.append("</MapData>")
    return lines


def island_data():
    lines = ["<IslandData>"]
    for number, stars, (x, y) in ISLANDS:
        lines.append('  <IslandEntry island_id="%d" star_amount="%d" >' % (number, stars))
        lines.append("    <ImageFile>data/gfx/map/island%d.xml</ImageFile>" % number)
        lines.append('    <GfxPosition x="%d" y="%d" />' % (x, y))
        # Island 3's lock a little east, so that its number (drawn up and
        # left of the lock) stands over island 3, not on island 2's shore.
        lines.append('    <LockPosition x="%d" y="-40" />' % (32 if number == 3 else 0))
        lines.append('    <TextPosition x="0" y="60" />')
        lines.append("  </IslandEntry>")
    lines.append("</IslandData>")
    return lines


def route_points(start, end):
    """A gently bowed line, a point every 12 pixels or so."""
    (x0, y0), (x1, y1) = start, end
    length = math.hypot(x1 - x0, y1 - y0)
    n = max(2, int(length / 12))
    nx, ny = (-(y1 - y0) / length, (x1 - x0) / length) if length else (0, 0)
    points = []
    for i in range(n + 1):
        t = i / n
        bow = math.sin(t * math.pi) * length * 0.12
        points.append("%.2f,%.2f;" % (x0 + (x1 - x0) * t + nx * bow, y0 + (y1 - y0) * t + ny * bow))
    return "".join(points)


def route(first, second, start, end):
    r, g, b = ROUTE_INK
    return ['  <SeaRoute island1="%d" island2="%d" >' % (first, second),
            '    <DrawData version="1.3.1" is_erasable="0" >',
            '      <Color r="%d" g="%d" b="%d" a="255" />' % (r, g, b),
            "      <BrushFile>%s</BrushFile>" % BRUSH,
            '      <CenterPoint x="0" y="0" />',
            "      <Points><DrawData>%s</DrawData></Points>" % route_points(start, end),
            "    </DrawData>",
            "  </SeaRoute>"]


def sea_routes():
    lines = ["<SeaRoutesHandler>"]
    for i, (number, _, place) in enumerate(ISLANDS):
        # From the island's exit out to the island's place on the sea.
        lines += route(10 * number + 2, number, (place[0] - 60, place[1] + 50), place)
        if i + 1 < len(ISLANDS):
            lines += route(number, ISLANDS[i + 1][0], place, ISLANDS[i + 1][2])
    lines.append("</SeaRoutesHandler>")
    return lines


def camera(low, high, scale):
    return ["<MouseMoveCamera>",
            '  <WindowSize x="1024" y="768" />',
            '  <MoveBuffer x="60" y="50" />',
            '  <MaxSpeed x="14" y="14" />',
            '  <Acceleration x="1.5" y="1.5" />',
            '  <CameraRectLow x="%g" y="%g" />' % low,
            '  <CameraRectHigh x="%g" y="%g" />' % high,
            "  <CameraScale>%g</CameraScale>" % scale,
            "</MouseMoveCamera>"]


def island_camera(nodes, number):
    """The camera offsets that keep every node of the island on screen. The
    offset is where the view is centred on the screen: a node at (x, y) is in
    the middle with the offset (1024 - x, 768 - y)."""
    xs = [1024 - x for _, x, _, _, island in nodes if island == number]
    ys = [768 - y for _, _, y, _, island in nodes if island == number]
    return camera((min(xs) - 150, min(ys) - 115), (max(xs) + 150, max(ys) + 115), 1)


def cameras(folder, nodes):
    rows = ['  <IslandCameraData island_id="0" camera_filename="data/map/camera_sea.xml" stars_low="0" '
            'stars_high="100000" />']
    # The sea view lies on the screen as it is: the view centred on the middle.
    write(folder, "camera_sea.xml", camera((512, 384), (512, 384), 1))
    for number, _, _ in ISLANDS:
        name = "camera_island%d.xml" % number
        write(folder, name, island_camera(nodes, number))
        rows.append('  <IslandCameraData island_id="%d" camera_filename="data/map/%s" stars_low="0" '
                    'stars_high="100000" />' % (number, name))
    write(folder, "islands_and_cameras.xml", ["<IslandsAndCameras>"] + rows + ["</IslandsAndCameras>"])


def map_colors():
    lines = ["<ColorScheme>", "  <CurrentColor>0</CurrentColor>"]
    lines += ['  <Color r="%d" g="%d" b="%d" a="255" />' % ink for ink in INKS]
    return lines + ["</ColorScheme>"]


def main():
    check()
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "data", "map")
    os.makedirs(folder, exist_ok=True)
    nodes, connections = layout()
    write(folder, "map_data.xml", map_data(nodes, connections))
    write(folder, "island_data.xml", island_data())
    write(folder, "sea_routes.xml", sea_routes())
    cameras(folder, nodes)
    write(folder, "map_colors.xml", map_colors())


if __name__ == "__main__":
    main()
