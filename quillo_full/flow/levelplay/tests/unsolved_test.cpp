// No level of ours is solved without drawing: in the level world, neither
// 30 seconds of waiting nor clicks on the ball (as the mouse controller
// kicks it, once or again and again, either way) bring the level to its end.
// Nor, past the first two levels, does a naive stroke or two: a plank over
// where the pit of our first level lies, a box dropped on the ball, both,
// or the plank and a click. Nor, on islands 1 and 2, the level's own naive
// tries: each one step short of the level's idea (one gap bridged of two,
// the rope erased with nothing below, a slide that misses the pin).
#include "quillo_full/flow/levelplay/tests/shippedlevels.h"
#include "quillo_full/play/stroke/strokebody.h"
#include "quillo_full/play/stroke/tests/strokes.h"
#include "quillo_full/world/tests/worldtesting.h"

#include "quillo_full/world/scripts/scriptedevents.h"
#include "quillo_full/world/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The naive moves: which strokes, drawn a third of a second into the
// level, and a click on the ball a second later (+1 left, 0 none).
struct SNaive
{
    const char* name;
    bool plank;
    bool box;
    int click;
};

// A level's own naive move: a box from corner to corner, an open line, a
// right click (the eraser) at a point or on the level's rope, or a left
// click on the ball (a second later).
struct SMove
{
    enum EKind
    {
        BOX,
        LINE,
        ERASE,
        ERASE_ROPE,
        CLICK
    } kind;
    float x0, y0, x1, y1;
};
struct SLevelNaive
{
    const char* level;
    const char* name;
    std::vector<SMove> moves;
};

class UnsolvedTest : public quillo_test::WorldTest
{
protected:
    // True when the level ended within 30 s of play after the moves.
    bool SolvedBy(const std::string& level, const std::vector<SMove>& moves)
    {
        myTask->LoadLevel(std::string(KEST_DATA) + "/levels/" + level + ".xml");
        myTask->GetScriptedEvents().OnLevelStart();
        const quillo::GameplayOptions& options = quillo_test::Gameplay();
        for (int step = 0; step < STEPS; ++step) {
            for (const SMove& move : moves) {
                if (step == 20 && move.kind == SMove::BOX)
                    quillo::AddStrokeToWorld(*myTask, BoxStroke(move.x0, move.y0, move.x1, move.y1),
                                             quillo::CStrokeFlags(), quillo::GameStrokeSettings());
                if (step == 20 && move.kind == SMove::LINE)
                    quillo::AddStrokeToWorld(*myTask, quillo_test::Drawn({Screen(move.x0, move.y0), Screen(move.x1, move.y1)}),
                                             quillo::CStrokeFlags(), quillo::GameStrokeSettings());
                if (step == 30 && move.kind == SMove::ERASE) myTask->EraseAt(CVector2<float>(move.x0, move.y0));
                const b2Body* rope = myTask->FindBodyById("removeable_da_rope_1");
                if (step == 30 && move.kind == SMove::ERASE_ROPE && rope)
                    myTask->EraseAt(CVector2<float>(rope->GetPosition().x, rope->GetPosition().y));
                if (step == 80 && move.kind == SMove::CLICK)
                    myTask->KickBall(CVector2<float>(options.ballClickForceLinear, 0), options.ballClickForceAngular);
            }
            myTask->Update(0.016f);
            if (myTask->IsLevelFinished()) return true;
        }
        return false;
    }

