// No level of ours is solved without drawing: in the level world, neither
// 30 seconds of waiting nor clicks on the ball (as the mouse controller
// kicks it, once or again and again, either way) bring the level to its end.
// Nor, past the first two levels, does a naive stroke or two: a plank over
// where the pit of our first level lies, a box dropped on the ball, both,
// or the plank and a click. Nor each level's own obvious moves, each a step
// short of its idea or its plan (one gap bridged of two, the rope erased
// with nothing below, a slide that misses the pin).
#include "quillo_full/flow/levelplay/tests/shippedlevels.h"
#include "quillo_full/play/stroke/strokebody.h"
#include "quillo_full/play/stroke/strokesettings.h"
#include "quillo_full/play/stroke/tests/strokes.h"
#include "quillo_full/world/tests/worldtesting.h"

#include "quillo_full/world/objects/constantforce.h"
#include "quillo_full/world/scripts/scriptedevents.h"
#include "quillo_full/world/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// 30 s of play in the level world's 16 ms steps.
const int STEPS = 30000 / 16;

// How the ball is clicked: the direction (left button +1, right -1, 0
// alternating, starting left) and every how many steps again (0: once).
struct SClicks
{
    const char* name;
    int direction;
    int every;
};

// Screen pixels of a world point at the level's camera.
CVector2<float> Screen(float x, float y) { return CVector2<float>(512 + 32 * x, 584 + 32 * y); }

// A box stroke from corner to corner, drawn as a hand would.
quillo::CMousePath BoxStroke(float x0, float y0, float x1, float y1)
{
    return quillo_test::Drawn({Screen(x0, y0), Screen(x1, y0), Screen(x1, y1), Screen(x0, y1), Screen(x0, y0)});
}

// Moves in the level world, ";" between them, each "<step> <kind> <a b c d>":
// box x0 y0 x1 y1, line x0 y0 x1 y1 and slant x0 y0 x1 y1 (a plank 0.3
// thick) as hand-drawn strokes; rope x0 y0 x1 y1 from pin to pin; ring x y
// radius; pin x y; kick direction (+1 to the right); erase x y; explode x y
// radius force (as the cannon's blast); eraserope (erases the level's
// drawbridge rope where it is); ballbox (a box over the ball's left
// shoulder); plank (over where our first level's pit lies); thrust fx fy
// (a steady push on the level's "rocket", turning with it, as the script
// a drawn stroke's hit runs there: the level world runs no level scripts);
// unpin id (the joints of the body of that number taken, as a timed line
// takes a door's hinge).
struct SMove
{
    int step = 0;
    std::string kind;
    float a = 0, b = 0, c = 0, d = 0;
};
std::vector<SMove> Moves(const std::string& text)
{
    std::vector<SMove> list;
    std::istringstream in(text);
    for (std::string one; std::getline(in, one, ';');) {
        std::istringstream m(one);
        SMove move;
        m >> move.step >> move.kind >> move.a >> move.b >> move.c >> move.d;
        if (!move.kind.empty()) list.push_back(move);
    }
    return list;
}

