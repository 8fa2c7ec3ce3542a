/*
 * Steps fake threads against a hand-set clock and checks the order of their steps and deletions,
 * their due times, sorting, idle time and their turn in the kernel's pass. A probe adds its name
 * to gSteps when stepped and to gDeleted when destroyed, so a test compares whole sequences. The
 * fixture starts at time 1000 with both logs empty and afterwards deletes the threads still in the
 * list. Threads live on the heap because a run deletes finished ones.
 */
#include "kest/tasks/fakethread.h"
#include "kest/tasks/kernel.h"
#include "kest/testing/fakeclock.h"
#include "kest/utils/eventbridge/eventbridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using kest::CFakeThread;
using kest::RunFakeThreads;
using kest_test::CFakeClock;

namespace {

std::vector<std::string> gSteps;
// Filled by the destructor, so TearDown of one test also adds names here; SetUp clears them before
// the next.
std::vector<std::string> gDeleted;

class CProbeThread : public CFakeThread
{
public:
    explicit CProbeThread(const std::string& name, int interval = 10) : myName(name)
    {
        SetUpdateInterval(interval);
    }
    ~CProbeThread() override { gDeleted.push_back(myName); }

    void Step() override
    {
        // Recorded before the callback, so a step that stops its own thread still shows in the
        // log.
        gSteps.push_back(myName);
        if (onStep) onStep();
    }

    // Counts by name in the shared log, so probes within one test need different names.
    int Steps() const
    {
        int n = 0;
        for (const std::string& s : gSteps) n += (s == myName);
        return n;
    }

    std::function<void()> onStep;

private:
    std::string myName;
};

// Deletes itself inside its own step, which the run must survive.
class CSelfDeletingThread : public CProbeThread
{
public:
    using CProbeThread::CProbeThread;
    void Step() override
    {
        CProbeThread::Step();
        // Must stay the last statement: the base step reads myName and onStep, which are gone
        // after this.
        delete this;
    }
};

using CList = kest::CAutoList<CFakeThread>;
using Strings = std::vector<std::string>;

class FakeThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CFakeClock::Install(1000);
        gSteps.clear();
        gDeleted.clear();
    }
    // Ends only because deleting a thread also takes it out of the list.
    void TearDown() override
    {
        while (!CList::IsEmpty()) delete CList::GetList().front();
    }

    CProbeThread* Started(const std::string& name, int interval = 10)
    {
        auto* thread = new CProbeThread(name, interval);
        thread->Start();
        return thread;
    }

    // Sets an absolute time, then runs with a budget of 0, which gives a single pass.
    void RunAt(unsigned now)
    {
        CFakeClock::Now() = now;
        RunFakeThreads(0);
    }
};

TEST_F(FakeThreadTest, ThreadsStepInTurnAtTheirOwnIntervals)
{
    CProbeThread* fast = Started("fast", 10);
    CProbeThread* slow = Started("slow", 25);
    RunAt(1000);
    EXPECT_EQ(gSteps, (Strings{"fast", "slow"}));
    // Steps of 5 divide both 10 and 25, so a run falls exactly on each due time.
    for (unsigned t = 1005; t <= 1100; t += 5) RunAt(t);
    EXPECT_EQ(fast->Steps(), 11);  // 0, 10, ... 100
    EXPECT_EQ(slow->Steps(), 5);   // 0, 25, 50, 75, 100

    // At most one step per run, however long the gap.
    RunAt(2000);
    // A second run at the same time shows that the gap of 900 is not made up: fast goes from 11
    // steps to 12, not to 101.
    RunAt(2000);
    EXPECT_EQ(fast->Steps(), 12);
    EXPECT_TRUE(gDeleted.empty());
}