    // True when the level ended within 30 s of play after the naive moves.
    bool SolvedBy(const std::string& file, const SNaive& naive)
    {
        myTask->LoadLevel(std::string(KEST_DATA) + "/" + file.substr(5));
        myTask->GetScriptedEvents().OnLevelStart();
        const quillo::GameplayOptions& options = quillo_test::Gameplay();
        for (int step = 0; step < STEPS; ++step) {
            if (step == 20) {
                // The plank of our first level's pit, a little beyond both
                // edges; the box over the ball's left shoulder.
                if (naive.plank)
                    quillo::AddStrokeToWorld(*myTask, BoxStroke(5.44f, 4.13f, 11.2f, 4.31f), quillo::CStrokeFlags(),
                                             quillo::GameStrokeSettings());
                const b2Body* ball = quillo::CWorldTestAccess(*myTask).FindBall();
                if (naive.box && ball) {
                    const b2Vec2 at = ball->GetPosition();
                    quillo::AddStrokeToWorld(*myTask, BoxStroke(at.x - 1.6f, at.y - 3.25f, at.x - 0.05f, at.y - 1.75f),
                                             quillo::CStrokeFlags(), quillo::GameStrokeSettings());
                }
            }
            if (naive.click && step == 80)
                myTask->KickBall(CVector2<float>(naive.click * options.ballClickForceLinear, 0),
                                 naive.click * options.ballClickForceAngular);
            myTask->Update(0.016f);
            if (myTask->IsLevelFinished()) return true;
        }
        return false;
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
    const SNaive moves[] = {{"a plank over the pit", true, false, 0},
                            {"a box dropped on the ball", false, true, 0},
                            {"a plank over the pit and a box on the ball", true, true, 0},
                            {"a plank over the pit and a click on the ball", true, false, 1}};
    const std::vector<std::string> files = quillo_test::ListedLevels();
    ASSERT_GE(files.size(), 20u);
    for (std::size_t i = 2; i < files.size(); ++i)
        for (const SNaive& naive : moves) EXPECT_FALSE(SolvedBy(files[i], naive)) << files[i] << ": " << naive.name;
}

// What a new player tries first on the levels of islands 1 and 2, each a
// step short of the level's idea.
TEST_F(UnsolvedTest, NoLevelOfTheFirstIslandsEndsByItsOwnNaiveTries)
{
    const SMove click = {SMove::CLICK, 0, 0, 0, 0};
    const SLevelNaive tries[] = {
        {"line_bridge", "a box on the ball's landing, and a click", {{SMove::BOX, -12.0f, -10.0f, -10.8f, -8.8f}, click}},
        {"line_bridge", "a line over the teeth to the roof, and a click", {{SMove::LINE, -9.0f, -8.05f, 14.0f, -5.2f}, click}},
        {"line_bridge", "a line over the teeth to the drop, and a click", {{SMove::LINE, -9.0f, -8.05f, -0.5f, -6.9f}, click}},
        {"rocket", "a box dropped on the ball", {{SMove::BOX, -10.6f, 0.5f, -9.05f, 2.0f}}},
        {"two_heights", "a level line out from the table, and a click", {{SMove::LINE, -7.6f, -3.1f, 3.0f, -3.1f}, click}},
        {"mind_the_gap", "a line over the first gap only", {{SMove::LINE, -4.2f, -4.2f, 0.3f, -4.0f}}},
        {"mind_the_gap", "a line over the second gap only", {{SMove::LINE, 7.8f, -3.0f, 12.3f, -2.8f}}},
        {"wake_up", "a line from the road's end to the star, past the pin", {{SMove::LINE, -6.0f, -4.1f, 4.6f, -2.6f}}},
        {"sparks", "the tray's rope erased alone", {{SMove::ERASE, -7.25f, -6.0f, 0, 0}}},
        {"sparks", "the bridge below alone, and a click", {{SMove::LINE, -2.3f, 1.9f, 5.3f, 2.3f}, click}},
        {"pin_and_rope", "the rope erased alone", {{SMove::ERASE_ROPE, 0, 0, 0, 0}}},
        {"clockwork", "a line from the ledge to the platform, and a click",
         {{SMove::LINE, -14.9f, -1.0f, 8.4f, 0.82f}, click}},
        {"cannon", "the bridge alone, and a click", {{SMove::LINE, 1.7f, 0.85f, 7.4f, 1.25f}, click}},
        {"cannon", "the box on the cannon alone", {{SMove::BOX, -13.3f, -10.4f, -11.9f, -9.0f}}},
        {"long_jump", "a line from the table toward the star, past the pin, and a click",
         {{SMove::LINE, -7.6f, -3.0f, 8.2f, -1.4f}, click}},
        {"steep_drop", "the tray's rope erased alone", {{SMove::ERASE, -9.8f, -7.5f, 0, 0}}},
        {"star_rain", "a plank from table to table, and a click", {{SMove::BOX, -5.0f, -3.35f, 5.0f, -3.05f}, click}},
    };
    const std::vector<std::string> levels = quillo_test::ListedLevelNames();
    for (const SLevelNaive& naive : tries) {
        ASSERT_NE(std::find(levels.begin(), levels.end(), naive.level), levels.end()) << naive.level;
        EXPECT_FALSE(SolvedBy(naive.level, naive.moves)) << naive.level << ": " << naive.name;
    }
}

} // namespace
