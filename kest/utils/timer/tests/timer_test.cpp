#include "kest/utils/timer/timer.h"

#include "kest/testing/fakeclock.h"
#include "kest/utils/eventbridge/eventbridge.h"
#include "kest/utils/xml/xml.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using kest::CTimer;

namespace {

using kest_test::CFakeClock;

// Every test runs on a fake clock starting at 'start'; step it with Advance().
class Timer : public ::testing::Test
{
protected:
    void Install(unsigned start)
    {
        CFakeClock::Install(start);
        kest::GetRootTimer().GetTime();  // let the root follow the new source
    }
    void SetUp() override { Install(1000); }
    void Advance(unsigned ms) { CFakeClock::Now() += ms; }
};

} // namespace

TEST_F(Timer, NewTimerReadsZeroAndCountsTheParentsTime)
{
    CTimer timer;
    EXPECT_EQ(&timer.GetParent(), &kest::GetRootTimer());
    EXPECT_EQ(timer.GetTime(), 0u);
    Advance(1500);
    EXPECT_EQ(timer.GetTime(), 1500u);
    EXPECT_FLOAT_EQ(timer.GetSeconds(), 1.5f);
    EXPECT_EQ(kest::GetRootTimer().GetTime(), 2500u);
    EXPECT_EQ(kest::GetGlobalTime(), 2500u);
}

TEST_F(Timer, PauseFreezesAndResumeContinues)
{
    CTimer timer;
    CTimer child(timer);
    Advance(1500);
    timer.Pause();
    Advance(300);
    timer.Pause();  // a second pause keeps the first frozen reading
    Advance(700);
    EXPECT_TRUE(timer.IsPaused());
    EXPECT_EQ(timer.GetTime(), 1500u);
    EXPECT_EQ(child.GetTime(), 1500u);  // a child stands still with its parent

    timer.Resume();
    EXPECT_FALSE(timer.IsPaused());
    EXPECT_EQ(timer.GetTime(), 1500u);
    Advance(250);
    EXPECT_EQ(timer.GetTime(), 1750u);
    EXPECT_EQ(child.GetTime(), 1750u);
    timer.Resume();  // not paused: nothing happens
    EXPECT_EQ(timer.GetTime(), 1750u);
}

TEST_F(Timer, SetTimeAndReset)
{
    CTimer timer;
    Advance(2000);
    timer.SetTime(500);
    EXPECT_EQ(timer.GetTime(), 500u);
    Advance(100);
    EXPECT_EQ(timer.GetTime(), 600u);

    // Beyond the parent's reading (the root reads 3100): still read back.
    timer.SetTime(10000);
    EXPECT_EQ(timer.GetTime(), 10000u);
    Advance(5);
    EXPECT_EQ(timer.GetTime(), 10005u);

    // While paused: reads the new time and goes on from it after resuming.
    timer.Pause();
    timer.SetTime(42);
    Advance(100);
    EXPECT_EQ(timer.GetTime(), 42u);
    timer.Resume();
    Advance(8);
    EXPECT_EQ(timer.GetTime(), 50u);

    // Reset keeps the paused flag.
    timer.Pause();
    timer.Reset();
    Advance(100);
    EXPECT_TRUE(timer.IsPaused());
    EXPECT_EQ(timer.GetTime(), 0u);
    timer.Resume();
    Advance(30);
    EXPECT_EQ(timer.GetTime(), 30u);
    timer.Reset();
    EXPECT_EQ(timer.GetTime(), 0u);
}

TEST_F(Timer, ResumeAfterTheParentWentBackContinuesFromTheFrozenReading)
{
    CTimer parent;
    CTimer timer(parent);
    Advance(1500);
    timer.Pause();
    parent.Reset();  // the parent now reads less than the frozen 1500
    Advance(100);
    timer.Resume();
    EXPECT_EQ(timer.GetTime(), 1500u);
    Advance(1);
    EXPECT_EQ(timer.GetTime(), 1501u);
}

TEST_F(Timer, SubtractingMovesTheReadingBack)
{
    CTimer paused;
    Advance(100);
    paused.Pause();
    paused -= 200u;  // the frozen reading is negative: reads 0
    EXPECT_EQ(paused.GetTime(), 0u);

    CTimer running;
    Advance(100);
    running -= 150u;  // below zero: reads 0 until it has caught up
    EXPECT_EQ(running.GetTime(), 0u);
    Advance(60);
    EXPECT_EQ(running.GetTime(), 10u);

    CTimer other;
    Advance(40);  // running 50, other 40
    running -= other;
    EXPECT_EQ(running.GetTime(), 10u);

    // operator- gives a new timer and leaves the original alone.
    const CTimer earlier = running - 4u;
    EXPECT_EQ(earlier.GetTime(), 6u);
    EXPECT_EQ(running.GetTime(), 10u);
    EXPECT_EQ(&earlier.GetParent(), &running.GetParent());
    EXPECT_EQ((running - other).GetTime(), 0u);
}