TEST_F(FakeThreadTest, NeverStartedThreadStepsOnceThenWaitsForStart)
{
    auto* thread = new CProbeThread("idle");
    RunAt(1000);
    RunAt(1500);
    EXPECT_EQ(thread->Steps(), 1);
    thread->Start();  // timer from 0 again; the next step is due at 10
    // Started at 1500, the thread's timer reads 5 here and 10 at 1510.
    RunAt(1505);
    EXPECT_EQ(thread->Steps(), 1);
    RunAt(1510);
    EXPECT_EQ(thread->Steps(), 2);
}

TEST_F(FakeThreadTest, FinishedThreadsAreDeletedAndTheOthersStillStep)
{
    CProbeThread* a = Started("a");
    Started("b");
    CProbeThread* c = Started("c");
    CProbeThread* d = Started("d");
    a->onStep = [a] { a->Stop(); };  // finishes itself inside its step
    c->Stop();                       // stopped by its owner before the run

    // a steps and is then deleted, c is deleted without a step, and b and d remain.
    RunAt(1000);
    EXPECT_EQ(gSteps, (Strings{"a", "b", "d"}));
    EXPECT_EQ(gDeleted, (Strings{"a", "c"}));
    EXPECT_EQ(CList::GetList().size(), 2u);

    d->Stop();
    RunAt(1010);
    EXPECT_EQ(gDeleted, (Strings{"a", "c", "d"}));
    EXPECT_EQ(gSteps.back(), "b");
}

TEST_F(FakeThreadTest, PausedTimeIsNotCaughtUp)
{
    CProbeThread* thread = Started("t");
    RunAt(1000);  // step at 0, next at 10
    // Pausing 5 after the step leaves 5 still to wait, so after the resume at 6005 the step is due
    // at 6010.
    CFakeClock::Now() = 1005;
    thread->Pause();
    RunAt(6005);
    EXPECT_EQ(thread->Steps(), 1);
    thread->Resume();
    RunAt(6009);
    EXPECT_EQ(thread->Steps(), 1);
    RunAt(6010);
    EXPECT_EQ(thread->Steps(), 2);
    EXPECT_EQ(thread->GetTime(), 10u);
}

TEST_F(FakeThreadTest, StepsMayCreateAndDestroyThreads)
{
    CProbeThread* maker = Started("maker");
    CProbeThread* killer = Started("killer");
    CProbeThread* victim = Started("victim");
    new CSelfDeletingThread("self");
    Started("last");
    maker->onStep = [maker] {
        maker->onStep = nullptr;
        new CProbeThread("made");  // joins the end, visited in this pass
    };
    // victim is next in line when killer deletes it, so the walk must not keep a pointer to it
    // across the step.
    killer->onStep = [&victim] {
        delete victim;  // an owner deleting a live thread mid-run
        victim = nullptr;
    };

    RunAt(1000);
    EXPECT_EQ(gSteps, (Strings{"maker", "killer", "self", "last", "made"}));
    EXPECT_EQ(gDeleted, (Strings{"victim", "self"}));

    killer->onStep = nullptr;
    RunAt(1010);
    // maker, killer, last and made are left.
    EXPECT_EQ(CList::GetList().size(), 4u);
}

TEST_F(FakeThreadTest, LastThreadGoneEndsTheRunAndFreesTheList)
{
    CProbeThread* only = Started("only");
    only->onStep = [only] { only->Stop(); };
    RunAt(1000);
    EXPECT_TRUE(CList::IsEmpty());
    RunFakeThreads(0);  // nothing to do

    // Empties the list the other way: the thread deletes itself instead of being deleted by the
    // run.
    new CSelfDeletingThread("self");
    RunAt(1010);
    EXPECT_TRUE(CList::IsEmpty());
}

TEST_F(FakeThreadTest, BudgetRepeatsPassesUntilItIsSpent)
{
    // Interval 0 makes the thread due in each pass. Its step moves the clock by 10, so a budget of
    // 100 is spent after ten passes.
    CProbeThread* thread = Started("t", 0);
    thread->onStep = [] { CFakeClock::Now() += 10; };
    RunFakeThreads(100);
    EXPECT_EQ(thread->Steps(), 10);
}