class UnsolvedTest : public quillo_test::WorldTest
{
protected:
    void Make(const SMove& m)
    {
        const quillo::GameplayOptions& options = quillo_test::Gameplay();
        const kest::CColor<unsigned char> ink(58, 58, 68, 255);
        const b2Body* ball = quillo::CWorldTestAccess(*myTask).FindBall();
        if (m.kind == "box") {
            quillo::AddStrokeToWorld(*myTask, BoxStroke(m.a, m.b, m.c, m.d), quillo::CStrokeFlags(), quillo::GameStrokeSettings());
        } else if (m.kind == "plank") {
            quillo::AddStrokeToWorld(*myTask, BoxStroke(5.44f, 4.13f, 11.2f, 4.31f), quillo::CStrokeFlags(), quillo::GameStrokeSettings());
        } else if (m.kind == "ballbox" && ball) {
            const b2Vec2 at = ball->GetPosition();
            quillo::AddStrokeToWorld(*myTask, BoxStroke(at.x - 1.6f, at.y - 3.25f, at.x - 0.05f, at.y - 1.75f),
                                     quillo::CStrokeFlags(), quillo::GameStrokeSettings());
        } else if (m.kind == "slant") {
            quillo::AddStrokeToWorld(*myTask,
                                     quillo_test::Drawn({Screen(m.a, m.b), Screen(m.c, m.d), Screen(m.c, m.d + 0.3f),
                                                         Screen(m.a, m.b + 0.3f), Screen(m.a, m.b)}),
                                     quillo::CStrokeFlags(), quillo::GameStrokeSettings());
        } else if (m.kind == "line") {
            quillo::AddStrokeToWorld(*myTask, quillo_test::Drawn({Screen(m.a, m.b), Screen(m.c, m.d)}),
                                     quillo::CStrokeFlags(), quillo::GameStrokeSettings());
        } else if (m.kind == "pin") {
            myTask->PlaceUserPin(CVector2<float>(m.a, m.b), ink);
        } else if (m.kind == "rope") {
            myTask->AddRope(CVector2<float>(m.a, m.b), 0, {CVector2<float>(0, 0), CVector2<float>(m.c - m.a, m.d - m.b)},
                            kest::CColor<unsigned char>(128, 92, 52, 255), true);
        } else if (m.kind == "kick") {
            myTask->KickBall(CVector2<float>(m.a * options.ballClickForceLinear, 0), m.a * options.ballClickForceAngular);
        } else if (m.kind == "erase") {
            myTask->EraseAt(CVector2<float>(m.a, m.b));
        } else if (m.kind == "eraserope") {
            if (const b2Body* rope = myTask->FindBodyById("removeable_da_rope_1"))
                myTask->EraseAt(CVector2<float>(rope->GetPosition().x, rope->GetPosition().y));
            else
                ADD_FAILURE() << "no rope to erase";
        } else if (m.kind == "explode") {
            myTask->AddExplosion(CVector2<float>(m.a, m.b), m.c, m.d);
        } else if (m.kind == "thrust") {
            if (b2Body* rocket = myTask->FindBodyById("rocket"))
                myTask->AddConstantForce(
                    new quillo::CPhysicsRelativeForce(rocket, CVector2<float>(m.a, m.b), 0, CVector2<float>(0, 0), true));
            else
                ADD_FAILURE() << "no rocket";
        } else if (m.kind == "unpin") {
            if (b2Body* body = myTask->FindBodyById(std::to_string(static_cast<int>(m.a))))
                myTask->RemoveAllJoints(body);
            else
                ADD_FAILURE() << "no body " << m.a;
        } else if (m.kind == "ring") {
            std::vector<CVector2<float> > outline;
            for (int i = 0; i < 48; ++i)
                outline.push_back(m.c * CVector2<float>(std::cos(i * 6.2831853f / 48), std::sin(i * 6.2831853f / 48)));
            myTask->AddPolygonObject(CVector2<float>(m.a, m.b), 0, outline, 0, false, true, {});
        } else {
            ADD_FAILURE() << "no move " << m.kind;
        }
    }

