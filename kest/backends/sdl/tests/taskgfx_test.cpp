// The graphics task base: its animation timer drives the scene, stands still
// before the start and after the stop; the default scene is the sprites'.
#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/backends/sdl/gfxscene.h"
#include "kest/backends/sdl/taskgfx.h"
#include "kest/backends/sdl/tests/testsupport.h"

#include <gtest/gtest.h>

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
