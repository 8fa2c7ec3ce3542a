// Test-only task type "spritetest", linked only into the test program
// quillo_testtasks. It is the graphics scene in front of the sprite scene
// (spritescene.h): every frame is drawn by a real CSpriteScene, with the
// animation time that the plan sets instead of the graphics task's clock, so
// the frames an outside test saves show known animation times. It holds the
// sprites it loads through the sprite factory until the plan drops them.
//
//   starttask( spritetest, Tester, 15, step, step, ... )
//
// Steps, besides the common ones of testscenetask.h ("frames", "shot",
// "wait", console lines):
//   "clock N"                  the animation time becomes N; done once a
//                              frame has been drawn at N (so animators
//                              started next start at N)
//   "sprite FILE"              CSpriteFactory::LoadSprite(FILE), held
//   "move FILE x y ms [expr]"  moves the sprite loaded from FILE to (x, y)
//                              over ms, shaped by the expression in t
//   "rotate FILE deg ms [expr]" turns it to deg degrees over ms
//   "attach"                   every held sprite without a parent layer
//                              joins the root layer again (after a graphics
//                              task restart)
//   "drop FILE" / "drop"       lets go of that sprite / of all of them
//   "layer FILE n"             SetLayer(n) on that sprite
//   "canvas NAME x y w h"      a sprite on a blank w x h buffer at (x, y)
//                              in the root layer, held under NAME
//   "stroke NAME BRUSH r g b a x y x y ..."
//                              a stroke through the points in the colour
//                              with the brush file BRUSH (read once) onto
//                              the sprite held under NAME
#include "kest/backends/opengl/tasks/tests/testscenetask.h"

#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/brush/brush.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/backends/sdl/spritescene.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/string/string.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Turns a sprite from its rotation at the start to the target (degrees).
class CSpriteRotateUpdator : public kest::ISpriteMasker
{
public:
    CSpriteRotateUpdator(kest::CSprite* sprite, float target)
        : ISpriteMasker(sprite), myStart(sprite->GetRotation()), myTarget(target)
    {
    }
    void Update(float progress) override
    {
        mySprite->SetRotation(myStart + progress * (myTarget - myStart));
    }

private:
    float myStart;
    float myTarget;
};

class CSpriteTestTask : public kest_test::CTestSceneTask
{
public:
    void Stop() override
    {
        // At the quit tasks stop in pass order, this one (priority 15) before
        // the graphics task (20): the sprites' surfaces still have a factory
        // to go back to.
        Drop(std::string());
        CTestSceneTask::Stop();
    }

    void UseImmediateMode() override { mySprites.UseImmediateMode(); }
    void RequestFullRedraw() override { mySprites.RequestFullRedraw(); }
    void Release() override { mySprites.Release(); }

protected:
    void DrawFrame(unsigned) override { mySprites.Update(myClock); }

    bool RunOwnStep(const std::string& step, bool& done) override
    {
        const std::vector<std::string> words = kest::Split(step, " ");
        if (words.empty()) return false;
        const std::string& verb = words[0];
        if (verb == "clock" && words.size() == 2)
        {
            if (!myWaiting)
            {
                myClock = static_cast<unsigned>(std::strtoul(words[1].c_str(), nullptr, 10));
                myWaitFrames = GetFrames();
                myWaiting = true;
            }
            done = GetFrames() > myWaitFrames;
            if (done) myWaiting = false;
            return true;
        }
        if (verb == "sprite" && words.size() == 2)
        {
            Load(words[1]);
            return true;
        }
        if ((verb == "move" || verb == "rotate") && words.size() >= 4)
        {
            Animate(words);
            return true;
        }
        if (verb == "attach" && words.size() == 1)
        {
            for (SHeld& held : myHeld)
                if (!held.sprite->GetParent())
                    held.sprite->SetParent(kest::CScreenLayer::GetSingletonPtr());
            Note("attached " + std::to_string(myHeld.size()) + " sprites");
            return true;
        }
        if (verb == "drop" && words.size() <= 2)
        {
            Drop(words.size() == 2 ? words[1] : std::string());
            return true;
        }
        if (verb == "layer" && words.size() == 3)
        {
            if (kest::CSprite* sprite = Find(words[1])) sprite->SetLayer(std::atoi(words[2].c_str()));
            return true;
        }
        if (verb == "canvas" && words.size() == 6)
        {
            MakeCanvas(words);
            return true;
        }
        if (verb == "stroke" && words.size() >= 11 && words.size() % 2 == 1)
        {
            Stroke(words);
            return true;
        }
        return false;
    }

    const char* GetTypeName() const override { return "CSpriteTestTask"; }

private:
    struct SHeld
    {
        std::string file;
        kest::CSpritePtr sprite;
    };

