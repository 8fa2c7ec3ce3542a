// The scripted player of the real programs: for each of our levels the
// moves that solve it (the ones its recorded solution was made from, see
// solutions_program_test.cpp), played with xdotool as a person would, each
// after the screen shows what it waits for. Needs KEST_DATA (gameprogram.h).
#ifndef QUILLO_GAME_TESTS_LEVELPLANS_H
#define QUILLO_GAME_TESTS_LEVELPLANS_H

#include "quillo_full/flow/levelplay/tests/scriptedplayer.h"
#include "quillo_full/flow/root/tests/gameprogram.h"

#include "kest/testing/frame.h"

#include <cmath>
#include <string>
#include <vector>

namespace quillo_test {

using kest_test::CFrame;
using kest_test::SColour;

// What the scripted player does in a level, in order, after the ball is
// seen where it waits (on its shelf but in one level).
enum EStep
{
    PLANK,        // a box from (x0, y0) to (x1, y1)
    SLANT,        // a plank from (x0, y0) down to (x1, y1), 0.18 thick
    LINE,         // an open stroke from (x0, y0) to (x1, y1)
    ERASE_ROPE,   // the drawbridge's rope erased, then its fall waited for
    ERASE_AT,     // a right click at (x0, y0)
    PIN,          // a small stroke about (x0, y0): a pin on what lies there
    DROP_BOX,     // a box dropped on the ball
    CLICK_BALL,   // a left click on the ball where it waits
    RING,         // a closed round stroke about (x0, y0), radius x1, from its top
    KICK_LEFT,    // a right click on the ball where it waits: a kick to the left
    BEAM,         // a heavy plank from (x0, y0) to (x1, y1), 0.6 thick
    WAIT_BALL,    // until the ball (or ink as dark) shows at (x0, y0) of the screen, and
                  // at (x1, y1) too unless x1 is 0
    WAIT_VIEW     // until ink as dark as the ball shows at (x0, y0) of the screen, at
                  // once, at rest or not: the view has come where it goes
};
struct SStep
{
    EStep step;
    float x0, y0, x1, y1;
};
struct SPlan
{
    const char* level;
    std::vector<SStep> steps;
    // Where the ball waits.
    float ballX = -8.4f, ballY = -4.75f;
    // The ball rolls from the start: the moves begin once the level loads.
    bool rolls = false;
};

// Planks lie a little beyond both edges of their pit.
inline SStep Plank(float from, float to) { return {PLANK, from - 0.56f, 4.13f, to + 0.7f, 4.31f}; }
inline const SStep DROP = {DROP_BOX, 0, 0, 0, 0};
inline const SStep CLICK = {CLICK_BALL, 0, 0, 0, 0};
inline const SStep ERASE = {ERASE_ROPE, 0, 0, 0, 0};
inline const SStep KICK = {KICK_LEFT, 0, 0, 0, 0};

inline const std::vector<SPlan>& Plans()
{
    static const std::vector<SPlan> plans = {
        {"tutorial_draw_a_box", {Plank(6.0f, 10.5f), CLICK}},
        // The box on the seesaw's raised end: the ball flies up to the star.
        {"first_roll", {{PLANK, -6.4f, -9.0f, -4.9f, -7.5f}}, -14.45f, 2.9f},
        // A slide from the table's edge down to the lower shelf, then a kick.
        {"two_heights", {{LINE, -7.5f, -2.9f, 4.2f, 0.15f}, CLICK}, -10.0f, -3.75f},
        // A line over each gap before the rolling ball comes.
        {"mind_the_gap", {{LINE, -4.2f, -4.2f, 0.3f, -4.0f}, {LINE, 7.8f, -2.0f, 12.3f, -1.8f}}, -13.6f, -5.6f, true},
        // Round the ball as the sketch shows it, then a click: the ring rolls
        // off the landing, over both roads of teeth.
        {"line_bridge", {{RING, -9.0f, -11.2f, 2.3f, 0}, CLICK}, -9.4f, -9.75f},
        // From the road's end onto the pin, which holds the plank's foot.
        {"wake_up", {{SLANT, -6.0f, -4.2f, 3.3f, -1.35f}}, -13.6f, -5.6f, true},
        // The bridge below first, then the tray's rope erased.
        {"sparks", {{LINE, -2.3f, 1.9f, 5.3f, 2.3f}, {ERASE_AT, -7.25f, -6.0f, 0, 0}}, -8.75f, -5.15f},
        {"pin_and_rope", {ERASE, DROP}},
        // From the ledge down to the star's platform, before the door drops.
        {"clockwork", {{SLANT, -14.9f, -1.0f, 8.4f, 0.82f}}, -10.06f, -5.75f},
        // A line over the pit before the rocket pushes the ball in.
        {"rocket", {{LINE, -2.5f, 4.6f, 3.5f, 4.6f}}, -9.0f, 3.75f},
        // The bridge, then the box on the cannon beside the ball.
        {"cannon", {{LINE, 1.7f, 0.85f, 7.4f, 1.25f}, {PLANK, -13.3f, -10.4f, -11.9f, -9.0f}}, -9.6f, -3.75f},
        // A slide from the table's step onto the pin, then a kick.
        {"long_jump", {{LINE, -7.5f, -2.9f, 6.2f, -0.75f}, CLICK}, -10.0f, -3.75f},
        // The slide onto the pin first, then the tray's rope erased.
        {"steep_drop", {{SLANT, -6.0f, -1.2f, 3.3f, 1.65f}, {ERASE_AT, -9.8f, -7.5f, 0, 0}}, -11.3f, -7.15f},
        // From pin to pin: a rope; then a kick over it.
        {"star_rain", {{LINE, -4.2f, -2.8f, 4.2f, -1.8f}, CLICK}, -10.0f, -3.75f},
        // The box on the bell, which swings the gate open; then the kick.
        {"crate_road", {{PLANK, -14.5f, -9.0f, -13.3f, -7.8f}, KICK}, 8.6f, -4.75f},
        // The bridge first (the first stroke starts the wind), then a box
        // anywhere for the wind's second share.
        {"windy", {{PLANK, 2.44f, 4.13f, 7.2f, 4.31f}, {PLANK, 13.0f, 1.0f, 14.0f, 2.0f}}, 12.0f, 3.75f},
        // The crate's rope erased: it drops into the pit; then the ball.
        {"open_the_way", {{ERASE_AT, 0.2f, 0.1f, 0, 0}, {CLICK_BALL, -8.6f, -4.75f, 0, 0}}, -8.6f, -4.75f},
        // Both bridges and the start before the clock runs out.
        {"deep_and_wide",
         {{PLANK, -4.56f, 4.13f, 0.9f, 4.31f}, {PLANK, 4.44f, 4.13f, 9.2f, 4.31f}, {CLICK_BALL, -10.8f, -2.25f, 0, 0}},
         -10.8f, -2.25f},
        // The gap in the ramp bridged (the line pinned at both pins), a box
        // dropped on the rocket lights it, then its rope erased: it pushes
        // the ball up the ramp.
        {"line_and_crate",
         {{LINE, -3.0f, 0.87f, 3.6f, -1.04f}, {PLANK, -12.9f, -1.3f, -11.6f, 0.0f}, {ERASE_AT, -13.9f, 3.35f, 0, 0}},
         -10.6f, 2.38f},
        // A rope from pin to pin over the pit, the box on the bell, the kick.
        {"grand_tour", {{LINE, -0.3f, 4.4f, 5.3f, 4.4f}, {PLANK, 13.0f, -10.0f, 14.5f, -8.5f}, {CLICK_BALL, -8.6f, -4.75f, 0, 0}},
         -8.6f, -4.75f},
        // A heavy plank from the pin out to the left: it swings down on the ball.
        {"hanging_plank", {{PLANK, -14.6f, -7.8f, -6.8f, -7.2f}}, -6.3f, -0.15f},
        // From pin to pin over the whole pit: a rope that sags.
        {"rope_bridge", {{LINE, 3.3f, 4.4f, 12.7f, 4.4f}, DROP}},
        // The wheel round the ball on its shelf, then the shelf's prop
        // erased: the shelf tips and the wheel rolls off.
        {"ring_ride", {{RING, -9.6f, -4.53f, 3.0f, 0}, {ERASE_AT, -8.45f, -0.2f, 0, 0}}, -9.6f, -2.25f},
        // The box lands on the shelf, whose script moves the view to the far
        // end (18 units right: what shows at x there lies at x + 18); once
        // the ball lies in the hole (and the far wall shows), a box on the
        // cannon.
        {"far_shore", {Plank(4.0f, 8.5f), DROP, {WAIT_BALL, 4.73f, 5.15f, 15.6f, -2.0f}, {PLANK, 13.8f, -5.0f, 14.9f, -3.9f}}},
        // Two pins on the floor's edge, then the plank over them, begun at
        // its far end: a stroke begun on a pin may become a rope.
        {"two_pins", {{PIN, 5.6f, 4.47f, 0, 0}, {PIN, 6.7f, 4.47f, 0, 0}, {PLANK, 13.0f, 4.13f, 5.44f, 4.31f}, DROP}},
        // Both props erased: the rope alone gives way.
        {"breaking_point", {{ERASE_AT, 8.2f, 3.0f, 0, 0}, {ERASE_AT, 6.1f, 3.0f, 0, 0}}, 9.2f, -0.25f},
    };
    return plans;
}

// A second way through the levels that allow more than one: its solution
// is kept next to the first as "<level>_2.xml".
inline const std::vector<SPlan>& SecondPlans()
{
    static const std::vector<SPlan> plans = {
        // A line dropped on the bell; the ball knocked off by a box from the right.
        {"crate_road", {{LINE, -15.0f, -8.0f, -12.8f, -8.0f}, {PLANK, 8.65f, -8.0f, 10.2f, -6.5f}}, 8.6f, -4.75f},
        // One long line over the pit up to the ledge, and a box for the wind.
        {"windy", {{LINE, 7.5f, 4.3f, -10.5f, -2.7f}, {PLANK, 13.0f, 1.0f, 14.0f, 2.0f}}, 12.0f, 3.75f},
        // The rope erased; a line leant from the left wall onto the shelf,
        // a chute for a box that slides down it into the ball.
        {"open_the_way",
         {{ERASE_AT, 0.2f, 0.1f, 0, 0}, {LINE, -15.1f, -9.0f, -10.8f, -4.05f}, {PLANK, -14.9f, -11.5f, -13.7f, -10.3f}},
         -8.6f, -4.75f},
        // Lines for bridges, a box for the start.
        {"deep_and_wide",
         {{LINE, -4.7f, 4.3f, 0.9f, 4.3f}, {LINE, 4.3f, 4.3f, 9.2f, 4.3f}, {PLANK, -12.4f, -5.5f, -10.85f, -4.0f}},
         -10.8f, -2.25f},
        // A plank for the pit, a line on the bell, a box on the ball.
        {"grand_tour",
         {{PLANK, -0.86f, 4.13f, 5.9f, 4.31f}, {LINE, 12.5f, -9.0f, 15.0f, -9.0f}, {PLANK, -10.2f, -8.0f, -8.65f, -6.5f}},
         -8.6f, -4.75f},
        // A rope from pin to pin over the gap for the road, the rocket lit
        // by a box and let go.
        {"line_and_crate",
         {{LINE, -1.33f, 0.38f, 1.87f, -0.54f}, {PLANK, -12.9f, -1.3f, -11.6f, 0.0f}, {ERASE_AT, -13.9f, 3.35f, 0, 0}},
         -10.6f, 2.38f},
        // A line over the low pin, its right end at the ball's foot: a seesaw,
        // flipped by a big box dropped from high on its left end.
        {"hanging_plank", {{LINE, -12.2f, -1.35f, -6.8f, 0.35f}, {PLANK, -13.6f, -12.3f, -10.8f, -9.5f}}, -6.3f, -0.15f},
        // Two ropes that meet at the pin over the middle, and the kick.
        {"rope_bridge", {{LINE, 3.3f, 4.4f, 8.0f, 5.25f}, {LINE, 8.0f, 5.25f, 12.7f, 4.4f}, CLICK}},
        // The wheel set going by a box dropped on its shoulder.
        {"ring_ride", {{RING, -9.6f, -4.53f, 3.0f, 0}, {PLANK, -13.6f, -11.5f, -11.1f, -9.0f}}, -9.6f, -2.25f},
        // The box bridge and the box that starts the view; once the far wall
        // shows where it comes to rest (only the wall comes there, no star or
        // cannon on its way in), before the ball comes, a line over the hole
        // up to the shore.
        {"far_shore", {Plank(4.0f, 8.5f), DROP, {WAIT_VIEW, 14.7f, -5.0f, 0, 0}, {LINE, 3.0f, 4.35f, 9.0f, 2.6f}}},
        // A box dropped into the pit props the plank's far end: no pins.
        {"two_pins",
         {{PLANK, 10.5f, 1.0f, 12.5f, 3.6f}, {WAIT_BALL, 11.5f, 4.4f, 0, 0}, {PLANK, 13.0f, 4.13f, 5.44f, 4.31f}, DROP}},
        // The props the other way round: the one by the hinge first.
        {"breaking_point", {{ERASE_AT, 6.1f, 3.0f, 0, 0}, {ERASE_AT, 8.2f, 3.0f, 0, 0}}, 9.2f, -0.25f},
    };
    return plans;
}

// The rope's hemp and the wood of planks, not the grey pencil or the paper.
inline bool IsBrown(const SColour& c) { return c.r > c.g + 15 && c.g > c.b + 10 && c.r < 220; }

// The ball where it waits: its middle at (x, y).
inline bool ShowsLevelBallAt(const CFrame& frame, float x, float y)
{
    int dark = 0;
    for (int dy = -18; dy <= 18; dy += 2)
        for (int dx = -18; dx <= 18; dx += 2)
            dark += Brightness(frame.AtInternal(PixelX(x) + dx, PixelY(y) + dy)) < 160;
    return dark > 12;
}

// The brown pixels of a window rectangle: how many and their middle.
struct SBrown
{
    int count = 0;
    int x = 0, y = 0;
};
inline SBrown BrownIn(const CFrame& frame, int x0, int y0, int x1, int y1)
{
    SBrown brown;
    long sumX = 0, sumY = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (IsBrown(frame.AtInternal(x, y))) {
                ++brown.count;
                sumX += x;
                sumY += y;
            }
    if (brown.count > 0) {
        brown.x = static_cast<int>(sumX / brown.count);
        brown.y = static_cast<int>(sumY / brown.count);
    }
    return brown;
}

// Pin and Rope: the rope between its wall pin and the top of the
// drawbridge, above the plank; the bridge down over the pit.
inline SBrown RopeOfTheDrawbridge(const CFrame& frame)
{
    return BrownIn(frame, PixelX(5.2f), PixelY(-1.6f), PixelX(7.6f), PixelY(0.4f));
}
inline bool ShowsTheRope(const CFrame& frame) { return RopeOfTheDrawbridge(frame).count > 20; }
inline bool ShowsTheBridgeDown(const CFrame& frame)
{
    return BrownIn(frame, PixelX(6.8f), PixelY(4.5f), PixelX(9.4f), PixelY(4.9f)).count > 60;
}

class CLevelPlayerTest : public CGameProgramTest
{
protected:
    // The box over the ball's left shoulder: it falls and knocks the ball
    // off its shelf.
    void DropTheBoxOnTheBall() const { Mouse(quillo_test::BoxActions(myWindow, -10.0f, -8.0f, -8.45f, -6.5f)); }

