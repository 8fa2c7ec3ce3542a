// Test-only task type "commandstest", linked only into the test program
// quillo_testtasks: a gameplay object whose "Game::" commands arrive as the
// task's console lines (start it under the name "Game"), with a blue pencil
// bar on paper drawn through the game camera.
//
//   starttask( commandstest, Game, 15, step, step, ... )
//
// A first step "level FILE" loads that level at once, so that the lines of
// the start-up script after the starttask line reach the level. Other steps,
// besides the common ones of testscenetask.h ("frames", "shot", "wait",
// console lines):
//   "scene"    the paper and a blue bar at (340..500, 180..220)
//   "animate"  steps the camera animator once a frame until it is idle
//   "ended"    waits until the level in play is finished
//   "report"   logs "CCommandsTestTask - camera scale S offset X Y"
// The task logs "CCommandsTestTask - level finished at level time T ms"
// when the level in play is first finished.
#include "quillo_full/programs/tests/gamescenetask.h"

#include "kest/tasks/taskfactory.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/camera/cameraanimation.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/play/gameplay/gameplay.h"
#include "quillo_full/world/core/physicstask.h"
#include "quillo_full/world/scripts/scriptedevents.h"

#include <memory>
#include <sstream>
#include <string>

namespace {

class CCommandsTestTask : public quillo_test::CGameSceneTask
{
public:
    bool InitWithParameters(kest::CConsoleArgs* args) override
    {
        const std::string level = "level ";
        if (args && args->Size() > 0 && args->GetString(0).compare(0, level.size(), level) == 0) {
            Game().LoadLevel(args->GetString(0).substr(level.size()));
            args->PopFront();
        }
        return CGameSceneTask::InitWithParameters(args);
    }

    void Update() override
    {
        if (myGame) {
            myGame->Update();
            if (!myFinished && myGame->GetPhysicsTask()->IsLevelFinished()) {
                myFinished = true;
                Note("level finished at level time " + std::to_string(myGame->GetTimedEvents()->GetLevelTime()) +
                     " ms");
            }
        }
        CGameSceneTask::Update();
    }

    bool ExecuteCommand(const std::string& line) override
    {
        Game().ExecuteCommand(line);
        return true;
    }

protected:
    const char* GetTypeName() const override { return "CCommandsTestTask"; }

    void ReleaseScene() override
    {
        myBar = kest::CSpritePtr();
        myGame.reset();
        kest::CSingleton<quillo::CCameraAnimator>::Delete();
    }

    bool RunOwnStep(const std::string& step, bool& done) override
    {
        done = true;
        if (step == "scene") {
            Scene();
        } else if (step == "animate") {
            quillo::CCameraAnimator* animator = kest::CSingleton<quillo::CCameraAnimator>::GetSingletonPtr();
            animator->Update();
            // The sprites stay where they are; only the view changed.
            mySprites.RequestFullRedraw();
            done = animator->IsIdle();
        } else if (step == "ended") {
            done = myFinished;
        } else if (step == "report") {
            const quillo::CCamera* camera = quillo::CCamera::GetSingletonPtr();
            std::ostringstream line;
            line << "camera scale " << camera->GetScale() << " offset " << camera->GetOffset().x << " "
                 << camera->GetOffset().y;
            Note(line.str());
        } else {
            return false;
        }
        return true;
    }

private:
    quillo::CQuilloGameplay& Game()
    {
        if (!myGame) myGame.reset(new quillo::CQuilloGameplay);
        return *myGame;
    }

    void Scene()
    {
        Paper();
        Game();
        quillo::CQuilloDrawingDataCollection* drawing = new quillo::CQuilloDrawingDataCollection;
        drawing->AddDrawingData(new quillo::CQuilloDrawingData({{340, 180}, {500, 180}, {500, 220}, {340, 220}, {340, 180}},
                                                               kest::CColor<unsigned char>(40, 60, 210, 255),
                                                               CVector2<int>(0, 0)));
        myBar = quillo::CreateDrawing(drawing, 0, 1.0f);
        delete drawing;
        if (myBar.IsNull()) Fail("the bar gave no sprite");
        Note("scene ready");
    }

    std::unique_ptr<quillo::CQuilloGameplay> myGame;
    kest::CSpritePtr myBar;
    bool myFinished = false;
};

kest::CTaskRegistrar<CCommandsTestTask> theCommandsTestRegistrar("commandstest");

} // namespace
