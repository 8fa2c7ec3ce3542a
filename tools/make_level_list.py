#!/usr/bin/env python3
"""Writes data/level_list.xml, the shipped order of the game's levels.

Positions start at 1; the version rises when the order changes, so that an
older player's copy only carries its progress over.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
VERSION = 3

LEVELS = [
    ("data/levels/tutorial_draw_a_box.xml", "Draw a Box"),
    ("data/levels/first_roll.xml", "First Roll"),
    ("data/levels/two_heights.xml", "Two Heights"),
    ("data/levels/mind_the_gap.xml", "Mind the Gap"),
    ("data/levels/line_bridge.xml", "Ring Road"),
    ("data/levels/wake_up.xml", "Hold On"),
    ("data/levels/sparks.xml", "Let Go"),
    ("data/levels/pin_and_rope.xml", "Pin and Rope"),
    ("data/levels/clockwork.xml", "Clockwork"),
    ("data/levels/rocket.xml", "Rocket"),
    ("data/levels/cannon.xml", "Cannon"),
    ("data/levels/long_jump.xml", "Long Jump"),
    ("data/levels/steep_drop.xml", "Steep Drop"),
    ("data/levels/star_rain.xml", "Star Rain"),
    ("data/levels/crate_road.xml", "Bell and Gate"),
    ("data/levels/windy.xml", "Windy"),
    ("data/levels/open_the_way.xml", "Open the Way"),
    ("data/levels/deep_and_wide.xml", "Against the Clock"),
    ("data/levels/line_and_crate.xml", "Rocket Cart"),
    ("data/levels/grand_tour.xml", "Grand Tour"),
    ("data/levels/hanging_plank.xml", "The Swing"),
    ("data/levels/rope_bridge.xml", "Rope Bridge"),
    ("data/levels/ring_ride.xml", "Ring Ride"),
    ("data/levels/far_shore.xml", "Far Shore"),
    ("data/levels/two_pins.xml", "Two Pins"),
    ("data/levels/breaking_point.xml", "Breaking Point"),
]

if __name__ == "__main__":
    lines = ['<LevelList show_map="1" version="%d" >' % VERSION]
    for position, (filename, name) in enumerate(LEVELS, start=1):
        lines.append('  <Level completed="0" filename="%s" island_id="0" level_name="%s" position="%d" >'
                     % (filename, name, position))
        lines.append("  </Level>")
    lines.append("</LevelList>")
    with open(os.path.join(ROOT, "data", "level_list.xml"), "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