    // The step at which the level ended within steps of play after the
    // moves, or -1; printing now and then, when asked to, where the ball is,
    // how many joints are left and the widest gap a joint's two anchors
    // opened since the last line (a rope's link breaks once its gap stays
    // over CBreakableJoints::BREAK_DISTANCE for BREAK_STEPS steps).
    int SolvedBy(const std::string& file, const std::string& moves, int steps = STEPS, bool print = false)
    {
        myTask->LoadLevel(std::string(KEST_DATA) + "/" + file.substr(5));
        myTask->GetScriptedEvents().OnLevelStart();
        const std::vector<SMove> list = Moves(moves);
        float widest = 0;
        for (int step = 0; step < steps; ++step) {
            for (const SMove& m : list)
                if (m.step == step) Make(m);
            myTask->Update(0.016f);
            const b2Body* ball = quillo::CWorldTestAccess(*myTask).FindBall();
            if (print)
                for (b2Joint* joint = World().GetJointList(); joint; joint = joint->GetNext())
                    widest = std::max(widest, b2Distance(joint->GetAnchorA(), joint->GetAnchorB()));
            if (print && step % 30 == 0 && ball) {
                std::printf("%d ball %.2f %.2f joints %d widest gap %.3f\n", step, ball->GetPosition().x,
                            ball->GetPosition().y, World().GetJointCount(), widest);
                widest = 0;
            }
            if (myTask->IsLevelFinished()) return step;
        }
        return -1;
    }

    // True when the level ended within 30 s of play with these clicks.
    bool Solved(const std::string& file, const SClicks& clicks)
    {
        myTask->LoadLevel(std::string(KEST_DATA) + "/" + file.substr(5));
        myTask->GetScriptedEvents().OnLevelStart();
        const quillo::GameplayOptions& options = quillo_test::Gameplay();
        int direction = clicks.direction == 0 ? 1 : clicks.direction;
        for (int step = 0; step < STEPS; ++step) {
            if (clicks.name && (step == 30 || (clicks.every > 0 && step > 30 && step % clicks.every == 30))) {
                myTask->KickBall(CVector2<float>(direction * options.ballClickForceLinear, 0),
                                 direction * options.ballClickForceAngular);
                if (clicks.direction == 0) direction = -direction;
            }
            myTask->Update(0.016f);
            if (myTask->IsLevelFinished()) return true;
        }
        return false;
    }
};

TEST_F(UnsolvedTest, NoLevelEndsByWaitingOrClickingTheBall)
{
    const SClicks patterns[] = {{nullptr, 0, 0},           {"one left click", 1, 0},
                                {"one right click", -1, 0}, {"left clicks every second", 1, 62},
                                {"right clicks every second", -1, 62},
                                {"clicks both ways every half second", 0, 31}};
    const std::vector<std::string> files = quillo_test::ListedLevels();
    ASSERT_GE(files.size(), 20u);
    for (const std::string& file : files)
        for (const SClicks& clicks : patterns)
            EXPECT_FALSE(Solved(file, clicks)) << file << ": " << (clicks.name ? clicks.name : "waiting");
}

TEST_F(UnsolvedTest, NoLevelPastTheFirstTwoEndsByANaiveStroke)
{
    const char* naive[] = {"20 plank", "20 ballbox", "20 plank;20 ballbox", "20 plank;80 kick 1"};
    const std::vector<std::string> files = quillo_test::ListedLevels();
    ASSERT_GE(files.size(), 20u);
    for (std::size_t i = 2; i < files.size(); ++i)
        for (const char* moves : naive) EXPECT_EQ(SolvedBy(files[i], moves), -1) << files[i] << ": " << moves;
}

// Clockwork's door drops at five seconds, step 312 here.
const char* const CLOCKWORK_DOOR = "312 unpin 7";

