// Test-only task type "looktest", linked only into the test program
// quillo_testtasks: the game's look in the real window. It is a sprite scene
// (as "spritetest") with steps for drawings, the mouse cursor and the screen
// fades, so an outside test can save frames and compare them.
//
//   starttask( looktest, Tester, 15, step, step, ... )
//
// Steps, besides the common ones of testscenetask.h ("frames", "shot",
// "wait", console lines):
//   "paper"                 a light paper sprite over the whole screen, at
//                           the back
//   "drawing NAME FILE MS [X Y]"
//                           the drawing file (root DrawingData) made into a
//                           sprite at once (MS 0) or gradually over MS,
//                           held under NAME, its sprite moved to (X, Y)
//   "drawers"               done once no slow drawer is left
//   "drop NAME"             lets go of that drawing and its sprite
//   "cursor N"              custom cursors on, cursor type N pushed
//   "fadeto MS" / "fadefrom MS"
//   "dark"                  done once the black overlay is opaque
//   "lit"                   done once no fader is left
#include "kest/backends/opengl/tasks/tests/testscenetask.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/backends/sdl/spritescene.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/string/string.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/cursor/mousecursor.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/look/fader/screenfader.h"
#include "quillo_full/base/options/globaloptions.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class CLookTestTask : public kest_test::CTestSceneTask
{
public:
    void Stop() override
    {
        // Before the graphics task (priority 20) stops: every sprite still
        // has a factory to give its surface back to.
        quillo::StopAllSlowDrawers();
        myDrawings.clear();
        myPaper = nullptr;
        quillo::CMouseCursor::ShutDown();
        CTestSceneTask::Stop();
    }

    void UseImmediateMode() override { myScene.UseImmediateMode(); }
    void RequestFullRedraw() override { myScene.RequestFullRedraw(); }
    void Release() override { myScene.Release(); }

protected:
    void DrawFrame(unsigned animationTime) override { myScene.Update(animationTime); }

    bool RunOwnStep(const std::string& step, bool& done) override
    {
        const std::vector<std::string> words = kest::Split(step, " ");
        if (words.empty()) return false;
        const std::string& verb = words[0];
        if (verb == "paper" && words.size() == 1)
        {
            myPaper = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite("data/gui/background.png"));
            if (!myPaper.Get()) return Failed("no paper");
            myPaper->SetSize(1024, 768);
            myPaper->MoveTo(0, 0);
            myPaper->SetLayer(500);
            return true;
        }
        if (verb == "drawing" && (words.size() == 4 || words.size() == 6))
        {
            MakeDrawing(words[1], words[2], static_cast<unsigned>(std::strtoul(words[3].c_str(), nullptr, 10)));
            // A slow drawer draws wherever its sprite stands at each step.
            if (words.size() == 6 && myDrawings.count(words[1]))
                myDrawings[words[1]].sprite->MoveTo(std::atoi(words[4].c_str()), std::atoi(words[5].c_str()));
            return true;
        }
        if (verb == "drawers" && words.size() == 1)
        {
            done = !quillo::AreSlowDrawersRunning();
            return true;
        }
        if (verb == "drop" && words.size() == 2)
        {
            myDrawings.erase(words[1]);
            return true;
        }
        if (verb == "cursor" && words.size() == 2)
        {
            quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->customCursorsInUse = true;
            quillo::CMouseCursor::GetSingletonPtr()->PushCursor(std::atoi(words[1].c_str()));
            Note("cursor " + words[1]);
            return true;
        }
        if ((verb == "fadeto" || verb == "fadefrom") && words.size() == 2)
        {
            const int ms = std::atoi(words[1].c_str());
            if (verb == "fadeto")
                quillo::FadeToBlack(ms);
            else
                quillo::FadeFromBlack(ms);
            return true;
        }
        if (verb == "dark" && words.size() == 1)
        {
            kest::CSprite* overlay = quillo::GetFadeOverlay();
            done = overlay && overlay->GetAlpha() == 255;
            return true;
        }
        if (verb == "lit" && words.size() == 1)
        {
            done = !quillo::IsFaderRunning();
            return true;
        }
        return false;
    }

    const char* GetTypeName() const override { return "CLookTestTask"; }

private:
    struct SHeld
    {
        std::unique_ptr<quillo::CQuilloDrawingDataCollection> drawing;
        kest::CSpritePtr sprite;
    };

    bool Failed(const std::string& text)
    {
        Fail(text);
        return true;
    }

    void MakeDrawing(const std::string& name, const std::string& file, unsigned ms)
    {
        SHeld held;
        held.drawing.reset(new quillo::CQuilloDrawingDataCollection);
        if (!kest::XmlFileToValue(*held.drawing, file, "DrawingData") || held.drawing->IsEmpty())
        {
            Fail("no drawing in " + file);
            return;
        }
        quillo::SetDrawingAnimation(ms > 0, ms);
        held.sprite = quillo::CreateDrawing(held.drawing.get(), 0, 1.0f);
        quillo::SetDrawingAnimation(false, 1000);
        if (!held.sprite.Get())
        {
            Fail("no sprite of " + file);
            return;
        }
        Note("drawing " + name + " at " + std::to_string(held.sprite->GetX()) + "," +
             std::to_string(held.sprite->GetY()) + (ms > 0 ? " gradually" : " at once"));
        myDrawings[name] = std::move(held);
    }

    kest::CSpriteScene myScene;
    kest::CSpritePtr myPaper;
    std::map<std::string, SHeld> myDrawings;
};

kest::CTaskRegistrar<CLookTestTask> theLookTestRegistrar("looktest");

} // namespace
