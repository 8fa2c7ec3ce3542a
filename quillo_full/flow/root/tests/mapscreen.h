// The level map of the real programs as a player sees it, for tests that
// drive the game with xdotool and judge it by screenshots: island 1 opened
// with the camera at rest on the ball's level, which it brings to the
// middle of the screen. Window pixels.
#ifndef QUILLO_FLOW_TESTS_MAPSCREEN_H
#define QUILLO_FLOW_TESTS_MAPSCREEN_H

#include "quillo_full/flow/root/tests/gameprogram.h"

#include "kest/testing/frame.h"

namespace quillo_test {

// The ball's level, in the middle.
const int MAP_BALL_X = 512;
const int MAP_BALL_Y = 384;
// Level 2's box while the ball sits on level 1's (230 right and 120 down
// of it on the map).
const int LEVEL_2_BOX_X = MAP_BALL_X + 230;
const int LEVEL_2_BOX_Y = MAP_BALL_Y + 120;
// Somewhere on the island's sand that no box, road or ball covers, away
// from the edges where the pointer moves the camera.
const int MAP_QUIET_X = 640;
const int MAP_QUIET_Y = 620;

inline bool IsMapSea(const kest_test::SColour& c) { return c.b > c.r + 40 && c.b > c.g + 10 && c.r > 110 && c.r < 190; }
inline bool IsMapSand(const kest_test::SColour& c) { return c.r > 215 && c.g > 190 && c.g < 225 && c.b > 135 && c.b < 180; }
// The paper inside a level's box.
inline bool IsBoxPaper(const kest_test::SColour& c) { return c.r > 225 && c.g > 220 && c.b > 200; }
// The red of the box's dot and of the arrow over it.
inline bool IsMapRed(const kest_test::SColour& c) { return c.r > 150 && c.g < 80 && c.b < 80; }

// Island 1 in the middle, the sea around it.
inline bool ShowsIsland(const kest_test::CFrame& f)
{
    return CountInternal(f, 0, 0, 1024, 768, IsMapSea) > 20000 && CountInternal(f, 100, 200, 700, 400, IsMapSand) > 20000;
}

// The box at (x, y) is open to play: its red dot on paper, not the dashed
// outline of a level out of reach.
inline bool ShowsOpenBox(const kest_test::CFrame& f, int x, int y)
{
    return CountInternal(f, x - 5, y - 5, 10, 10, IsMapRed) >= 16 && CountInternal(f, x - 20, y - 20, 12, 40, IsBoxPaper) > 80;
}

// The box at (x, y) is a level solved: its tick on paper, no red dot.
inline bool ShowsSolvedBox(const kest_test::CFrame& f, int x, int y)
{
    return CountInternal(f, x - 20, y - 20, 40, 40, IsBoxPaper) > 200 &&
           CountInternal(f, x - 20, y - 20, 40, 40, IsMapRed) == 0;
}

// The star counter in the top left corner shows 1: a single upright
// stroke in the middle of its digit, none at its sides (a 0 has both).
inline bool CountsOneStar(const kest_test::CFrame& f)
{
    const auto ink = [](const kest_test::SColour& c) { return Brightness(c) < 110; };
    int middle = 0, sides = 0;
    for (int y = 29; y <= 35; ++y)
    {
        middle += ink(f.AtInternal(77, y)) || ink(f.AtInternal(78, y)) || ink(f.AtInternal(79, y));
        sides += ink(f.AtInternal(73, y)) + ink(f.AtInternal(74, y)) + ink(f.AtInternal(83, y)) + ink(f.AtInternal(84, y));
    }
    return middle >= 7 && sides == 0;
}

// The map's ball, its middle at (x, y).
inline bool ShowsBallAt(const kest_test::CFrame& f, int x, int y)
{
    const auto ball = [](const kest_test::SColour& c) { return c.r > 180 && c.r > c.g + 50 && c.r > c.b + 60; };
    return ShowsIsland(f) && CountInternal(f, x - 14, y - 14, 28, 28, ball) > 120;
}

inline bool ShowsMapBall(const kest_test::CFrame& f) { return ShowsBallAt(f, MAP_BALL_X, MAP_BALL_Y); }

// After a solved level 1: the ball on its box, level 2's box open and one
// star counted.
inline bool ShowsMapAfterFirstLevel(const kest_test::CFrame& f)
{
    return ShowsMapBall(f) && ShowsOpenBox(f, LEVEL_2_BOX_X, LEVEL_2_BOX_Y) && CountsOneStar(f);
}

} // namespace quillo_test

#endif