    kest::CSprite* Find(const std::string& file)
    {
        for (SHeld& held : myHeld)
            if (held.file == file) return held.sprite.Get();
        Fail("no sprite from " + file);
        return nullptr;
    }

    void Load(const std::string& file)
    {
        kest::CSprite* sprite =
            kest::CStaticSingleton<kest::CSpriteFactory>::GetSingletonPtr()->LoadSprite(file);
        if (!sprite)
        {
            Fail("no sprite made from " + file);
            return;
        }
        myHeld.push_back({file, kest::CSpritePtr(sprite)});
        const kest::CRect<int> rect = sprite->GetRect();
        Note("loaded " + file + ": type " + std::to_string(sprite->GetSpriteType()) + ", " +
             std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.w) +
             "x" + std::to_string(rect.h) + ", layer " + std::to_string(sprite->GetLayer()) +
             ", alpha " + std::to_string(sprite->GetAlpha()));
    }

    // "move FILE x y ms [expr]" or "rotate FILE degrees ms [expr]".
    void Animate(const std::vector<std::string>& words)
    {
        kest::CSprite* sprite = Find(words[1]);
        if (!sprite) return;
        const bool move = words[0] == "move";
        const size_t timeAt = move ? 4 : 3;
        if (words.size() < timeAt + 1 || words.size() > timeAt + 2)
        {
            Fail("cannot read the step " + words[0] + " " + words[1]);
            return;
        }
        kest::ISpriteMasker* masker = nullptr;
        if (move)
            masker = new kest::CSpriteMoveToUpdator(
                sprite, CVector2<int>(std::atoi(words[2].c_str()), std::atoi(words[3].c_str())));
        else
            masker = new CSpriteRotateUpdator(sprite, static_cast<float>(std::atof(words[2].c_str())));
        const unsigned duration =
            static_cast<unsigned>(std::strtoul(words[timeAt].c_str(), nullptr, 10));
        const std::string expression = words.size() > timeAt + 1 ? words[timeAt + 1] : std::string();
        // Owned by the animation updater from here on.
        new kest::CExternalAnimator(masker, duration, expression);
        Note(words[0] + " " + words[1] + " from clock " + std::to_string(myClock));
    }

    void MakeCanvas(const std::vector<std::string>& words)
    {
        const int w = std::atoi(words[4].c_str());
        const int h = std::atoi(words[5].c_str());
        kest::CSprite* canvas = new kest::CSprite(kest::Gfx::NewBuffer(w, h));
        canvas->MoveTo(std::atoi(words[2].c_str()), std::atoi(words[3].c_str()));
        canvas->SetParent(kest::CScreenLayer::GetSingletonPtr());
        myHeld.push_back({words[1], kest::CSpritePtr(canvas)});
        Note("canvas " + words[1] + " " + std::to_string(w) + "x" + std::to_string(h));
    }

    // "stroke NAME BRUSH r g b a x y x y ...".
    void Stroke(const std::vector<std::string>& words)
    {
        kest::CSprite* canvas = Find(words[1]);
        if (!canvas) return;
        std::unique_ptr<kest::CBrush>& brush = myBrushes[words[2]];
        if (!brush) brush.reset(kest::CreateBrushFromFile(words[2]));
        if (brush->IsEmpty())
        {
            Fail("no brush in " + words[2]);
            return;
        }
        auto byte = [&words](size_t i) {
            return static_cast<unsigned char>(std::atoi(words[i].c_str()));
        };
        brush->SetColor(kest::CColor<unsigned char>(byte(3), byte(4), byte(5), byte(6)));
        brush->ResetStroke();
        std::vector<CVector2<int> > points;
        for (size_t i = 7; i + 1 < words.size(); i += 2)
            points.push_back(CVector2<int>(std::atoi(words[i].c_str()), std::atoi(words[i + 1].c_str())));
        for (size_t i = 0; i + 1 < points.size(); ++i)
            kest::CBrush::DrawLine(points[i], points[i + 1], brush.get(), canvas);
        Note("stroke " + words[1] + " with " + words[2] + " through " + std::to_string(points.size()) +
             " points");
    }

    void Drop(const std::string& file)
    {
        for (std::vector<SHeld>::iterator it = myHeld.begin(); it != myHeld.end();)
        {
            if (file.empty() || it->file == file)
                it = myHeld.erase(it);
            else
                ++it;
        }
    }

    kest::CSpriteScene mySprites;
    std::vector<SHeld> myHeld;
    std::map<std::string, std::unique_ptr<kest::CBrush> > myBrushes;
    unsigned myClock = 0;
    bool myWaiting = false;
    unsigned long myWaitFrames = 0;
};

kest::CTaskRegistrar<CSpriteTestTask> theSpriteTestRegistrar("spritetest");

} // namespace