// What a new player tries first on the levels of islands 1 and 2, each a
// step short of the level's idea; on island 2 also the strokes of the
// level's sketch traced, which point the way but are not it.
TEST_F(UnsolvedTest, NoLevelOfTheFirstIslandsEndsByItsOwnNaiveTries)
{
    // The door's drop as the level's timed line makes it, or Clockwork's
    // tries below would fail for want of it: a slide from the ledge to the
    // platform ends the level.
    EXPECT_GE(SolvedBy("data/levels/clockwork.xml", "20 slant -14.9 -1.1 8.4 0.82;" + std::string(CLOCKWORK_DOOR)), 0);
    const std::string door = std::string(";") + CLOCKWORK_DOOR;
    const struct
    {
        const char* level;
        const char* name;
        std::string moves;
    } tries[] = {
        {"line_bridge", "a box on the ball's landing, and a click", "20 box -12.0 -11.0 -10.8 -9.8;80 kick 1"},
        {"line_bridge", "a line over the teeth to the far wall, and a click", "20 line -9.0 -9.05 14.0 -6.2;80 kick 1"},
        {"line_bridge", "a line over the teeth to the road's end, and a click", "20 line -9.0 -9.05 -0.5 -7.9;80 kick 1"},
        {"rocket", "a box dropped on the ball", "20 box -10.6 0.5 -9.05 2.0"},
        {"two_heights", "a level line out from the table, and a click", "20 line -7.6 -3.1 3.0 -3.1;80 kick 1"},
        {"mind_the_gap", "a line over the first gap only", "20 line -4.2 -4.2 0.3 -4.0"},
        {"mind_the_gap", "a line over the second gap only", "20 line 7.8 -2.0 12.3 -1.8"},
        {"mind_the_gap", "one line over both gaps", "20 line -4.3 -4.25 12.5 -2.3"},
        {"wake_up", "a line from the road's end to the star, past the pin", "20 line -6.0 -4.1 4.6 -2.6"},
        {"sparks", "the tray's rope erased alone", "30 erase -7.25 -6.0"},
        {"sparks", "the bridge below alone, and a click", "20 line -2.3 1.9 5.3 2.3;80 kick 1"},
        {"pin_and_rope", "the rope erased alone", "30 eraserope"},
        {"clockwork", "a line from the ledge to the platform, and a click before the door drops",
         "20 line -14.9 -1.0 8.4 0.82;80 kick 1"},
        {"clockwork", "the sketched way traced, and the door dropped", "20 line -9.6 -1.4 7.0 -0.6" + door},
        {"clockwork", "a slide from under the door to the platform, and the door dropped",
         "20 slant -10.6 -1.2 8.4 0.82" + door},
        {"clockwork", "the door dropped alone", door.substr(1)},
        {"cannon", "the bridge alone, and a click", "20 line 1.7 0.85 7.4 1.25;80 kick 1"},
        {"cannon", "the box on the cannon alone", "20 box -13.3 -10.4 -11.9 -9.0"},
        {"cannon", "the sketch traced: a ray of the burst, the throw and the fall at the gap",
         "20 line -12.6 -5.5 -12.6 -6.2;20 line -9.2 -5.2 -4.2 -3.0;20 line 2.5 0.2 4.0 3.4"},
        {"rocket", "the sketch traced: the push and the way into the pit", "20 line -14.6 2.3 -11.6 2.3;20 line -7.6 2.6 0.0 5.0"},
        {"star_rain", "the arrows at the pins traced, and a click",
         "20 line -5.6 -6.0 -4.4 -3.6;20 line 5.6 -5.0 4.4 -2.6;80 kick 1"},
        {"long_jump", "a line from the table toward the star, past the pin, and a click",
         "20 line -7.6 -3.0 8.2 -1.4;80 kick 1"},
        {"steep_drop", "the tray's rope erased alone", "30 erase -9.8 -7.5"},
        {"star_rain", "a plank from table to table, and a click", "20 box -5.0 -3.35 5.0 -3.05;80 kick 1"},
    };
    const std::vector<std::string> levels = quillo_test::ListedLevelNames();
    for (const auto& naive : tries) {
        ASSERT_NE(std::find(levels.begin(), levels.end(), naive.level), levels.end()) << naive.level;
        EXPECT_EQ(SolvedBy("data/levels/" + std::string(naive.level) + ".xml", naive.moves), -1)
            << naive.level << ": " << naive.name;
    }
}

