// What the scripted player of the real programs does with the mouse, as
// xdotool pointer actions on the game's window: strokes drawn a few pixels
// at a time as a hand would, and right clicks (the eraser). Positions are
// world points turned into window pixels as the game's camera does at rest
// (32 pixels a unit from (512, 584)).
#ifndef QUILLO_GAME_TESTS_SCRIPTEDPLAYER_H
#define QUILLO_GAME_TESTS_SCRIPTEDPLAYER_H

#include <string>
#include <utility>
#include <vector>

namespace quillo_test {

inline int PixelX(float x) { return static_cast<int>(x * 32 + 512); }
inline int PixelY(float y) { return static_cast<int>(y * 32 + 584); }

// A closed stroke through the corners (window pixels).
inline std::string StrokeActions(const std::string& window, const std::vector<std::pair<int, int> >& corners)
{
    std::string actions = "mousemove --sync --window " + window + " " + std::to_string(corners[0].first) + " " +
                          std::to_string(corners[0].second) + " mousedown 1";
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const auto a = corners[i];
        const auto b = corners[(i + 1) % corners.size()];
        for (int s = 1; s <= 6; ++s)
            actions += " sleep 0.02 mousemove --window " + window + " " +
                       std::to_string(a.first + (b.first - a.first) * s / 6) + " " +
                       std::to_string(a.second + (b.second - a.second) * s / 6);
    }
    return actions + " sleep 0.05 mouseup 1";
}

// The box from world corner (x0, y0) to (x1, y1).
inline std::string BoxActions(const std::string& window, float x0, float y0, float x1, float y1)
{
    const int left = PixelX(x0), right = PixelX(x1), top = PixelY(y0), bottom = PixelY(y1);
    return StrokeActions(window, {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

// An open stroke from world point (x0, y0) to (x1, y1): a line.
inline std::string LineActions(const std::string& window, float x0, float y0, float x1, float y1)
{
    std::string actions = "mousemove --sync --window " + window + " " + std::to_string(PixelX(x0)) + " " +
                          std::to_string(PixelY(y0)) + " mousedown 1";
    for (int s = 1; s <= 24; ++s)
        actions += " sleep 0.02 mousemove --window " + window + " " +
                   std::to_string(PixelX(x0 + (x1 - x0) * s / 24)) + " " + std::to_string(PixelY(y0 + (y1 - y0) * s / 24));
    return actions + " sleep 0.05 mouseup 1";
}

// A left click at the world point (on the ball: the nudge).
inline std::string ClickActions(const std::string& window, float x, float y)
{
    return "mousemove --sync --window " + window + " " + std::to_string(PixelX(x)) + " " +
           std::to_string(PixelY(y)) + " sleep 0.05 click 1";
}

// A right click at the world point.
inline std::string EraseActions(const std::string& window, float x, float y)
{
    return "mousemove --sync --window " + window + " " + std::to_string(PixelX(x)) + " " +
           std::to_string(PixelY(y)) + " sleep 0.05 click 3";
}

} // namespace quillo_test

#endif