    // Plays the level from its start by its plan (or its second one); true
    // once its level end came.
    bool Play(const std::string& level, bool second = false)
    {
        const SPlan* plan = nullptr;
        for (const SPlan& candidate : second ? SecondPlans() : Plans())
            if (candidate.level == level) plan = &candidate;
        if (!plan) {
            ADD_FAILURE() << "no plan for " << level;
            return false;
        }
        CFrame frame;
        const auto showsBall = [plan](const CFrame& shot) { return ShowsLevelBallAt(shot, plan->ballX, plan->ballY); };
        if (plan->rolls) {
            if (!WaitForLog("Loaded level: data/levels/" + level + ".xml", 1, 60)) return false;
        } else if (!WaitForShot(frame, showsBall, "the ball where it waits")) {
            return false;
        }
        for (const SStep& step : plan->steps) {
            switch (step.step) {
            case PLANK:
                Mouse(quillo_test::BoxActions(myWindow, step.x0, step.y0, step.x1, step.y1));
                break;
            case SLANT: {
                using quillo_test::PixelX;
                using quillo_test::PixelY;
                Mouse(quillo_test::StrokeActions(myWindow, {{PixelX(step.x0), PixelY(step.y0)},
                                                            {PixelX(step.x1), PixelY(step.y1)},
                                                            {PixelX(step.x1), PixelY(step.y1 + 0.18f)},
                                                            {PixelX(step.x0), PixelY(step.y0 + 0.18f)}}));
                break;
            }
            case LINE:
                Mouse(quillo_test::LineActions(myWindow, step.x0, step.y0, step.x1, step.y1));
                break;
            case ERASE_ROPE: {
                // The rope erased where it shows, then the bridge comes down.
                if (!WaitForShot(frame, ShowsTheRope, "the rope of the drawbridge")) return false;
                const SBrown rope = RopeOfTheDrawbridge(frame);
                Mouse("mousemove --sync --window " + myWindow + " " + std::to_string(rope.x) + " " +
                      std::to_string(rope.y) + " sleep 0.05 click 3");
                if (!WaitForShot(frame, ShowsTheBridgeDown, "the bridge down over the pit", 30)) return false;
                break;
            }
            case ERASE_AT:
                Mouse(quillo_test::EraseActions(myWindow, step.x0, step.y0));
                break;
            case PIN: {
                const float r = 0.2f;
                Mouse(quillo_test::BoxActions(myWindow, step.x0 - r, step.y0 - r, step.x0 + r, step.y0 + r));
                break;
            }
            case DROP_BOX:
                DropTheBoxOnTheBall();
                break;
            case CLICK_BALL:
                // As a player does, clicked again while the ball has not
                // moved: a click while a long stroke still draws in is lost.
                // At the ball of the plan when the step names none.
                for (int attempt = 0; attempt < 4; ++attempt) {
                    const float x = step.x0 != 0 ? step.x0 : plan->ballX, y = step.x0 != 0 ? step.y0 : plan->ballY;
                    Mouse("sleep 1.5 " + quillo_test::ClickActions(myWindow, x, y) + " sleep 0.5 mousemove --window " +
                          myWindow + " " + std::to_string(PixelX(x)) + " " + std::to_string(PixelY(y - 3.0f)));
                    if (Shot(frame) && !showsBall(frame)) break;
                }
                break;
            case BEAM: {
                using quillo_test::PixelX;
                using quillo_test::PixelY;
                Mouse(quillo_test::StrokeActions(myWindow, {{PixelX(step.x0), PixelY(step.y0)},
                                                            {PixelX(step.x1), PixelY(step.y1)},
                                                            {PixelX(step.x1), PixelY(step.y1 + 0.6f)},
                                                            {PixelX(step.x0), PixelY(step.y0 + 0.6f)}}));
                break;
            }
            case WAIT_BALL: {
                const auto shows = [&step](const CFrame& shot) {
                    return ShowsLevelBallAt(shot, step.x0, step.y0) &&
                           (step.x1 == 0 || ShowsLevelBallAt(shot, step.x1, step.y1));
                };
                const ::testing::AssertionResult seen =
                    WaitForShotAtRest(frame, shows, "the ball at rest where it goes", 30);
                if (!seen) {
                    ADD_FAILURE() << seen.message();
                    return false;
                }
                break;
            }
            case WAIT_VIEW: {
                const auto shows = [&step](const CFrame& shot) { return ShowsLevelBallAt(shot, step.x0, step.y0); };
                if (!WaitForShot(frame, shows, "the view where it goes", 30)) return false;
                break;
            }
            case KICK_LEFT:
                Mouse("mousemove --sync --window " + myWindow + " " + std::to_string(PixelX(plan->ballX)) + " " +
                      std::to_string(PixelY(plan->ballY)) + " sleep 0.3 click 3");
                break;
            case RING: {
                // Once the level's strokes are drawn in, and slowly: a busy
                // game reads the pointer once a frame, and a ring drawn fast
                // comes out smaller and off its place. From the top, so that
                // a move missed at the start is far from the ball and shelf.
                if (!WaitForLog("CSlowDrawer - every drawing is drawn in", 1, 60)) return false;
                std::string actions;
                for (int i = 0; i <= 48; ++i) {
                    const float angle = 6.2831853f * i / 48 - 1.5707963f;
                    const std::string at = std::to_string(PixelX(step.x0 + step.x1 * std::cos(angle))) + " " +
                                           std::to_string(PixelY(step.y0 + step.x1 * std::sin(angle)));
                    actions += i == 0 ? "mousemove --sync --window " + myWindow + " " + at + " mousedown 1"
                                      : " sleep 0.1 mousemove --window " + myWindow + " " + at;
                }
                Mouse(actions + " sleep 0.1 mouseup 1");
                break;
            }
            }
        }
        const ::testing::AssertionResult ended = WaitForLog("Level end: data/levels/" + level + ".xml", 1, 90);
        if (!ended && Shot(frame)) ADD_FAILURE() << level << ": " << ended.message() << KeepLastShot(frame);
        return ended;
    }
};

} // namespace quillo_test

#endif
