// The common part of the game's test-only task types in quillo_testtasks
// ("worldtest", "bridgetest"): the plan comes from the starttask line, a
// sprite scene draws the screen layer, and the paper can be laid behind
// everything. A task type lets go of its sprites in ReleaseScene, which runs
// before the graphics task stops (while the sprites still have a factory).
#ifndef QUILLO_TESTS_GAMESCENETASK_H
#define QUILLO_TESTS_GAMESCENETASK_H

#include "kest/backends/opengl/tasks/tests/testscenetask.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/backends/sdl/spritescene.h"
#include "kest/utils/console/consoleargs.h"

#include <string>
#include <vector>

namespace quillo_test {

class CGameSceneTask : public kest_test::CTestSceneTask
{
public:
    bool InitWithParameters(kest::CConsoleArgs* args) override
    {
        if (args) {
            std::vector<std::string> plan;
            for (int i = 0; i < args->Size(); ++i) plan.push_back(args->GetString(i));
            SetPlan(plan);
        }
        return Init();
    }

    void Stop() override
    {
        ReleaseScene();
        myPaper = kest::CSpritePtr();
        CTestSceneTask::Stop();
    }

    void UseImmediateMode() override { mySprites.UseImmediateMode(); }
    void RequestFullRedraw() override { mySprites.RequestFullRedraw(); }
    void Release() override { mySprites.Release(); }

protected:
    virtual void ReleaseScene() {}
    void DrawFrame(unsigned animationTime) override { mySprites.Update(animationTime); }

    // "data/gui/background.png" stretched over the screen, behind everything.
    void Paper()
    {
        if (myPaper.IsValid()) return;
        myPaper = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite("data/gui/background.png"));
        myPaper->SetLayer(1000);
        myPaper->MoveTo(0, 0);
        myPaper->SetSize(1024, 768);
    }

    kest::CSpriteScene mySprites;
    kest::CSpritePtr myPaper;
};

} // namespace quillo_test

#endif
