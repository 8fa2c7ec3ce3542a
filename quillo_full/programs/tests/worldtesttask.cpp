// Test-only task type "worldtest", linked only into the test program
// quillo_testtasks: a level in the real program, played by the gameplay
// object (its fixed-step loop: one world step per 17 ms of game time) and
// drawn by a real sprite scene, so an outside test can watch it in the
// window.
//
//   starttask( worldtest, Tester, 15, step, step, ... )
//
// Steps, besides the common ones of testscenetask.h ("frames", "shot",
// "wait", console lines):
//   "slope"      the level: a static slope falling to the right, the ball at
//                its top and one star on it further down, in front of the
//                paper "data/gui/background.png" stretched over the screen
//   "save FILE"  the level as it is, to a level file
//   "level FILE" the level file, read by the gameplay object as the game reads it
//   "play N"     runs the gameplay loop every pass until the level is
//                finished (logged as "CWorldTestTask - level finished after
//                S steps") or N steps went by (an error line, the program
//                quits)
// Every star collected is logged as "CWorldTestTask - star I collected".
#include "quillo_full/programs/tests/gamescenetask.h"

#include "kest/tasks/taskfactory.h"
#include "kest/utils/string/string.h"
#include "quillo_full/play/gameplay/gameplay.h"
#include "quillo_full/world/testing.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class CWorldTestTask : public quillo_test::CGameSceneTask, public quillo::ICollectableListener
{
public:
    bool InitWithParameters(kest::CConsoleArgs* args) override
    {
        quillo::SetCollectableListener(this);
        return CGameSceneTask::InitWithParameters(args);
    }

    void OnCollected(int id, const CVector2<float>&) override { Note("star " + std::to_string(id) + " collected"); }

protected:
    const char* GetTypeName() const override { return "CWorldTestTask"; }

    void ReleaseScene() override
    {
        quillo::SetCollectableListener(nullptr);
        myGame.reset();
    }

    bool RunOwnStep(const std::string& step, bool& done) override
    {
        const std::vector<std::string> words = kest::Split(step, " ");
        if (words.empty()) return false;
        if (words[0] == "slope") {
            Slope();
            done = true;
            return true;
        }
        if (words[0] == "save" && words.size() == 2 && myGame) {
            if (!myGame->GetPhysicsTask()->SaveLevel(words[1])) Fail("cannot write " + words[1]);
            done = true;
            return true;
        }
        if (words[0] == "level" && words.size() == 2) {
            Paper();
            myGame.reset(new quillo::CQuilloGameplay);
            myGame->LoadLevel(words[1]);
            mySteps = 0;
            Note("level " + words[1] + " loaded");
            done = true;
            return true;
        }
        if (words[0] == "play" && words.size() == 2) {
            done = Play(std::atoi(words[1].c_str()));
            return true;
        }
        return false;
    }

private:
    void Slope()
    {
        Paper();
        myGame.reset(new quillo::CQuilloGameplay);
        quillo::CPhysicsTask* level = myGame->GetPhysicsTask();
        quillo::CWorldTestAccess access(*level);
        // Bodies with bridges, so a level file keeps them.
        for (int floor = 0; floor < 2; ++floor)
            access.AddSimpleBody(floor ? CVector2<float>(0, 7) : CVector2<float>(-2, 1), floor ? 0 : 0.4f,
                                 CVector2<float>(floor ? 30 : 14, 0.5f), 0, true);
        level->AddBall(CVector2<float>(-7.5f, -3));
        level->AddCollectable(CVector2<float>(2.5f, 1.8f));
        level->StoreResetPositions();
        level->RecheckBallPosition();
        level->Update(0);
        mySteps = 0;
        Note("level with a slope, the ball and a star");
    }

    bool Play(int most)
    {
        if (!myGame) {
            Fail("play without a level");
            return true;
        }
        mySteps += myGame->Update();
        if (myGame->GetPhysicsTask()->IsLevelFinished()) {
            Note("level finished after " + std::to_string(mySteps) + " steps");
            return true;
        }
        if (mySteps >= most) {
            Fail("level not finished after " + std::to_string(mySteps) + " steps");
            return true;
        }
        return false;
    }

    std::unique_ptr<quillo::CQuilloGameplay> myGame;
    int mySteps = 0;
};

kest::CTaskRegistrar<CWorldTestTask> theWorldTestRegistrar("worldtest");

} // namespace
