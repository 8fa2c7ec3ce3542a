#!/usr/bin/env python3
"""The table of bench/run_all.sh from the figures it gathered in FOLDER:
Google Benchmark's JSON files (every repetition) and results.tsv (a key and
a value a line, a line per round). Usage: run_all_table.py FOLDER peer|nopeer"""
import json
import os
import re
import statistics
import sys

folder, peer = sys.argv[1], sys.argv[2] == "peer"

figures = {}
with open(os.path.join(folder, "results.tsv"), encoding="utf-8") as results:
    for line in results:
        key, value = line.rstrip("\n").split("\t")[:2]
        figures.setdefault(key, []).append(float(value))

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
for name in os.listdir(folder):
    if not name.endswith(".json"):
        continue
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        for run in json.load(f)["benchmarks"]:
            if run.get("run_type") != "iteration":
                continue
            figures.setdefault(run["run_name"], []).append(run["real_time"] * TO_MS[run["time_unit"]])
            # Counters of milliseconds as figures of their own, "NAME:COUNTER".
            for counter in ("own_cpu_ms", "cpu_ms"):
                if counter in run:
                    figures.setdefault(run["run_name"] + ":" + counter, []).append(run[counter])


def find(pattern):
    """The rounds of the one figure whose key matches the pattern."""
    keys = [k for k in figures if re.fullmatch(pattern, k)]
    return figures[keys[0]] if len(keys) == 1 else None


def spread(values, unit):
    if not values:
        return "-"
    def number(v):
        return "{:.0f}".format(v) if v >= 100 else "{:.1f}".format(v) if v >= 10 else "{:.2f}".format(v)

    parts = [min(values), statistics.median(values), max(values)]
    return " / ".join(number(v) for v in parts) + " " + unit


rows = []


def row(figure, ours, unit, reference=None, reference_name="", goal="-", check=None):
    """check(ours median, ratio or None) -> bool; met stays "-" without a goal
    and "?" when the goal needs a reference that is missing."""
    ratio = None
    if ours and reference:
        ratio = statistics.median(ours) / statistics.median(reference)
    if check is None:
        met = "-"
    elif not ours:
        met = "?"
    else:
        result = check(statistics.median(ours), ratio)
        met = "?" if result is None else "yes" if result else "no"
    reference_text = "-"
    if reference:
        reference_text = spread(reference, unit) + (" " + reference_name if reference_name else "")
    elif reference_name:
        reference_text = reference_name
    rows.append((figure, spread(ours, unit), reference_text, "-" if ratio is None else "{:.2f}x".format(ratio),
                 goal, met))


def at_most_ratio(limit):
    return lambda value, ratio: None if ratio is None else ratio <= limit


def at_most(limit):
    return lambda value, ratio: value <= limit


peer_name = "peer" if peer else "(no peer)"
# Each state against the peer game in the same state, measured in the same
# rounds: its title screen, a level of its own at rest, that level paused,
# 100 falling boxes of its own, a stroke dragged on its first screen.
GOALS = {("menu", "quillo_opengl"): 6.0, ("menu", "quillo_full"): 2.0,
         ("paused", "quillo_opengl"): 10.0, ("paused", "quillo_full"): 2.0,
         ("level", "quillo_opengl"): 1.0, ("level", "quillo_full"): 1.0,
         ("busy", "quillo_opengl"): 6.0, ("busy", "quillo_full"): 3.0,
         ("drag", "quillo_opengl"): 8.0, ("drag", "quillo_full"): 3.0}
for state, name in (("menu", "idle CPU, menu"), ("paused", "idle CPU, paused level"),
                    ("level", "idle CPU, level at rest"), ("busy", "busy level CPU (100 crates, 0.5-5 s)"),
                    ("drag", "drawing a stroke CPU")):
    reference = find(r"cpu\.peer\.%s" % state)
    for program in ("quillo_opengl", "quillo_full"):
        limit = GOALS[(state, program)]
        row("%s, %s" % (name, program), find(r"cpu\.%s\.%s" % (program, state)), "%", reference, peer_name,
            "<= %.0fx peer" % limit, at_most_ratio(limit))
for program in ("quillo_opengl", "quillo_full"):
    row("start to first frame, %s" % program, find(r"start\.%s" % program), "ms")
    row("own start cost, %s" % program, find(r"own\.%s" % program), "ms", goal="<= 30 ms", check=at_most(30.0))
