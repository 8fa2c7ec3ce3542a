// The graphics task base: its animation timer drives the scene, stands still
// before the start and after the stop; the default scene is the sprites',
// which draws again what shows a changed texture.
#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/backends/sdl/gfxscene.h"
#include "kest/backends/sdl/taskgfx.h"
#include "kest/backends/sdl/tests/testsupport.h"
#include "kest/testing/bufferpixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

class CRecordingScene : public kest::IGfxScene
{
public:
    CRecordingScene() { kest::SetGfxScene(this); }
    ~CRecordingScene() override { kest::SetGfxScene(nullptr); }

    void UseImmediateMode() override { calls.push_back("immediate"); }
    void Update(unsigned time) override { calls.push_back("update " + std::to_string(time)); }
    void Release() override { calls.push_back("release"); }
    void RequestFullRedraw() override { calls.push_back("redraw"); }

    std::vector<std::string> calls;
};

class CPlainGfxTask : public kest::CTaskGfx
{
};

// The root layer's strategy that records what the scene asks of it.
class CRecordingLayer : public kest::CScreenLayerNull
{
public:
    void AddChild(kest::CSprite* sprite) override { children.push_back(sprite); }
    void RemoveChild(kest::CSprite* sprite) override { children.remove(sprite); }
    void DetachChild(kest::CSprite* sprite) override { children.remove(sprite); }
    void OnChildDirty(kest::CSprite* sprite) override { dirtied.push_back(sprite); }
    void RequestFullRedraw() override { ++fullRedraws; }
    const ChildList& GetChildren() const override { return children; }

    ChildList children;
    std::vector<kest::CSprite*> dirtied;
    int fullRedraws = 0;
};

// Surfaces stand for their own textures here.
const void* ItselfAsTexture(const kest::IPixel* surface) { return surface; }

// A changed texture dirties the sprites that show it, also inside sprite
// layers, and asks for no whole frame; one no sprite shows asks for one.
TEST(TaskGfxTest, TheSpriteSceneRedrawsWhatShowsAChangedTexture)
{
    kest_test::CBufferFactory factory;
    kest_test::CFactoryScope scope(&factory);
    kest::SetGfxScene(nullptr);
    kest::IGfxScene* scene = kest::GetGfxScene();
    kest::CScreenLayer* root = kest::CScreenLayer::GetSingletonPtr();
    CRecordingLayer* layer = new CRecordingLayer;
    root->SetImplementation(layer);
    kest::IPixel* canvas = kest::Gfx::NewBuffer(4, 4);
    kest::IPixel* inLayer = kest::Gfx::NewBuffer(4, 4);
    kest::IPixel* nowhere = kest::Gfx::NewBuffer(4, 4);
    {
        kest::CSpritePtr shown(new kest::CSprite(canvas));
        shown->SetParent(root);
        kest::CSpriteLayer* groupLayer = new kest::CSpriteLayer;
        kest::CSpritePtr group(groupLayer);
        group->SetParent(root);
        kest::CSpritePtr nested(new kest::CSprite(inLayer));
        nested->SetParent(groupLayer);
        group->ClearDirty();
        nested->ClearDirty();

        struct SCase
        {
            std::vector<const void*> textures;
            std::vector<kest::CSprite*> dirtied;
            int fullRedraws;
        };
        const std::vector<SCase> cases = {
            {{canvas}, {shown.Get()}, 0},
            {{inLayer}, {group.Get()}, 0},  // the nested sprite tells its layer
            {{canvas, inLayer}, {shown.Get(), group.Get()}, 0},
            {{nowhere}, {}, 1},
        };
        for (const SCase& c : cases)
        {
            layer->dirtied.clear();
            layer->fullRedraws = 0;
            shown->ClearDirty();
            group->ClearDirty();
            nested->ClearDirty();
            std::vector<const void*> sorted = c.textures;
            std::sort(sorted.begin(), sorted.end(), std::less<const void*>());
            scene->RedrawShowing(sorted, ItselfAsTexture);
            EXPECT_EQ(layer->dirtied, c.dirtied);
            EXPECT_EQ(layer->fullRedraws, c.fullRedraws);
        }
    }
    kest::Gfx::FreeImage(nowhere);
    kest::CStaticSingleton<kest::CScreenLayer>::Delete();
}