// SortsBefore returns true when the argument ranks ahead of the object it is called on, which is
// the reverse of how the call reads.
TEST_F(FakeThreadTest, SortsFinishedThenPausedThenSoonest)
{
    CProbeThread* soon = Started("soon", 10);
    CProbeThread* later = Started("later", 50);
    CProbeThread* paused = Started("paused");
    CProbeThread* finished = Started("finished");
    RunAt(1000);
    paused->Pause();
    finished->Stop();

    EXPECT_TRUE(later->SortsBefore(finished));
    EXPECT_FALSE(finished->SortsBefore(later));
    EXPECT_TRUE(later->SortsBefore(paused));
    EXPECT_FALSE(paused->SortsBefore(later));
    EXPECT_TRUE(later->SortsBefore(soon));  // the other is due sooner
    EXPECT_FALSE(soon->SortsBefore(later));
}

// How long the main loop may sleep for the fake threads' sake.
TEST_F(FakeThreadTest, IdleTimeIsTheWaitForTheNextStepOfARunningThread)
{
    EXPECT_EQ(kest::FakeThreadsIdleTime(), -1);  // no thread
    CProbeThread* fast = Started("fast", 10);
    Started("slow", 25);
    EXPECT_EQ(kest::FakeThreadsIdleTime(), 0);  // both due at once
    RunAt(1000);
    CFakeClock::Now() = 1004;
    // fast is next due at 1010, and the clock reads 1004.
    EXPECT_EQ(kest::FakeThreadsIdleTime(), 6);

    // A paused thread never comes due; a finished one is deleted at once.
    fast->Pause();
    // With fast out of the count, slow decides: it is due at 1025, 21 from now.
    EXPECT_EQ(kest::FakeThreadsIdleTime(), 21);
    fast->Resume();
    fast->Stop();
    EXPECT_EQ(kest::FakeThreadsIdleTime(), 0);
}

// The main loop gives fake threads a pass only while the window has the focus.
TEST_F(FakeThreadTest, KernelRunsThreadsOnlyWithFocus)
{
    // Keeps the running list from being empty, since fake threads get no turn in a pass that ends
    // with no running task.
    class CIdleTask : public kest::CTask
    {
    public:
        void Update() override {}
    } task;
    kest::CKernel::Delete();
    kest::CKernel* kernel = kest::CKernel::GetSingletonPtr();
    kernel->AddTask(&task);
    CProbeThread* thread = Started("t");

    CFakeClock::Now() = 1000;
    kernel->Update();
    EXPECT_EQ(thread->Steps(), 1);

    kest::CEventBridge::GetSingletonPtr()->FocusChange(false);
    // The step is long overdue by now, so only the lost focus can hold it back.
    CFakeClock::Now() = 1100;
    kernel->Update();
    EXPECT_EQ(thread->Steps(), 1);

    kest::CEventBridge::GetSingletonPtr()->FocusChange(true);
    kernel->Update();
    EXPECT_EQ(thread->Steps(), 2);
    kest::CKernel::Delete();
}

// A quit during the pass empties the running list before the fake threads'
// turn, so they do not run in that pass.
TEST_F(FakeThreadTest, KernelRunsNoThreadsInThePassThatQuits)
{
    class CQuittingTask : public kest::CTask
    {
    public:
        void Update() override { kest::CKernel::GetSingletonPtr()->Quit(); }
    } task;
    kest::CKernel::Delete();
    kest::CKernel* kernel = kest::CKernel::GetSingletonPtr();
    kernel->AddTask(&task);
    CProbeThread* thread = Started("t");

    CFakeClock::Now() = 1000;
    EXPECT_FALSE(kernel->Update());
    EXPECT_EQ(thread->Steps(), 0);
    // The task was stopped within the same Update call, which is why that call returned false.
    EXPECT_TRUE(task.IsDead());
    kest::CKernel::Delete();
}

} // namespace