// Ring Road's road turns back under itself: a line over the upper teeth,
// a plank there, or a line on past the road's end only throws the ball
// right onto the lower teeth, away from the star under the upper road.
// The first two lines ended the level as it was before (they lay over its
// teeth); the rest are a player's tries on this one, higher, lower,
// shorter, longer, and one rising into the air.
TEST_F(UnsolvedTest, RingRoadIsNotSolvedByALineOverTheTeeth)
{
    for (const char* moves :
         {"20 line -9.0 -8.1 -0.5 -6.9;80 kick 1", "20 line -9.0 -8.0 -1.5 -6.7;80 kick 1",
          "20 line -9.0 -9.0 -2.0 -7.3;80 kick 1", "20 line -9.0 -8.85 -4.0 -8.1;80 kick 1",
          "20 line -9.0 -9.15 0.0 -7.5;80 kick 1", "20 line -9.0 -9.0 3.0 -6.6;80 kick 1",
          "20 line -9.0 -9.05 5.0 -7.0;80 kick 1", "20 line -9.0 -9.05 8.0 -9.5;80 kick 1",
          "20 slant -9.0 -9.3 -0.5 -8.2;80 kick 1", "20 slant -9.0 -9.3 2.0 -7.6;80 kick 1"})
        EXPECT_EQ(SolvedBy("data/levels/line_bridge.xml", moves), -1) << moves;
}

