#!/usr/bin/env python3
"""Writes a busy level: one of our levels with 100 more crates (its own
crate, copied) in ten loose rows above the floor, so they fall, knock into
each other and settle. Usage: busy_level.py SOURCE_LEVEL OUT_FILE [CRATES]
busy_level.py --peer OUT_FILE [BOXES] writes the same scene in the peer
game's level format: a floor, its token and goal, and BOXES (default 100)
boxes in ten loose rows above the floor; with 0 boxes, three boxes lie on
the floor from the start (a level at rest)."""
import re
import sys


def peer_level(out, boxes):
    # The peer's text format: "S<kind><colour>: x,y ..." a stroke; f the
    # ground, t the player's token, g the goal; an 800 x 480 window.
    lines = ["Title: bench", "Author: bench", "Background: ",
             "Sf3: 10,470 790,470 790,478 10,478 10,470",
             "St0: 50,458 62,458 62,469 50,469 50,458",
             "Sg1: 720,458 732,458 732,469 720,469 720,458"]

    def box(x, y, size=24):
        return "S3: %d,%d %d,%d %d,%d %d,%d %d,%d" % (x, y, x + size, y, x + size, y + size, x, y + size, x, y)

    if boxes == 0:
        lines += [box(200 + i * 150, 445) for i in range(3)]
    for i in range(boxes):
        row, col = divmod(i, 10)
        lines.append(box(80 + col * 62 + (row % 2) * 12, 20 + row * 40))
    open(out, "w", encoding="utf-8").write("\n".join(lines) + "\n")


if sys.argv[1] == "--peer":
    peer_level(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 100)
    sys.exit(0)

source, out = sys.argv[1], sys.argv[2]
crates = int(sys.argv[3]) if len(sys.argv) > 3 else 100
text = open(source, encoding="utf-8").read()
bodies = re.findall(r"\n      <Body .*?\n      </Body>", text, re.S)
# The crate: the dynamic box that carries a drawing.
crate = next(b for b in bodies if re.search(r"<Density>0\.[1-9]", b) and "drawing_collection" in b)
copies = []
for i in range(crates):
    row, col = divmod(i, 10)
    x = -13.5 + col * 1.6 + (row % 2) * 0.4
    y = 2.5 - row * 1.45
    copies.append(re.sub(r'<Position x="[^"]*" y="[^"]*" />', f'<Position x="{x:.2f}" y="{y:.2f}" />', crate, count=1))
at = text.index("\n    </Bodies>")
open(out, "w", encoding="utf-8").write(text[:at] + "".join(copies) + text[at:])