TEST_F(Timer, DeltaTimeCountsFromTheLastUpdate)
{
    CTimer timer;
    Advance(300);
    EXPECT_EQ(timer.GetDeltaTime(), 300u);
    timer.Update();
    Advance(16);
    EXPECT_EQ(timer.GetDeltaTime(), 16u);
    EXPECT_FLOAT_EQ(timer.GetDeltaSeconds(), 0.016f);
    // Moved back below the mark: the difference wraps, as unsigned arithmetic does.
    timer.SetTime(295);
    EXPECT_EQ(timer.GetDeltaTime(), 0xFFFFFFFBu);
}

TEST_F(Timer, CopiesAndAssignment)
{
    CTimer parent;
    Advance(100);
    parent.Pause();

    // From a non-const timer: a new child reading 0.
    CTimer child(parent);
    EXPECT_EQ(&child.GetParent(), &parent);
    EXPECT_EQ(child.GetTime(), 0u);

    // From a const timer (implicit copies of members): same parent and state.
    const CTimer& constParent = parent;
    CTimer duplicate(constParent);
    EXPECT_EQ(&duplicate.GetParent(), &kest::GetRootTimer());
    EXPECT_TRUE(duplicate.IsPaused());
    EXPECT_EQ(duplicate.GetTime(), 100u);

    // Assignment copies the state and keeps the parent.
    CTimer assigned(parent);
    CTimer source;
    Advance(70);
    assigned = source;
    EXPECT_EQ(&assigned.GetParent(), &parent);
    EXPECT_FALSE(assigned.IsPaused());
}

// Times wrap at 2^32 ms; readings and the wrap-safe comparisons go on across it.
TEST_F(Timer, ReadingsSurviveTheWrapOfTheSource)
{
    Install(0xFFFFFF00u);
    CTimer timer;
    CTimer child(timer);
    CTimer paused;
    Advance(0x80);
    paused.Pause();
    timer.Update();
    const unsigned due = kest::GetGlobalTime() + 0x100;  // lies beyond the wrap

    Advance(0x80);  // the source now reads 0
    EXPECT_EQ(kest::GetGlobalTime(), 0u);
    EXPECT_FALSE(kest::TimeReached(kest::GetGlobalTime(), due));
    Advance(0x100);  // the source reads 0x100
    EXPECT_EQ(timer.GetTime(), 0x200u);
    EXPECT_EQ(child.GetTime(), 0x200u);
    EXPECT_EQ(timer.GetDeltaTime(), 0x180u);
    EXPECT_EQ(paused.GetTime(), 0x80u);
    EXPECT_TRUE(kest::TimeReached(kest::GetGlobalTime(), due));
    EXPECT_EQ(kest::TimeDiff(kest::GetGlobalTime(), due), 0x80);

    paused.Resume();
    timer.SetTime(7);
    Advance(3);
    EXPECT_EQ(paused.GetTime(), 0x83u);
    EXPECT_EQ(timer.GetTime(), 10u);
}