for own in (0, 1):
    kind = "own textures" if own else "shared texture"
    one_thousand = find(r"BM_Frame/sprites:1000/own_textures:%d/moving:1/atlas:1.*" % own)
    for count in (100, 1000, 5000):
        ours = find(r"BM_Frame/sprites:%d/own_textures:%d/moving:1/atlas:1.*" % (count, own))
        if count == 5000 and one_thousand:
            # Linear: five times the 1,000 sprites' frame.
            five = [5 * v for v in one_thousand]
            row("sprite frame, 5,000, %s" % kind, ours, "ms", five, "(5x 1,000)", "linear (<= 1.1x)",
                at_most_ratio(1.1))
        elif count == 1000 and own:
            row("sprite frame, 1,000, %s" % kind, ours, "ms", goal="<= 8 ms", check=at_most(8.0))
        else:
            row("sprite frame, {:,}, {}".format(count, kind), ours, "ms")
SIZES = ((29, "10 KB"), (2900, "1 MB"), (29000, "10 MB"))
for bodies, size in SIZES:
    # A file in the form the game writes and reads, against pugixml's load_file.
    row("XML file read, %s" % size, find(r"BM_ReadFile/bodies:%d" % bodies), "ms",
        find(r"BM_Pugi_ReadFile/bodies:%d" % bodies), "pugixml", "<= 1.5x pugixml", at_most_ratio(1.5))
for bodies, size in SIZES:
    row("XML read of a compact string, %s" % size, find(r"BM_ReadCompactString/bodies:%d" % bodies), "ms",
        find(r"BM_Pugi_ReadCompactString/bodies:%d" % bodies), "pugixml")
for compact, form in ((0, ""), (1, " compact")):
    for bodies, size in SIZES:
        row("XML%s write, %s" % (form, size), find(r"BM_WriteString/bodies:%d/compact:%d" % (bodies, compact)), "ms",
            find(r"BM_Pugi_WriteString/bodies:%d/compact:%d" % (bodies, compact)), "pugixml", "<= 1.2x pugixml",
            at_most_ratio(1.2))
for bodies in (10, 100, 1000):
    # At 1,000 the level world stops stepping once 4,096 contacts are
    # touching (its overload rule): it does less work than bare Box2D.
    froze = " (level world froze at 4,096 contacts)" if bodies == 1000 else ""
    row("world step x240, {:,} bodies{}".format(bodies, froze), find(r"LevelWorldPile/bodies:%d(/.*)?" % bodies), "ms",
        find(r"BareBox2DPile/bodies:%d(/.*)?" % bodies), "bare Box2D")
row("stroke release to body, 64 points", find(r"StrokeToBody/64.*"), "ms", goal="<= 1 ms", check=at_most(1.0))
for library, program in (("opengl", "quillo_opengl"), ("d3d", "quillo_full")):
    # Mouse-up to the end of the next present; our own work is the main
    # thread's CPU time (llvmpipe draws on threads of its own).
    row("stroke release in the game, own work, %s" % program,
        find(r"BM_StrokeRelease/%s/iterations:\d+/manual_time:own_cpu_ms" % library), "ms", goal="<= 1 ms", check=at_most(1.0))
    row("  the same pass, wall time", find(r"BM_StrokeRelease/%s/iterations:\d+/manual_time" % library), "ms")
row("PNG level load, 100 bodies", find(r"LoadPngLevel.*"), "ms")
for kind in ("clicks", "strokes"):
    # Headless: no controller takes the actions, the player's own cost.
    row("replay of a 32 MiB solution (%s), longest frame, player alone" % kind, find(r"replay\.%s" % kind), "ms",
        goal="<= 100 ms", check=at_most(100.0))
    row("  of it freeing the finished player (%s)" % kind, find(r"replayfree\.%s" % kind), "ms")
row("software device, 300 turned 64x64 sprites", find(r"BM_FrameTurnedSprites/64/300.*"), "ms", goal="<= 6 ms",
    check=at_most(6.0))
row("software device, 300 upright 64x64 sprites", find(r"BM_FrameUprightSprites/64/300.*"), "ms")
for program in ("quillo_opengl", "quillo_full"):
    row("private memory written in a level, %s" % program, find(r"dirty\.%s" % program), "MiB", goal="<= 64 MiB",
        check=at_most(64.0))
    row("private memory in a level (with unshared library pages), %s" % program, find(r"private\.%s" % program),
        "MiB")
    row("shared memory in a level, %s" % program, find(r"shared\.%s" % program), "MiB")

for level, name in (("ours", "line_and_crate"), ("crates", "100 crates falling"), ("stars", "20,000 stars"),
                    ("oldstars", "20,000 stars in an old level")):
    for program in ("quillo_opengl", "quillo_full"):
        row("TERM to the end, %s, %s" % (name, program), find(r"term\.%s\.%s" % (program, level)), "ms",
            goal="<= 1000 ms", check=at_most(1000.0))

header = ("figure", "ours (min / median / max)", "reference", "ratio", "goal", "met")
widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
# A Markdown table, so the README can hold it as it stands.
print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
print("|-" + "-|-".join("-" * w for w in widths) + "-|")
for r in rows:
    print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
