#!/usr/bin/env python3
"""Writes a busy level: one of our levels with 100 more crates (its own
crate, copied) in ten loose rows above the floor, so they fall, knock into
each other and settle. Usage: busy_level.py SOURCE_LEVEL OUT_FILE [CRATES]"""
import re
import sys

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