TEST(TimeCompare, WrapSafeDifferences)
{
    struct SCase { unsigned later, earlier; int diff; };
    const SCase cases[] = {
        {100, 40, 60},
        {40, 100, -60},
        {5, 0xFFFFFFFBu, 10},
        {0xFFFFFFFBu, 5, -10},
        {0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(kest::TimeDiff(c.later, c.earlier), c.diff) << c.later << " - " << c.earlier;
        EXPECT_EQ(kest::TimeReached(c.later, c.earlier), c.diff >= 0);
    }
}

TEST_F(Timer, ReplacingTheSource)
{
    CTimer timer;
    Advance(500);

    // Same source again: kept. A new one: the old one is deleted.
    const int deleted = CFakeClock::Deletions();
    kest::SetGlobalTimerImpl(kest::GetGlobalTimerImpl());
    EXPECT_EQ(CFakeClock::Deletions(), deleted);

    // A source that starts earlier than this timer: it reads 0 until the
    // new source has caught up with its start.
    Install(0);
    EXPECT_EQ(CFakeClock::Deletions(), deleted + 1);
    EXPECT_EQ(timer.GetTime(), 0u);
    Advance(1200);
    EXPECT_EQ(timer.GetTime(), 200u);

    // Without a source the global time is 0.
    kest::SetGlobalTimerImpl(nullptr);
    EXPECT_EQ(kest::GetGlobalTime(), 0u);
    EXPECT_EQ(kest::GetRootTimer().GetTime(), 0u);
}

TEST_F(Timer, SerializedStateIsRestored)
{
    // Saved while paused at 2500: loaded paused at 2500.
    CTimer loaded;
    Advance(10);
    loaded.ApplySerializedState(true, 2500, true, true);
    Advance(100);
    EXPECT_TRUE(loaded.IsPaused());
    EXPECT_EQ(loaded.GetTime(), 2500u);

    // Saved running at a time beyond the parent's reading: runs on from it.
    CTimer running;
    running.ApplySerializedState(true, 9000, false, false);
    Advance(1);
    EXPECT_FALSE(running.IsPaused());
    EXPECT_EQ(running.GetTime(), 9001u);

    // A paused timer given a running state reads the loaded time, not its own.
    CTimer wasPaused;
    Advance(40);
    wasPaused.Pause();
    wasPaused.ApplySerializedState(true, 700, true, false);
    Advance(5);
    EXPECT_FALSE(wasPaused.IsPaused());
    EXPECT_EQ(wasPaused.GetTime(), 705u);
}

TEST_F(Timer, SerializeRoundTripThroughXml)
{
    CTimer saved;
    Advance(700);
    saved.Pause();
    kest::CXmlNode* node = kest::CXmlNode::CreateNewNode();
    node->SetName("Timer");
    kest::CXmlSerializeContext writing(node, kest::CXmlSerializeContext::WRITE);
    saved.Serialize(writing);
    const std::string text = kest::XmlNodeToString(node, true);
    kest::CXmlNode::FreeNode(node);
    EXPECT_NE(text.find("<time>700</time>"), std::string::npos) << text;
    EXPECT_NE(text.find("<pause>"), std::string::npos) << text;

    kest::CXmlNode* back = kest::XmlReadString(text);
    ASSERT_NE(back, nullptr);
    CTimer loaded;
    Advance(50);
    kest::CXmlSerializeContext reading(back, kest::CXmlSerializeContext::READ);
    loaded.Serialize(reading);
    kest::CXmlNode::FreeNode(back);
    Advance(100);
    EXPECT_TRUE(loaded.IsPaused());
    EXPECT_EQ(loaded.GetTime(), 700u);

    // A node without children leaves a running timer as it was.
    kest::CXmlNode* empty = kest::XmlReadString("<Timer/>");
    ASSERT_NE(empty, nullptr);
    CTimer untouched;
    Advance(30);
    kest::CXmlSerializeContext none(empty, kest::CXmlSerializeContext::READ);
    untouched.Serialize(none);
    kest::CXmlNode::FreeNode(empty);
    EXPECT_FALSE(untouched.IsPaused());
    EXPECT_EQ(untouched.GetTime(), 30u);
}

TEST_F(Timer, ApplicationTimerStandsStillWithoutFocus)
{
    kest::CGlobalAppTimer* app = kest::CGlobalAppTimer::GetSingletonPtr();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app, kest::CGlobalAppTimer::GetSingletonPtr());
    EXPECT_EQ(&app->GetParent(), &kest::GetRootTimer());
    EXPECT_TRUE(app->HasFocus());

    CTimer game(*app);
    Advance(100);
    EXPECT_EQ(game.GetTime(), 100u);

    kest::CEventBridge::GetSingletonPtr()->FocusChange(false);
    EXPECT_FALSE(app->HasFocus());
    EXPECT_TRUE(app->IsPaused());
    Advance(5000);
    EXPECT_EQ(game.GetTime(), 100u);

    kest::CEventBridge::GetSingletonPtr()->FocusChange(true);
    EXPECT_TRUE(app->HasFocus());
    EXPECT_FALSE(app->IsPaused());
    Advance(20);
    EXPECT_EQ(game.GetTime(), 120u);
}

// SDL's tick counter, without any display: the default source starts SDL's
// timer subsystem itself.
TEST(DefaultTimeSource, SdlTicksRunWithoutADisplay)
{
    unsetenv("DISPLAY");
    kest::CGlobalTimerImplTimeH ticks;
    const unsigned first = ticks.GetTime();
    SDL_Delay(5);
    EXPECT_GE(kest::TimeDiff(ticks.GetTime(), first), 5);
}