TEST(TaskGfxTest, AnimationTimeDrivesTheSceneUntilTheStop)
{
    kest_test::CFakeClock::Install(5000);
    CRecordingScene scene;
    CPlainGfxTask task;
    kest_test::CFakeClock::Now() = 5400;  // before Init the timer stands still
    task.Update();
    ASSERT_TRUE(task.Init());
    kest_test::CFakeClock::Now() = 5650;
    task.Update();
    kest_test::CFakeClock::Now() = 5700;
    task.Update();
    task.Stop();
    kest_test::CFakeClock::Now() = 9000;
    task.Update();  // the timer is paused again
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"update 0", "update 250", "update 300",
                                                     "release", "update 300"}));
}

// A graphics task started after another one goes on from the animation time
// the animations last saw: waiting sprites do not freeze and a running
// animator keeps its progress instead of jumping to its end.
TEST(TaskGfxTest, ANewGraphicsTaskGoesOnFromTheLastAnimationTime)
{
    kest::SetGfxScene(nullptr);
    kest_test::CFakeClock::Install(20000);
    kest::CAnimationUpdator* updator = kest::CAnimationUpdator::GetSingletonPtr();
    const unsigned start = updator->GetTime();
    kest::CSpritePtr sprite(new kest::CSprite);
    {
        CPlainGfxTask first;
        ASSERT_TRUE(first.Init());
        kest_test::CFakeClock::Now() = 23000;
        first.Update();
        ASSERT_EQ(updator->GetTime(), start + 3000u);
        new kest::CExternalAnimator(
            new kest::CSpriteMoveToUpdator(sprite.Get(), CVector2<int>(1000, 0)), 1000);
        first.Stop();
    }
    kest_test::CFakeClock::Now() = 90000;  // no graphics task for a while
    CPlainGfxTask second;
    ASSERT_TRUE(second.Init());
    kest_test::CFakeClock::Now() = 90250;
    second.Update();
    EXPECT_EQ(updator->GetTime(), start + 3250u);
    EXPECT_EQ(sprite->GetX(), 250);
    EXPECT_EQ(updator->GetAnimatorCount(), 1u);
    second.Stop();
}

TEST(TaskGfxTest, TheSpriteSceneDrawsUnlessAnotherIsInstalled)
{
    kest::SetGfxScene(nullptr);
    kest::IGfxScene* scene = kest::GetGfxScene();
    ASSERT_NE(scene, nullptr);
    kest_test::CFakeClock::Install(10100);
    const unsigned before = kest::CAnimationUpdator::GetSingletonPtr()->GetTime();
    CPlainGfxTask task;
    ASSERT_TRUE(task.Init());
    scene->UseImmediateMode();
    ASSERT_NE(kest::CScreenLayer::GetIfExists(), nullptr);
    EXPECT_NE(dynamic_cast<kest::CScreenLayerImmediateMode*>(
                  kest::CScreenLayer::GetIfExists()->GetImplementation()),
              nullptr);
    kest_test::CFakeClock::Now() = 10180;
    task.Update();
    EXPECT_EQ(kest::CAnimationUpdator::GetSingletonPtr()->GetTime(), before + 80u);
    // The stop drops the root layer; a redraw request makes no new one.
    task.Stop();
    EXPECT_EQ(kest::CScreenLayer::GetIfExists(), nullptr);
    scene->RequestFullRedraw();
    EXPECT_EQ(kest::CScreenLayer::GetIfExists(), nullptr);

    CRecordingScene installed;
    EXPECT_EQ(kest::GetGfxScene(), &installed);
}

} // namespace
