// Timed release: the hold ends after the given time of the fake-thread run.
#include "kest/gfx/sprites/spriterelease.h"
#include "kest/testing/spritefakes.h"
#include "kest/tasks/fakethread.h"
#include "kest/testing/fakeclock.h"
#include "kest/utils/timer/timer.h"

#include <gtest/gtest.h>

using kest::CSprite;
using kest::CSpritePtr;
using namespace kest_test;

namespace {

// KillSpriteAfter() puts a timed hold on a sprite, carried by a fake thread, and the sprite dies
// when the last hold on it ends. The tests drop or keep their own handle, move the fake clock with
// RunAt(), and read a listener that notes the destruction.
CTempHome* const gHome = TempHome();

// Tells when its sprite is destroyed.
struct CDeathWatch : kest::ISpriteListener
{
    bool dead = false;
    void OnSpriteDestroyed(CSprite*) override { dead = true; }
};

class SpriteReleaseTest : public CSpriteTest
{
protected:
    void SetUp() override
    {
        CSpriteTest::SetUp();
        CFakeClock::Install(5000);
    }
    void TearDown() override
    {
        // Whatever hold is left goes with its run.
        while (!kest::CAutoList<kest::CFakeThread>::IsEmpty())
            delete kest::CAutoList<kest::CFakeThread>::GetList().front();
        kest::SetGlobalTimerImpl(nullptr);
        CSpriteTest::TearDown();
    }

    void RunAt(unsigned now)
    {
        CFakeClock::Now() = now;
        kest::RunFakeThreads(0);
    }
};

TEST_F(SpriteReleaseTest, SpriteGoesWhenTheTimeIsUpAndNotBefore)
{
    CDeathWatch watch;
    {
        CSpritePtr sprite(Make("fx", 4, 4));
        sprite->AddListener(&watch);
        sprite->SetParent(Root());
        // After this block the timed hold is the last handle. Being a child of the root does not
        // keep the sprite alive.
        kest::KillSpriteAfter(sprite, 100);
    }
    RunAt(5000);
    RunAt(5099);
    EXPECT_FALSE(watch.dead);
    EXPECT_EQ(Root()->GetChildren().size(), 1u);
    // The hold began at 5000: 5099 is 99 later and too early, 5100 is exactly 100.
    RunAt(5100);
    EXPECT_TRUE(watch.dead);
    EXPECT_TRUE(Root()->GetChildren().empty());
}

TEST_F(SpriteReleaseTest, ZeroNegativeNullAndSharedHolds)
{
    CDeathWatch zero, negative;
    {
        CSpritePtr a(Make("a", 4, 4));
        a->AddListener(&zero);
        kest::KillSpriteAfter(a, 0);
        CSpritePtr b(Make("b", 4, 4));
        b->AddListener(&negative);
        kest::KillSpriteAfter(b, -50);
        CSpritePtr none;
        kest::KillSpriteAfter(none, 10);
    }
    RunAt(5000);
    EXPECT_TRUE(zero.dead);
    EXPECT_TRUE(negative.dead);

    // Held elsewhere: only this hold ends.
    CDeathWatch kept;
    CSpritePtr mine(Make("kept", 4, 4));
    mine->AddListener(&kept);
    kest::KillSpriteAfter(mine, 20);
    RunAt(5010);
    RunAt(5030);
    RunAt(5040);
    EXPECT_FALSE(kept.dead);
    EXPECT_TRUE(kest::CAutoList<kest::CFakeThread>::IsEmpty());
    // The one handle left is this test's own.
    EXPECT_EQ(CSpritePtr::ManagerType::GetSingletonPtr()->GetHandleCount(mine.Get()), 1);
    mine->RemoveListener(&kept);
}

} // namespace
