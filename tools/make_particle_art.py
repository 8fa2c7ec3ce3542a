#!/usr/bin/env python3
"""Writes the particle pictures of the level's effects, in the pencil look of
make_world_art.py. They are near white, because the effects tint them (grey
smoke, orange fire, yellow sparks):

  smoke_01 .. 05.png   32 x 32 puffs: a few soft overlapping pencil blobs
                       with scribbled edges, each puff its own shape
  spark_01 .. 05.png   8 x 16 streaks pointing down (a spark turns along its
                       motion), bright core, soft tail
  zetor.png            48 x 48 a round exhaust puff of pencil loops

Fixed seeds: the same bytes on every run. Python 3 standard library only.

Usage: make_particle_art.py [output folder]   (default: data/gfx in the repository)
"""
import math
import os
import sys

from make_world_art import Canvas, Rng, circle_path, disc

PAPER_WHITE = (250, 250, 246)
SOFT = (214, 214, 210)


def smoke(seed):
    rng = Rng(seed)
    c = Canvas(32, 32)
    blobs = []
    for i in range(4 + seed % 2):
        a = rng.between(0, 6.28)
        d = rng.between(2.0, 6.5) if i else 0.0
        blobs.append((16 + d * math.cos(a), 16 + d * math.sin(a), rng.between(6.0, 8.5) if i else 9.0))
    for cx, cy, r in blobs:
        soft = disc(cx, cy, r)
        c.fill(lambda x, y, s=soft, cx=cx, cy=cy, r=r: s(x, y) * (1 - 0.55 * math.hypot(x - cx, y - cy) / (r + 1)),
               PAPER_WHITE, 0.55, seed)
    for k, (cx, cy, r) in enumerate(blobs):
        c.stroke(circle_path(cx, cy, r - 0.5, 40, seed * 7 + k, overshoot=0.2), 1.1, SOFT, 0.55, seed + k)
    return c


def spark(seed):
    """A streak that thickens and brightens toward its head."""
    rng = Rng(seed)
    c = Canvas(8, 16)
    bend = rng.between(-0.6, 0.6)
    steps = 40
    for i in range(steps + 1):
        t = i / steps
        c.dab(4 + bend * t * t, 1.5 + 12.5 * t, 0.5 + 1.6 * t, (255, 255, 255), 0.08 + 0.3 * t * t, seed + i)
    return c


def zetor():
    c = Canvas(48, 48)
    c.fill(lambda x, y: disc(24, 24, 18)(x, y) * (1 - 0.6 * math.hypot(x - 24, y - 24) / 19), PAPER_WHITE, 0.5, 9)
    for k, r in enumerate((17, 12, 7)):
        c.stroke(circle_path(24 + k, 24 - k, r, 60, 40 + k, overshoot=0.25), 1.3, SOFT, 0.6, 50 + k)
    return c


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "gfx")
    os.makedirs(folder, exist_ok=True)
    pictures = {"smoke_%02d.png" % i: smoke(i) for i in range(1, 6)}
    pictures.update({"spark_%02d.png" % i: spark(20 + i) for i in range(1, 6)})
    pictures["zetor.png"] = zetor()
    for name, canvas in sorted(pictures.items()):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(canvas.png())


if __name__ == "__main__":
    main()