// Island 3's levels ask for a plan: the moves a player tries first fail
// there, each a step short of the level's plan (the moves the recorded
// solutions make, less one, or made too lightly).
TEST_F(UnsolvedTest, NoLevelOfIsland3EndsByItsNaiveMoves)
{
    struct SLevel
    {
        const char* level;
        std::vector<const char*> moves;
    };
    const SLevel levels[] = {
        {"crate_road", {"20 box 8.65 -8.0 10.2 -6.5", "20 box -7.0 -3.0 -5.0 -1.5;80 kick -1"}},
        {"windy", {"20 box 2.44 4.13 7.2 4.31", "20 box 13 1 14 2;22 box 2.44 4.13 7.2 4.31"}},
        // The rope erased alone, or with the chute but no box sliding down it.
        {"open_the_way",
         {"30 erase 0.2 0.1", "20 box -1.0 -2.0 1.4 -0.5;80 kick 1", "20 line -15.1 -9.0 -10.8 -4.05;30 erase 0.2 0.1"}},
        {"deep_and_wide", {"20 box -4.56 4.13 0.9 4.31;80 kick 1", "20 box 4.44 4.13 9.2 4.31;80 kick 1"}},
        // The bridge and a kick; the rope erased without a bridge; the
        // bridge and the rope erased, the rocket cold; lit (as a box's hit
        // lights it) and let go without a road; lit on its road but tied.
        {"line_and_crate",
         {"20 line -1.5 0.3 2.1 -0.7;60 kick 1", "30 erase -13.9 3.35", "20 line -1.8 0.55 2.4 -0.68;60 erase -13.9 3.35",
          "40 box -12.9 -1.3 -11.6 0.0;60 thrust 19.2124 -5.55731;150 erase -13.9 3.35",
          "20 line -1.8 0.55 2.4 -0.68;40 box -12.9 -1.3 -11.6 0.0;60 thrust 19.2124 -5.55731"}},
        {"grand_tour", {"30 rope -0.3 4.4 5.3 4.4;90 kick 1", "20 box 13.0 -10.0 14.5 -8.5;80 kick 1"}},
        // A plank on the pin as thin as a bridge's; a kick up the ramp; the
        // seesaw on the low pin alone, kicked, or flipped by a box dropped
        // from low.
        {"hanging_plank",
         {"20 box -14.6 -7.75 -6.8 -7.57", "20 line -14.6 -7.5 -6.8 -7.5", "80 kick 1", "20 line -12.2 -1.35 -6.8 0.35",
          "20 line -12.2 -1.35 -6.8 0.35;60 kick 1", "20 line -12.2 -1.35 -6.8 0.35;40 box -13.0 -5.0 -11.0 -3.0"}},
        // A rope only as far as the middle pin; a straight line over the
        // pit, not from pin to pin, and a box on the ball; two straight lines
        // pinned at the middle pin, kicked or knocked, or a line on the near
        // half and a rope beyond; a line from the slope onto the hanging
        // wall, and a kick.
        {"rope_bridge",
         {"30 rope 3.3 4.4 8.0 5.25;90 kick 1", "30 rope 8.0 5.25 12.7 4.4;90 kick 1", "20 line 2.8 4.4 13.2 4.4;20 ballbox",
          "20 line 2.8 4.45 8.1 5.25;20 line 7.9 5.25 13.2 4.45;80 kick 1",
          "20 line 2.8 4.45 8.1 5.25;20 line 7.9 5.25 13.2 4.45;20 ballbox",
          "20 line 2.8 4.45 8.1 5.25;30 rope 8.0 5.25 12.7 4.4;90 kick 1", "20 line -2.0 0.85 9.0 1.95;80 kick 1"}},
        // A wheel round the ball too small to hold it; a wheel left alone
        // on the shelf, or drawn as far out over its edge as it goes; the
        // shelf's prop erased alone, or with a plank over a slot or two; a
        // plank or a line over the whole grate to the screen's edge, or a
        // long line from the shelf, rising or not, and the prop erased or a
        // box on the ball.
        {"ring_ride",
         {"30 ring -9.6 -2.25 1.0;80 erase -8.45 -0.2", "20 box 3.5 4.13 6.7 4.31;80 kick 1", "30 ring -9.6 -4.53 3.0",
          "30 ring -8.7 -4.0 2.7", "30 ring -8.0 -3.0 3.5", "30 erase -8.45 -0.2", "20 plank;30 erase -8.45 -0.2",
          "20 box 3.5 4.0 15.9 4.2;30 erase -8.45 -0.2", "20 box 3.5 4.0 15.9 4.2;20 ballbox",
          "20 line 3.5 4.1 15.9 4.1;30 erase -8.45 -0.2", "20 line -8.0 -1.5 15.9 3.9;30 erase -8.45 -0.2",
          "20 line -8.0 -2.0 15.9 -2.0;30 erase -8.45 -0.2", "20 line 3.0 4.3 15.9 2.0;30 erase -8.45 -0.2"}},
        // Over the pit into the hole, and kicked there.
        {"far_shore", {"20 box 3.44 4.13 9.2 4.31;20 ballbox", "20 box 3.44 4.13 9.2 4.31;20 ballbox;700 kick 1"}},
        // A plank over the edge on one pin.
        {"two_pins", {"20 pin 6.7 4.47;22 box 5.44 4.13 13.0 4.31;22 ballbox", "20 box 5.44 4.13 13.0 4.31;22 ballbox"}},
        // One prop erased, alone or with a box dropped on the ball.
        {"breaking_point", {"30 erase 8.2 3.0", "30 erase 6.1 3.0", "30 erase 8.2 3.0;30 ballbox", "30 erase 6.1 3.0;30 ballbox"}},
    };
    for (const SLevel& level : levels) {
        const std::string file = "data/levels/" + std::string(level.level) + ".xml";
        for (const char* moves : level.moves) EXPECT_EQ(SolvedBy(file, moves), -1) << file << ": " << moves;
    }
}

// Not a test: plays PROBE_LEVEL with the moves of PROBE (as above), for
// trying a level's ideas out.
TEST_F(UnsolvedTest, DISABLED_Probe)
{
    const char* level = std::getenv("PROBE_LEVEL");
    const char* moves = std::getenv("PROBE");
    ASSERT_TRUE(level && moves);
    const int steps = std::getenv("PROBE_STEPS") ? std::atoi(std::getenv("PROBE_STEPS")) : STEPS;
    const int solved = SolvedBy("data/levels/" + std::string(level) + ".xml", moves, steps, true);
    std::printf(solved >= 0 ? "SOLVED at step %d\n" : "NOT SOLVED\n", solved);
}

} // namespace
