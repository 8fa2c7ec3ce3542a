// A play recorded through the mouse controller and replayed from its
// solution file in a fresh level world: the same bodies at the same frames,
// the same stars, the ball where it ended.
#include "quillo_full/play/controller/mousecontroller.h"
#include "quillo_full/play/playback/playbackplayer.h"
#include "quillo_full/play/playback/playbackrecorder.h"

#include "quillo_full/play/stroke/tests/strokes.h"
#include "quillo_full/world/tests/worldtesting.h"

#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"

#include <gtest/gtest.h>

using quillo::CMouseController;
using quillo::CPhysicsTask;

namespace {

// Initialised before main runs: the comma operator calls UseWorldEnvironment and then yields true,
// so the variable exists only to make that call happen.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// World units to screen pixels: 32 pixels a unit, with the world origin at (512, 584). Screen(-4,
// -2) gives (384, 520).
CVector2<float> Screen(float x, float y) { return CVector2<float>(512 + 32 * x, 584 + 32 * y); }

// A level: a floor, the ball above it, two stars.
void BuildLevel(CPhysicsTask& task)
{
    b2Body* floor = quillo::CWorldTestAccess(task).AddSimpleBody(CVector2<float>(0, 4), 0, CVector2<float>(40, 2), 0, true);
    if (floor) quillo::GetBridge(floor)->myName = "floor";
    task.AddBall(CVector2<float>(0, -6));
    task.AddCollectable(CVector2<float>(3, 2.2f));
    task.AddCollectable(CVector2<float>(-9, -9));
    task.RecheckBallPosition();
}

struct CRun
{
    // Index i holds the count after frame i + 1, since frames are numbered from 1.
    std::vector<int> bodiesAt;  // body count after every frame
    CVector2<float> ball;
    std::vector<bool> collected;
};

// Completes a run with the ball's resting data and the star flags. It takes the run by value, so
// the body counts already gathered come back with it. The ball must still exist in the task, as
// its body is read without a check.
CRun Finish(CPhysicsTask& task, CRun run)
{
    const b2Vec2 p = quillo::CWorldTestAccess(task).FindBall()->GetPosition();
    run.ball = CVector2<float>(p.x, p.y);
    // Flags go in the order of GetCollectables, so two runs compare equal only when their levels
    // add the stars in the same order.
    for (const quillo::CCollectable& star : quillo::CWorldTestAccess(task).GetCollectables()) run.collected.push_back(star.collected);
    return run;
}

class ReplayTest : public quillo_test::WorldTest
{
protected:
    // Draws one whole stroke through the controller within a single frame. The cursor goes to the
    // first point before the button goes down, so the press happens where the path begins.
    void Stroke(CMouseController& controller, const quillo_test::Pixels& corners)
    {
        const quillo::CMousePath path = quillo_test::Drawn(corners);
        controller.MouseMoveTo(path.PathPoints.front());
        controller.OnMouseButtonDown(CMouseController::LEFT);
        for (const CVector2<float>& p : path.PathPoints) controller.MouseMoveTo(p);
        controller.OnMouseButtonUp(CMouseController::LEFT);
        // Moves the fake clock on, so the next press comes at a later time than this one.
        kest_test::CFakeClock::Now() += 1000;
    }
};

TEST_F(ReplayTest, ASolutionReplaysTheSamePlay)
{
    const std::string level = "replay_level.xml";
    kest_test::WriteText(level, "<Level version=\"1.8.0\">\n</Level>\n");
    const int frames = 240;

    // The play: strokes at frames 10 and 50, a kick of the ball at 60.
    BuildLevel(*myTask);
    CMouseController live{quillo::GameStrokeSettings()};
    live.SetWorld(myTask.get());
    std::unique_ptr<quillo::CPlaybackRecorder> recorder(new quillo::CPlaybackRecorder);
    recorder->SetMouseController(&live);
    recorder->SetFileName(level);
    CRun recorded;
    for (int frame = 1; frame <= frames; ++frame) {
        // The recorder ticks before the input and the world update. The replay loop below ticks
        // the player in the same place, so an action lands before the same update both times.
        recorder->Tick();
        if (frame == 10) Stroke(live, quillo_test::Square(Screen(-4, -2), 64));
        if (frame == 50) Stroke(live, quillo_test::Square(Screen(4, -1), 48));
        if (frame == 60) {
            // The ball has been moving for 59 updates, so the click is aimed at its current
            // position and not at the one from BuildLevel.
            const b2Vec2 at = Probe().FindBall()->GetPosition();
            live.MouseMoveTo(Screen(at.x, at.y));
            live.OnMouseButtonDown(CMouseController::LEFT);
            live.OnMouseButtonUp(CMouseController::LEFT);
        }
        myTask->Update(0.016f);
        recorded.bodiesAt.push_back(BodyCount());
    }
    recorded = Finish(*myTask, recorded);
    recorder->SaveSolution(myTask.get());
    const std::string file = recorder->GetLastSolutionFile();
    ASSERT_FALSE(file.empty());
    recorder.reset();
    // The controller lets go of the world here because the next reset destroys it.
    live.SetWorld(nullptr);

    // The replay in a fresh world.
    myTask.reset(new CPhysicsTask);
    BuildLevel(*myTask);
    CMouseController replaying{quillo::GameStrokeSettings()};
    replaying.SetWorld(myTask.get());
    quillo::CPlaybackPlayer player;
    player.LoadFile(file);
    EXPECT_TRUE(player.IsSealIntact());
    // Two strokes and one kick, each recorded as one action.
    ASSERT_EQ(player.GetActions().size(), 3u);
    player.SetMouseController(&replaying);
    CRun replayed;
    for (int frame = 1; frame <= frames; ++frame) {
        player.Tick();
        myTask->Update(0.016f);
        replayed.bodiesAt.push_back(BodyCount());
    }
    replayed = Finish(*myTask, replayed);
    replaying.SetWorld(nullptr);

    EXPECT_EQ(recorded.bodiesAt, replayed.bodiesAt);
    // Index 8 is the count after frame 9, before the first stroke; index 10 is the count after
    // frame 11, when its body must be there.
    EXPECT_GT(recorded.bodiesAt[10], recorded.bodiesAt[8]) << "the first stroke became a body at frame 10";
    // A hundredth of a unit is about a third of a pixel at 32 pixels a unit.
    EXPECT_NEAR(recorded.ball.x, replayed.ball.x, 0.01f);
    EXPECT_NEAR(recorded.ball.y, replayed.ball.y, 0.01f);
    EXPECT_EQ(recorded.collected, replayed.collected);
}

// A stroke action without its stroke (a hand-made file) is skipped with a
// line and never reaches the camera's conversions with an empty stroke.
TEST_F(ReplayTest, AStrokeWithoutItsStrokeIsSkipped)
{
    kest_test::CLogCapture log;
    BuildLevel(*myTask);
    CMouseController replaying{quillo::GameStrokeSettings()};
    replaying.SetWorld(myTask.get());
    quillo::CPlaybackPlayer player;
    // Covers both forms of a missing stroke: no path object at all, then a path object without
    // points.
    for (bool empty : {false, true}) {
        quillo::CPlaybackAction action;
        action.time = 1;
        action.action = quillo::CPlaybackAction::STROKE;
        if (empty) action.mousePath.reset(new quillo::CMousePath);
        player.AddAction(std::move(action));
    }
    player.SetMouseController(&replaying);
    const int before = BodyCount();
    // Both actions carry time 1, so this first tick has to consume the two of them.
    player.Tick();
    EXPECT_TRUE(player.GetActions().empty());
    EXPECT_EQ(BodyCount(), before);
    EXPECT_TRUE(log.Has("CPlaybackPlayer::ExecuteAction() - stroke action without a stroke at frame 1 skipped"));
    replaying.SetWorld(nullptr);
}

} // namespace
