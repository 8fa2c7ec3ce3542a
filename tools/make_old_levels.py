#!/usr/bin/env python3
"""Writes one small level in each of the three old level formats, each with a
twin in the current format that describes the same world, for the tests of
the old-format reader; the old levels also seed its fuzz target.

  level_1_1.xml       version "1.1": background an image name, the stars
                      straight under "Level", no pins
  level_1_2_0.xml     version "1.2.0": background an image name, then
                      "Collectables", "WallPins", "UserPins"
  level_1_2_5.xml     version "1.2.5": the background element
  twin_<name>.xml     the same level in version "1.8.0"

Every old body is one record: "shape" 0 box, 1 circle, 2 polygon; "Radius" is
the box's width and height or the circle's diameter in x. The twins write
each body as the current reader takes it (a box as a four-corner polygon
about its centre) with the world's defaults that the old reader gives every
body: friction 0.3, restitution 0.15 (physicsDefaultRestitution), density 1
(physicsDefaultDensity) or 0 when static.

Usage: make_old_levels.py [test data folder] [seed folder]
"""
import os
import sys

BACKGROUND = "data/gfx/paper.png"
STARS = [(3.0, -4.0), (-6.0, -9.0), (8.5, -2.0)]
WALL_PIN = ("data/gfx/pin_02.xml", (-2.0, -6.0))
USER_PIN = ("data/gfx/game_pin_01.xml", (5.0, -6.5))

# (id, shape, static, position, rotation, radius, corners, mass, friction)
BODIES = [
    ("old_floor", 0, 1, (0.0, 2.0), 0.0, (20.0, 1.0), None, 0.0, 0.9),
    ("old_box", 0, 0, (-4.0, -3.0), 0.25, (4.0, 2.0), None, 7.0, 0.1),
    ("old_wheel", 1, 0, (4.0, -3.0), 0.0, (3.0, 7.0), None, 3.0, 0.5),
    ("old_plate", 2, 0, (0.0, -8.0), 0.5, (0.0, 0.0), [(-1.5, -1.0), (1.5, -1.0), (1.5, 1.0), (-1.5, 1.0)], 0.0,
     0.3),
]


def vec(name, v, indent):
    return '%s<%s x="%g" y="%g"/>\n' % (indent, name, v[0], v[1])


def star(v, indent):
    return ('%s<Collectable gfx_file="data/gfx/collectable.xml">\n%s%s  <Radius>1</Radius>\n%s</Collectable>\n'
            % (indent, vec("Position", v, indent + "  "), indent, indent))


def pins(indent):
    return ('%s<WallPins>\n%s  <WallPin gfx_file="%s">\n%s%s    <Radius>0.3</Radius>\n%s  </WallPin>\n%s</WallPins>\n'
            '%s<UserPins>\n%s  <UserPin gfx_file="%s" removeable="0">\n%s%s    <Radius>0.5</Radius>\n'
            '%s  </UserPin>\n%s</UserPins>\n'
            % (indent, indent, WALL_PIN[0], vec("Position", WALL_PIN[1], indent + "    "), indent, indent, indent,
               indent, indent, USER_PIN[0], vec("Position", USER_PIN[1], indent + "    "), indent, indent, indent))


def old_body(number, body):
    gid, shape, static, pos, rot, radius, corners, mass, friction = body
    out = '    <Body id="%d" shape="%d" is_static="%d" collisionGroup="0">\n' % (number, shape, static)
    out += vec("Position", pos, "      ")
    out += "      <Rotation>%g</Rotation>\n" % rot
    out += vec("Radius", radius, "      ")
    out += vec("Velocity", (0, 0), "      ") + "      <AngularVelocity>0</AngularVelocity>\n"
    out += vec("Force", (0, 0), "      ") + "      <Torque>0</Torque>\n"
    out += "      <Friction>%g</Friction>\n      <Mass>%g</Mass>\n" % (friction, mass)
    out += "      <GameSpecificData>%s</GameSpecificData>\n" % gid
    if corners:
        out += "      <PolygonVertices>\n"
        for c in corners:
            out += vec("Vertex", c, "        ")
        out += "      </PolygonVertices>\n"
    return out + "    </Body>\n"


def old_world():
    out = '  <World iterations="10" damping="0.99">\n'
    for i, body in enumerate(BODIES, 1):
        out += old_body(i, body)
    out += "    <Joint/>\n    <Force/>\n    <CollisionGroup/>\n  </World>\n"
    return out


def old_level(version):
    out = '<Level version="%s">\n' % version
    if version < "1.2.1":
        out += "  <Background>%s</Background>\n" % BACKGROUND
    else:
        out += "  <Background>\n    <BackgroundFile>%s</BackgroundFile>\n  </Background>\n" % BACKGROUND
    if version == "1.1":
        for s in STARS:
            out += star(s, "  ")
    else:
        out += "  <Collectables>\n" + "".join(star(s, "    ") for s in STARS) + "  </Collectables>\n"
        out += pins("  ")
    return out + old_world() + "</Level>\n"


def shape_xml(kind, static, radius=None, corners=None):
    density = 0 if static else 1
    out = '          <Shape shape_type="%d">\n' % kind
    out += vec("LocalPosition", (0, 0), "            ")
    out += ("            <Friction>0.3</Friction>\n            <Restitution>0.15</Restitution>\n"
            "            <Density>%g</Density>\n" % density)
    if kind == 0:
        out += "            <Radius>%g</Radius>\n" % radius
    else:
        out += "            <Vertices>\n"
        for c in corners:
            out += vec("Vertex", c, "              ")
        out += "            </Vertices>\n"
    return out + "          </Shape>\n"


def twin_body(body):
    gid, shape, static, pos, rot, radius, corners, _, _ = body
    out = "      <Body>\n" + vec("Position", pos, "        ") + "        <Rotation>%g</Rotation>\n" % rot
    out += "        <Shapes>\n"
    if shape == 0:
        hx, hy = radius[0] / 2, radius[1] / 2
        out += shape_xml(2, static, corners=[(-hx, -hy), (hx, -hy), (hx, hy), (-hx, hy)])
    elif shape == 1:
        out += shape_xml(0, static, radius=radius[0] / 2)
    else:
        out += shape_xml(2, static, corners=corners)
    out += "        </Shapes>\n"
    out += "        <Gfx>\n          <GameSpecificData>%s</GameSpecificData>\n        </Gfx>\n" % gid
    return out + "      </Body>\n"


def twin(version):
    out = '<Level version="1.8.0">\n'
    out += "  <Background>\n    <BackgroundFile>%s</BackgroundFile>\n  </Background>\n" % BACKGROUND
    out += "  <Collectables>\n" + "".join(star(s, "    ") for s in STARS) + "  </Collectables>\n"
    if version != "1.1":
        out += pins("  ")
    # The current reader makes the bodies from the last one up.
    out += "  <World>\n    <Bodies>\n" + "".join(twin_body(b) for b in reversed(BODIES)) + "    </Bodies>\n  </World>\n"
    return out + "</Level>\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "quillo_full", "world", "tests", "data",
                                                              "oldlevels")
    seeds = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "fuzz", "seeds", "old_level_document")
    os.makedirs(data, exist_ok=True)
    os.makedirs(seeds, exist_ok=True)
    for version in ("1.1", "1.2.0", "1.2.5"):
        name = "level_%s.xml" % version.replace(".", "_")
        for folder in (data, seeds):
            with open(os.path.join(folder, name), "w") as out:
                out.write(old_level(version))
        with open(os.path.join(data, "twin_" + name), "w") as out:
            out.write(twin(version))


if __name__ == "__main__":
    main()
