/*
 * Drives the kernel on a fake clock and compares the exact order of task hooks with the expected
 * one, for priorities, changes made during a pass, quitting, focus loss, timed tasks and idle
 * sleep. Probe tasks write "name:hook" into gEvents, and their callbacks let a test act on the
 * kernel from inside a hook. The fixture drops the singleton kernel before and after a test, so no
 * task list carries over. Tasks that are locals of a test are destroyed before TearDown, so their
 * destruction must unlink them from the kernel. The last test checks the kernel's dump file
 * instead.
 */
#include "kest/tasks/kernel.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/temphome.h"
#include "kest/utils/eventbridge/eventbridge.h"
#include "kest/utils/savenow/savenow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using kest::CKernel;
using kest::CTask;
using kest_test::CFakeClock;

namespace {

// One log shared by the probes, so it shows the order of hooks across tasks. Tests clear it midway
// to leave out the Init entries.
std::vector<std::string> gEvents;

// Records its hooks in gEvents as "name:hook"; each hook can run extra code.
class CProbeTask : public CTask
{
public:
    CProbeTask(int priority, const std::string& name, bool initResult = true)
        : CTask(priority, name), myInitResult(initResult)
    {
    }

    // The comma operator logs the call first and then returns the result. False makes AddTask put
    // the task in the paused list instead of the running one.
    bool Init() override { return Note("Init"), myInitResult; }
    void Update() override
    {
        // Counted before the callback, so a callback that sees 1 knows it is in the first run.
        ++myUpdates;
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void Stop() override
    {
        // Lets a test prove that a task already dead is not stopped a second time.
        ++myStops;
        Note("Stop");
        if (onStop) onStop();
    }
    void Pause() override
    {
        Note("Pause");
        if (onPause) onPause();
    }
    void Resume() override
    {
        Note("Resume");
        if (onResume) onResume();
    }
    // Answers from a field, so a test can choose per task whether a focus loss pauses it.
    bool PauseOnFocusLoss() const override { return myPauseOnFocusLoss; }

    std::function<void()> onUpdate;
    std::function<void()> onStop;
    std::function<void()> onPause;
    std::function<void()> onResume;
    bool myInitResult;
    bool myPauseOnFocusLoss = false;
    int myUpdates = 0;
    int myStops = 0;

private:
    void Note(const char* hook) { gEvents.push_back(GetName() + ":" + hook); }
};

// Deletes itself as the last thing its Update or its Stop does.
class CSelfDeletingTask : public CProbeTask
{
public:
    CSelfDeletingTask(int priority, const std::string& name, bool inStop)
        : CProbeTask(priority, name), myInStop(inStop)
    {
    }
    void Update() override
    {
        CProbeTask::Update();
        // Comes after the base Update, which still needs the members and the callback. With inStop
        // set, the task lives on until its Stop.
        if (!myInStop) delete this;
    }
    void Stop() override
    {
        CProbeTask::Stop();
        if (myInStop) delete this;
    }

private:
    bool myInStop;
};

// Deletes itself as the last thing its Pause or its Resume does.
class CDeletedInHookTask : public CProbeTask
{
public:
    CDeletedInHookTask(int priority, const std::string& name, bool inPause)
        : CProbeTask(priority, name), myInPause(inPause)
    {
    }
    void Pause() override
    {
        // The hook is logged before the object goes, so the log still has the entry.
        CProbeTask::Pause();
        if (myInPause) delete this;
    }
    void Resume() override
    {
        CProbeTask::Resume();
        if (!myInPause) delete this;
    }

private:
    bool myInPause;
};

// Keeps the order of the list, so comparing the result also checks the sorting.
std::vector<std::string> Names(const CKernel::TaskList& list)
{
    std::vector<std::string> names;
    for (CTask* task : list) names.push_back(task->GetName());
    return names;
}

// Compares addresses and never looks into the tasks.
bool Holds(const CKernel::TaskList& list, const CTask* task)
{
    return std::find(list.begin(), list.end(), task) != list.end();
}

class KernelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake clock goes in before the new kernel is made, so the kernel finds the hand-set
        // time from its start.
        CFakeClock::Install(1000);
        CKernel::Delete();
        kernel = CKernel::GetSingletonPtr();
        ASSERT_NE(kernel, nullptr);
        gEvents.clear();
    }
    void TearDown() override { CKernel::Delete(); }

    // The running tasks other than the timed-task runner.
    std::vector<std::string> Running() const
    {
        // The runner joins the running list once a timed task is active, and would otherwise
        // appear in lists that are meant to show the test's own tasks.
        std::vector<std::string> names = Names(kernel->GetRunningTasks());
        names.erase(std::remove(names.begin(), names.end(), "TimedTasks"), names.end());
        return names;
    }

    // Picks the entries that end in ":Update" and cuts off those 7 characters, so "a:Update" gives
    // "a". The size check keeps the start of the comparison inside the string.
    std::vector<std::string> Updates() const
    {
        std::vector<std::string> out;
        for (const std::string& e : gEvents)
            if (e.size() > 7 && e.compare(e.size() - 7, 7, ":Update") == 0) out.push_back(e.substr(0, e.size() - 7));
        return out;
    }

    CKernel* kernel = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(KernelTest, RunnerIsParkedUntilATimedTaskArrives)
{
    EXPECT_EQ(Names(kernel->GetPausedTasks()), Strings{"TimedTasks"});
    EXPECT_TRUE(kernel->GetRunningTasks().empty());
    // A parked task does not keep the kernel going: with nothing in the running list, Update
    // returns false.
    EXPECT_FALSE(kernel->Update());
}

TEST_F(KernelTest, PassRunsByPriorityNewestFirstAmongEquals)
{
    // first and second share priority 5, and second is added later, so it goes ahead. one has the
    // lowest number and leads them both.
    CProbeTask first(5, "first"), second(5, "second"), one(1, "one");
    kernel->AddTask(&first);
    kernel->AddTask(&second);
    kernel->AddTask(&one);
    EXPECT_EQ(Running(), (Strings{"one", "second", "first"}));

    EXPECT_TRUE(kernel->Update());
    EXPECT_EQ(Updates(), (Strings{"one", "second", "first"}));
    EXPECT_EQ(kernel->GetTask("second"), &second);
    // Names are compared with case.
    EXPECT_EQ(kernel->GetTask("Second"), nullptr);
}

TEST_F(KernelTest, ParkedTaskRunsOnlyAfterResumeWithoutSecondInit)
{
    CProbeTask parked(1, "parked", false), other(2, "other");
    kernel->AddTask(&parked);
    kernel->AddTask(&other);
    EXPECT_TRUE(Holds(kernel->GetPausedTasks(), &parked));
    kernel->Update();
    EXPECT_EQ(parked.myUpdates, 0);
    EXPECT_EQ(kernel->GetTask("parked"), &parked);

    // Drops the Init entries from AddTask, so a second Init on resume would show up in the
    // comparison below.
    gEvents.clear();
    kernel->ResumeTask(&parked);
    kernel->Update();
    EXPECT_EQ(gEvents, (Strings{"parked:Resume", "parked:Update", "other:Update"}));
}

TEST_F(KernelTest, TasksAddedDuringAPassRunOnlyBehindTheWalk)
{
    CProbeTask a(1, "a"), b(5, "b"), before(0, "before"), behind(9, "behind");
    b.onUpdate = [&] {
        // Without this check the next pass would add both tasks again.
        if (b.myUpdates == 1)
        {
            kernel->AddTask(&before);
            kernel->AddTask(&behind);
        }
    };
    kernel->AddTask(&a);
    kernel->AddTask(&b);
    kernel->Update();
    // before has priority 0 and lands ahead of b, where the walk has already been, so it waits for
    // the next pass. behind, at 9, is still to come and runs now.
    EXPECT_EQ(Updates(), (Strings{"a", "b", "behind"}));
    gEvents.clear();
    kernel->Update();
    EXPECT_EQ(Updates(), (Strings{"before", "a", "b", "behind"}));
}

TEST_F(KernelTest, RemovalDuringAPassStopsAtOnceAndUnlinksNextPass)
{
    CProbeTask a(1, "a"), b(2, "b"), c(3, "c");
    // b is stopped before its turn, so it gets Stop but no Update. The walk must skip a task that
    // is dead yet still linked.
    a.onUpdate = [&] { kernel->RemoveTask(&b); };
    c.onUpdate = [&] { kernel->RemoveTask(&c); };  // removes itself
    kernel->AddTask(&a);
    kernel->AddTask(&b);
    kernel->AddTask(&c);

    kernel->Update();
    EXPECT_EQ(gEvents, (Strings{"a:Init", "b:Init", "c:Init", "a:Update", "b:Stop", "c:Update", "c:Stop"}));
    EXPECT_TRUE(b.IsDead());
    EXPECT_EQ(Running(), (Strings{"a", "b", "c"}));  // still linked until the next pass

    a.onUpdate = nullptr;
    // This pass unlinks the dead b and c before it would run them, so their update counts stay at
    // 0 and 1.
    kernel->Update();
    EXPECT_EQ(Running(), Strings{"a"});
    EXPECT_EQ(b.myUpdates, 0);
    EXPECT_EQ(c.myUpdates, 1);

    kernel->RemoveTask(&b);  // already dead: no second Stop
    EXPECT_EQ(b.myStops, 1);
}

TEST_F(KernelTest, PausingDuringAPassKeepsTheWalk)
{
    // Each case: who pauses whom from inside its Update.
    struct SCase
    {
        const char* name;
        int pauser;  // index of the task whose Update pauses
        int target;
        Strings updates;
    };
    const SCase cases[] = {
        {"itself", 1, 1, {"t0", "t1", "t2", "t3"}},
        {"the next task", 1, 2, {"t0", "t1", "t3"}},
        {"the last task from itself", 3, 3, {"t0", "t1", "t2", "t3"}},
        {"an earlier task", 2, 0, {"t0", "t1", "t2", "t3"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gEvents.clear();
        // The tasks are freed at the end of each case, which also clears them from the kernel's
        // lists for the next one.
        std::vector<std::unique_ptr<CProbeTask>> tasks;
        for (int i = 0; i < 4; ++i)
        {
            tasks.emplace_back(new CProbeTask(i, "t" + std::to_string(i)));
            kernel->AddTask(tasks.back().get());
        }
        CProbeTask* target = tasks[c.target].get();
        // Pausing takes the target out of the list that is being walked. Only a target that has
        // not had its turn loses its Update: t2 paused by t1 is left out, while t0 paused by t2
        // has already run.
        tasks[c.pauser]->onUpdate = [&] { kernel->PauseTask(target); };

        kernel->Update();
        EXPECT_EQ(Updates(), c.updates);
        EXPECT_TRUE(Holds(kernel->GetPausedTasks(), target));
        EXPECT_FALSE(Holds(kernel->GetRunningTasks(), target));
        EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), target->GetName() + ":Pause"), gEvents.end());

        tasks[c.pauser]->onUpdate = nullptr;
        kernel->ResumeTask(target);
        // Resuming puts the target back at its place by priority, not at the end.
        EXPECT_EQ(Running(), (Strings{"t0", "t1", "t2", "t3"}));
    }
}

TEST_F(KernelTest, PauseThenResumeOfItselfInOnePassIsNotRunTwice)
{
    CProbeTask a(1, "a"), b(1, "b");
    a.onUpdate = [&] {
        kernel->PauseTask(&a);
        kernel->ResumeTask(&a);
    };
    // Both have priority 1 and a is added last, so a runs first. It leaves the running list and
    // joins it again while b is still waiting, and the walk must not meet it a second time.
    kernel->AddTask(&b);
    kernel->AddTask(&a);
    kernel->Update();
    EXPECT_EQ(Updates(), (Strings{"a", "b"}));
}

TEST_F(KernelTest, HooksRunBeforeTheTaskChangesLists)
{
    CProbeTask first(1, "first"), task(5, "task");
    kernel->AddTask(&first);
    kernel->AddTask(&task);
    bool runningDuringPause = false, pausedDuringResume = false;
    // The hook sees the task still in its old list, so the kernel moves it only after the hook has
    // returned.
    task.onPause = [&] {
        runningDuringPause = Holds(kernel->GetRunningTasks(), &task) &&
                             !Holds(kernel->GetPausedTasks(), &task);
        // The nested call must be ignored; if it ran the hook again, the two would call each other
        // without end.
        kernel->PauseTask(&task);  // from inside its own hook: nothing more
    };
    task.onResume = [&] {
        pausedDuringResume = Holds(kernel->GetPausedTasks(), &task) &&
                             !Holds(kernel->GetRunningTasks(), &task);
        // Raises the task from 5 to 0 while it is being resumed. It ends up ahead of first, so the
        // kernel reads the priority after the hook.
        task.SetPriority(0);
        kernel->ResumeTask(&task);
    };

    kernel->PauseTask(&task);
    EXPECT_TRUE(runningDuringPause);
    EXPECT_EQ(Running(), Strings{"first"});
    kernel->ResumeTask(&task);
    EXPECT_TRUE(pausedDuringResume);
    EXPECT_EQ(Running(), (Strings{"task", "first"}));  // sorted by the priority its hook set
    EXPECT_EQ(Names(kernel->GetPausedTasks()), Strings{"TimedTasks"});
    // One Pause and one Resume entry prove that the nested calls ran no hook.
    EXPECT_EQ(gEvents, (Strings{"first:Init", "task:Init", "task:Pause", "task:Resume"}));
}

TEST_F(KernelTest, HookThatDeletesItsTaskIsSafe)
{
    // Four cases: an untimed or a timed task, deleted in its Pause or in its Resume. The kernel
    // and the runner keep separate lists, so both need the check.
    struct SCase
    {
        const char* name;
        bool timed;
        bool inPause;
    };
    const SCase cases[] = {
        {"pause", false, true},
        {"resume", false, false},
        {"timed pause", true, true},
        {"timed resume", true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CProbeTask other(2, "other");
        if (c.timed) other.SetInterval(10);
        auto* doomed = new CDeletedInHookTask(1, "doomed", c.inPause);
        if (c.timed) doomed->SetInterval(10);
        kernel->AddTask(doomed);
        kernel->AddTask(&other);
        kernel->PauseTask(doomed);
        // In the resume cases the task survives its Pause and deletes itself here. In the pause
        // cases it is already gone and must not be passed on.
        if (!c.inPause) kernel->ResumeTask(doomed);

        EXPECT_EQ(kernel->GetTask("doomed"), nullptr);
        EXPECT_FALSE(kernel->GetTimedTasks().IsPaused(doomed));
        // In the timed cases other alone is left with the runner; in the untimed cases the runner
        // holds nothing.
        EXPECT_EQ(kernel->GetTimedTasks().GetActiveCount(), c.timed ? 1u : 0u);
        // Moves past the interval of 10, so a timed other is overdue and must run.
        CFakeClock::Now() += 100;
        kernel->Update();
        EXPECT_GE(other.myUpdates, 1);
    }
}

TEST_F(KernelTest, DeletedTaskLeavesEveryList)
{
    auto* running = new CProbeTask(1, "running");
    auto* paused = new CProbeTask(2, "paused", false);
    auto* focus = new CProbeTask(3, "focus");
    auto* timed = new CProbeTask(4, "timed");
    auto* timedPaused = new CProbeTask(5, "timedPaused", false);
    focus->myPauseOnFocusLoss = true;
    timed->SetInterval(10);
    timedPaused->SetInterval(10);
    // The five tasks end up in five different lists: a failed Init parks paused and timedPaused,
    // the intervals send two tasks to the runner, and the call below moves focus.
    for (CProbeTask* t : {running, paused, focus, timed, timedPaused}) kernel->AddTask(t);
    kernel->PauseFocusTasks();
    ASSERT_TRUE(Holds(kernel->GetFocusPausedTasks(), focus));
    ASSERT_TRUE(kernel->GetTimedTasks().IsActive(timed));
    ASSERT_TRUE(kernel->GetTimedTasks().IsPaused(timedPaused));

    // No RemoveTask comes first, so the destructor alone has to unlink each task.
    for (CProbeTask* t : {running, paused, focus, timed, timedPaused}) delete t;
    EXPECT_EQ(Running(), Strings{});
    // The runner is missing here too: adding timed took it out of the paused list, and the deletes
    // do not park it again.
    EXPECT_EQ(Names(kernel->GetPausedTasks()), Strings{});
    EXPECT_EQ(Names(kernel->GetFocusPausedTasks()), Strings{});
    EXPECT_EQ(kernel->GetTimedTasks().GetActiveCount(), 0u);

    // Resuming and running after the deletes would reach a freed task if a list still held one.
    CFakeClock::Now() += 100;
    kernel->ResumeFocusTasks();
    kernel->Update();
    EXPECT_EQ(kernel->GetTask("paused"), nullptr);
}

TEST_F(KernelTest, TaskDeletedDuringAPassIsSkippedSafely)
{
    auto* self = new CSelfDeletingTask(1, "self", false);
    auto* next = new CProbeTask(3, "next");
    CProbeTask killer(2, "killer"), last(4, "last");
    // next is the task the walk would visit after killer, so a successor remembered before the
    // call to Update would be a dangling pointer.
    killer.onUpdate = [&] { delete next; };  // deletes the task right behind it
    // The element type is written out because the pointers have different types.
    for (CTask* t : std::initializer_list<CTask*>{self, &killer, next, &last}) kernel->AddTask(t);

    kernel->Update();
    EXPECT_EQ(Updates(), (Strings{"self", "killer", "last"}));
    EXPECT_EQ(Running(), (Strings{"killer", "last"}));
}

TEST_F(KernelTest, StopHookThatDeletesItsTaskIsSafe)
{
    // The kernel owns no part of this: the task frees itself inside the Stop that the quit calls,
    // and the loop over the running tasks must go on without it.
    kernel->AddTask(new CSelfDeletingTask(1, "task", true));
    kernel->Quit();
    kernel->Update();
    EXPECT_TRUE(kernel->GetRunningTasks().empty());
}

TEST_F(KernelTest, QuitMidPassFinishesThePassThenStopsEveryRunningTask)
{
    CProbeTask a(1, "a"), b(2, "b"), parked(3, "parked", false);
    a.onUpdate = [&] { kernel->Quit(); };
    kernel->AddTask(&a);
    kernel->AddTask(&b);
    kernel->AddTask(&parked);
    // Run repeats passes until the quit. b still gets its Update in the pass in which a quits, and
    // the Stop calls follow in list order.
    EXPECT_EQ(kernel->Run(), 0);
    EXPECT_EQ(gEvents, (Strings{"a:Init", "b:Init", "parked:Init", "a:Update", "b:Update", "a:Stop", "b:Stop"}));
    EXPECT_TRUE(kernel->GetRunningTasks().empty());
    EXPECT_TRUE(Holds(kernel->GetPausedTasks(), &parked));  // quit leaves paused tasks alone
}

// The save-now writers run once the pass that quit is over, before the
// first task's Stop: a teardown that fails finds the files written.
TEST_F(KernelTest, QuitRunsTheSaveNowWritersBeforeAnyTaskStops)
{
    CProbeTask a(1, "a"), b(2, "b");
    a.onUpdate = [&] { kernel->Quit(); };
    const int writer = kest::AddSaveNowWriter("files", [] { gEvents.push_back("files:written"); });
    kernel->AddTask(&a);
    kernel->AddTask(&b);
    EXPECT_EQ(kernel->Run(), 0);
    // The writer is registered outside the kernel, so without this it would also add its entry
    // when later tests quit.
    kest::RemoveSaveNowWriter(writer);
    EXPECT_EQ(gEvents, (Strings{"a:Init", "b:Init", "a:Update", "b:Update", "files:written", "a:Stop", "b:Stop"}));
}

TEST_F(KernelTest, FocusLossPausesOnlyTasksThatAskAndResumesThemInOrder)
{
    CProbeTask keep(1, "keep"), sleepy(2, "sleepy"), sleepier(3, "sleepier");
    sleepy.myPauseOnFocusLoss = sleepier.myPauseOnFocusLoss = true;
    // sleepier is added before sleepy, yet both the pauses and the resumes come in priority order,
    // 2 before 3.
    for (CTask* t : std::initializer_list<CTask*>{&keep, &sleepier, &sleepy}) kernel->AddTask(t);
    kest::CEventBridge* bridge = kest::CEventBridge::GetSingletonPtr();

    gEvents.clear();
    // The test never calls the kernel here: it learns of the focus change through the bridge.
    bridge->FocusChange(false);
    EXPECT_FALSE(kernel->HasFocus());
    EXPECT_EQ(gEvents, (Strings{"sleepy:Pause", "sleepier:Pause"}));
    EXPECT_EQ(Running(), Strings{"keep"});
    EXPECT_EQ(Names(kernel->GetFocusPausedTasks()), (Strings{"sleepy", "sleepier"}));

    gEvents.clear();
    bridge->FocusChange(true);
    EXPECT_TRUE(kernel->HasFocus());
    EXPECT_EQ(gEvents, (Strings{"sleepy:Resume", "sleepier:Resume"}));
    EXPECT_EQ(Running(), (Strings{"keep", "sleepy", "sleepier"}));
    EXPECT_TRUE(kernel->GetFocusPausedTasks().empty());
}

TEST_F(KernelTest, FocusLossPausesNothingWhenSwitchedOffOrQuitting)
{
    CProbeTask sleepy(1, "sleepy");
    sleepy.myPauseOnFocusLoss = true;
    kernel->AddTask(&sleepy);

    kernel->SetPauseOnFocusLoss(false);
    kernel->PauseFocusTasks();
    EXPECT_EQ(Running(), Strings{"sleepy"});

    kernel->SetPauseOnFocusLoss(true);
    // No Update follows, so it is the pending quit alone that keeps the task from being paused.
    kernel->Quit();
    kernel->PauseFocusTasks();
    EXPECT_EQ(Running(), Strings{"sleepy"});
}

TEST_F(KernelTest, QuitWithoutTheFocusStopsTheTasksTheFocusLossPaused)
{
    CProbeTask keep(1, "keep"), sleepy(2, "sleepy"), held(3, "held");
    sleepy.myPauseOnFocusLoss = true;
    for (CTask* t : std::initializer_list<CTask*>{&keep, &sleepy, &held}) kernel->AddTask(t);
    // held is paused by an explicit call and sleepy by the focus loss. The kernel keeps them in
    // separate lists, so the quit can tell them apart.
    kernel->PauseTask(&held);
    kest::CEventBridge::GetSingletonPtr()->FocusChange(false);

    gEvents.clear();
    kernel->Quit();
    kernel->Update();
    // sleepy gets no Update in this pass. It is resumed after the pass is over, and so is in the
    // running list when the Stop calls go through it.
    EXPECT_EQ(gEvents, (Strings{"keep:Update", "sleepy:Resume", "keep:Stop", "sleepy:Stop"}));
    EXPECT_TRUE(kernel->GetRunningTasks().empty());
    EXPECT_TRUE(kernel->GetFocusPausedTasks().empty());
    EXPECT_TRUE(Holds(kernel->GetPausedTasks(), &held));  // paused by its owner: left alone
}

TEST_F(KernelTest, FrameTimeMovesTheClockExactlyOncePerPassAndHoldsTheFocus)
{
    CProbeTask sleepy(1, "sleepy");
    sleepy.myPauseOnFocusLoss = true;
    std::vector<unsigned> seen;
    sleepy.onUpdate = [&seen] { seen.push_back(kest::GetGlobalTime()); };
    kernel->AddTask(&sleepy);
    kest::CEventBridge* bridge = kest::CEventBridge::GetSingletonPtr();
    bridge->FocusChange(false);
    ASSERT_EQ(Running(), Strings{});

    // A loss reported before is taken back; the clock starts where it stood.
    kernel->SetFrameTime(17);
    EXPECT_TRUE(kernel->HasFocus());
    EXPECT_EQ(Running(), Strings{"sleepy"});
    EXPECT_EQ(kest::GetGlobalTime(), 1000u);
    CFakeClock::Now() += 5000;  // real time no longer counts
    // Three passes at 17 each give 1017, 1034 and 1051. The 5000 added to the fake clock must not
    // show, and the time has already moved when the task reads it.
    kernel->Update();
    bridge->FocusChange(false);  // kept back while held
    kernel->Update();
    kernel->Update();
    EXPECT_EQ(seen, (std::vector<unsigned>{1017, 1034, 1051}));
    EXPECT_TRUE(kernel->HasFocus());
    EXPECT_EQ(Running(), Strings{"sleepy"});

    // Back to real time from the clock's reading; the loss kept back arrives.
    kernel->SetFrameTime(0);
    const unsigned after = kest::GetGlobalTime();
    // The clock goes on from 1051 rather than jumping. The upper bound leaves room for time that
    // passes on a slow machine.
    EXPECT_GE(after, 1051u);
    EXPECT_LT(after, 1051u + 10000u);
    // The loss reported while the focus was held takes effect now and pauses sleepy.
    EXPECT_FALSE(kernel->HasFocus());
    EXPECT_EQ(Running(), Strings{});
    bridge->FocusChange(true);
    EXPECT_EQ(Running(), Strings{"sleepy"});
    // Puts the hand-set source back at 1000, whatever SetFrameTime left in place.
    CFakeClock::Install(1000);
}

TEST_F(KernelTest, FocusLostInsideAPassByTheEventTaskItself)
{
    CProbeTask events(1, "events"), after(2, "after");
    events.myPauseOnFocusLoss = true;
    // The focus loss pauses the very task whose Update reports it, so that task leaves the running
    // list mid-walk; after must still get its turn.
    events.onUpdate = [] { kest::CEventBridge::GetSingletonPtr()->FocusChange(false); };
    kernel->AddTask(&events);
    kernel->AddTask(&after);
    kernel->Update();
    EXPECT_EQ(Updates(), (Strings{"events", "after"}));
    EXPECT_EQ(Running(), Strings{"after"});
    kest::CEventBridge::GetSingletonPtr()->FocusChange(true);
    EXPECT_EQ(Running(), (Strings{"events", "after"}));
}

//-----------------------------------------------------------------------------
// Timed tasks

class TimedTest : public KernelTest
{
protected:
    // Fails the test and returns 0 when the runner has no due time for the task.
    std::uint32_t Due(const CTask& task)
    {
        std::uint32_t due = 0;
        EXPECT_TRUE(kernel->GetTimedTasks().GetDueTime(&task, due));
        return due;
    }
};

TEST_F(TimedTest, CatchesUpMissedIntervalsUpToTheBound)
{
    struct SCase
    {
        unsigned now;
        int runs;
        std::uint32_t nextDue;
    };
    // Added at 90 with interval 10: due at 100.
    const SCase cases[] = {
        {100, 0, 100},   // due is not yet past
        {101, 1, 110},
        {135, 4, 140},   // 100, 110, 120, 130
        {150, 5, 150},   // exactly the bound, no re-base needed
        {151, 5, 161},   // one more missed run is dropped
        {1000, 5, 1010}, // far behind: five runs, then one interval from now
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.now);
        // Each case starts again at 90 with a new task, so the first due time is 100 in each.
        CFakeClock::Now() = 90;
        CProbeTask timed(1, "timed");
        timed.SetInterval(10);
        kernel->AddTask(&timed);
        ASSERT_EQ(Due(timed), 100u);
        EXPECT_TRUE(Holds(kernel->GetRunningTasks(), &kernel->GetTimedTasks()));

        CFakeClock::Now() = c.now;
        // At 151 the runs for 100 to 140 use up the bound of five. The time 150 is past as well,
        // so the next due time is counted from now: 151 + 10 = 161. At 150 the same five runs
        // leave 150 due, which is not yet past, so it stands.
        kernel->Update();
        EXPECT_EQ(timed.myUpdates, c.runs);
        EXPECT_EQ(Due(timed), c.nextDue);
    }
}

TEST_F(TimedTest, NextDueRunsOnlyOncePast)
{
    CFakeClock::Now() = 90;
    CProbeTask timed(1, "timed");
    timed.SetInterval(10);
    kernel->AddTask(&timed);
    CFakeClock::Now() = 135;
    // Four runs, for 100 to 130, leave the task due at 140. A due time must be strictly past, so
    // the pass at 140 adds none and the one at 141 adds the fifth.
    kernel->Update();
    CFakeClock::Now() = 140;
    kernel->Update();
    EXPECT_EQ(timed.myUpdates, 4);
    CFakeClock::Now() = 141;
    kernel->Update();
    EXPECT_EQ(timed.myUpdates, 5);
}

TEST_F(TimedTest, SlowTaskCannotHangThePass)
{
    CFakeClock::Now() = 0;
    CProbeTask slow(1, "slow"), quick(2, "quick");
    slow.SetInterval(10);
    quick.SetInterval(7);
    // A run moves the clock by 25 and the due time by 10, so the task is overdue again after each
    // run. Catching up without a bound would never end.
    slow.onUpdate = [] { CFakeClock::Now() += 25; };  // each run outlasts its interval
    kernel->AddTask(&slow);
    kernel->AddTask(&quick);
    CFakeClock::Now() = 11;
    for (int pass = 1; pass <= 20; ++pass)
    {
        // The bound holds per pass, so the counts are taken afresh before each one.
        const int slowBefore = slow.myUpdates, quickBefore = quick.myUpdates;
        CFakeClock::Now() += 30;
        kernel->Update();  // returns at all: the hang is bounded
        EXPECT_LE(slow.myUpdates - slowBefore, kest::CTaskTimedTasks::kMaxCatchUpRuns);
        EXPECT_LE(quick.myUpdates - quickBefore, kest::CTaskTimedTasks::kMaxCatchUpRuns);
        EXPECT_GT(slow.myUpdates, slowBefore);
    }
    EXPECT_GT(quick.myUpdates, 0);
}

TEST_F(TimedTest, DueTimesSurviveTheWrap)
{
    CFakeClock::Now() = 0xFFFFFFF0u;
    CProbeTask longer(1, "longer"), shorter(2, "shorter");
    longer.SetInterval(20);   // due 0x00000004, after the wrap
    shorter.SetInterval(10);  // due 0xFFFFFFFA
    kernel->AddTask(&longer);
    kernel->AddTask(&shorter);

    // longer is due at 4, a smaller number than now, though it lies 15 ahead. A plain less-than
    // would run it here; the comparison has to work on the wrapped difference.
    CFakeClock::Now() = 0xFFFFFFF5u;
    kernel->Update();
    EXPECT_EQ(longer.myUpdates + shorter.myUpdates, 0);

    CFakeClock::Now() = 0xFFFFFFFBu;
    kernel->Update();
    EXPECT_EQ(shorter.myUpdates, 1);
    EXPECT_EQ(longer.myUpdates, 0) << "due after the wrap, not before";

    // Both tasks are due at 4 and now just past it. Their next times are 4 + 10 = 0x0E and 4 + 20
    // = 0x18.
    CFakeClock::Now() = 0x00000005u;
    kernel->Update();
    EXPECT_EQ(shorter.myUpdates, 2);  // 0xFFFFFFFA + 10 = 0x04
    EXPECT_EQ(longer.myUpdates, 1);
    EXPECT_EQ(Due(shorter), 0x0000000Eu);
    EXPECT_EQ(Due(longer), 0x00000018u);
}

TEST_F(TimedTest, PauseResumeAndRemovalFromInsideItsOwnRun)
{
    CFakeClock::Now() = 0;
    CProbeTask pauser(1, "pauser"), remover(2, "remover");
    pauser.SetInterval(10);
    remover.SetInterval(10);
    pauser.onUpdate = [&] { kernel->PauseTask(&pauser); };
    remover.onUpdate = [&] { kernel->RemoveTask(&remover); };
    kernel->AddTask(&pauser);
    kernel->AddTask(&remover);

    // Due since 10, each task would be run up to five times in this pass. Pausing or removing
    // itself in the first run must end its catching up at once.
    CFakeClock::Now() = 100;  // both far behind
    kernel->Update();
    EXPECT_EQ(pauser.myUpdates, 1);
    EXPECT_EQ(remover.myUpdates, 1);
    EXPECT_EQ(remover.myStops, 1);
    EXPECT_TRUE(kernel->GetTimedTasks().IsPaused(&pauser));
    EXPECT_FALSE(kernel->GetTimedTasks().IsActive(&remover));

    pauser.onUpdate = nullptr;
    kernel->ResumeTask(&pauser);
    // The time spent paused leaves no runs to make up: 100 + 10 = 110.
    EXPECT_EQ(Due(pauser), 110u);  // one interval from the resume
    CFakeClock::Now() = 111;
    kernel->Update();
    EXPECT_EQ(pauser.myUpdates, 2);
    EXPECT_EQ(remover.myUpdates, 1);
}

TEST_F(TimedTest, IntervalSetByARunOrByTheResumeHookCounts)
{
    CFakeClock::Now() = 0;
    CProbeTask timed(1, "timed");
    timed.SetInterval(10);
    // The run for time 10 sets the interval to 50, and the due time becomes 60. The runner
    // therefore reads the interval after the run, not before it.
    timed.onUpdate = [&] { timed.SetInterval(50); };
    kernel->AddTask(&timed);
    CFakeClock::Now() = 11;
    kernel->Update();
    EXPECT_EQ(timed.myUpdates, 1);
    EXPECT_EQ(Due(timed), 60u);  // 10 plus the interval the run set

    timed.onUpdate = nullptr;
    kernel->PauseTask(&timed);
    // Sets the interval while the task is being resumed. The due time is worked out after the
    // hook: 100 + 30 = 130.
    timed.onResume = [&] { timed.SetInterval(30); };
    CFakeClock::Now() = 100;
    kernel->ResumeTask(&timed);
    EXPECT_EQ(Due(timed), 130u);
}

TEST_F(TimedTest, TimedTaskDeletedDuringItsRun)
{
    CFakeClock::Now() = 0;
    auto* doomed = new CSelfDeletingTask(1, "doomed", false);
    CProbeTask other(2, "other");
    doomed->SetInterval(10);
    other.SetInterval(10);
    kernel->AddTask(doomed);
    kernel->AddTask(&other);
    // Both 10 and 20 are past, so other runs twice. doomed deletes itself in its first run, and
    // the runner must not go back to it for the second.
    CFakeClock::Now() = 25;
    kernel->Update();
    EXPECT_EQ(other.myUpdates, 2);
    EXPECT_EQ(kernel->GetTimedTasks().GetActiveCount(), 1u);
}

//-----------------------------------------------------------------------------

// Idle tasks let the main loop sleep until the earliest time one of them
// (or the timed-task runner) has work again.
TEST_F(KernelTest, IdleTimeIsTheShortestAskedForInThePass)
{
    CProbeTask frame(10, "Frame");
    CProbeTask menu(20, "Menu");
    CProbeTask quiet(30, "Quiet");
    unsigned idle = 0;
    frame.onUpdate = [&] { kernel->IdleFor(16); };
    menu.onUpdate = [&] { kernel->IdleFor(500); };
    kernel->AddTask(&frame);
    kernel->AddTask(&menu);
    kernel->AddTask(&quiet);
    // frame asks for 16 and menu for 500, and the smaller wins. quiet asks for nothing and does
    // not prevent the sleep.
    kernel->Update();
    ASSERT_TRUE(kernel->GetIdleTime(idle));
    EXPECT_EQ(idle, 16u);

    // A timed task due at 1100 counts from now (1000) to just past its time.
    CProbeTask timed(40, "Timed");
    timed.SetInterval(100);
    kernel->AddTask(&timed);
    frame.onUpdate = nullptr;
    // Now menu's 500 competes with the timed task. Due at 1100, it runs only once that time is
    // past, at 1101, so the wait is 101.
    kernel->Update();
    ASSERT_TRUE(kernel->GetIdleTime(idle));
    EXPECT_EQ(idle, 101u);

    // Nobody asks: no sleep; a task with work says 0.
    kernel->RemoveTask(&timed);
    menu.onUpdate = nullptr;
    // Requests count for a single pass: menu's earlier 500 is not carried over.
    kernel->Update();
    EXPECT_FALSE(kernel->GetIdleTime(idle));
    menu.onUpdate = [&] { kernel->IdleFor(500); };
    // A request for 0 is not the same as no request: it is the smallest value and so overrides
    // menu's 500.
    quiet.onUpdate = [&] { kernel->IdleFor(0); };
    kernel->Update();
    ASSERT_TRUE(kernel->GetIdleTime(idle));
    EXPECT_EQ(idle, 0u);
}

// Run() sleeps what was asked (at least; the machine may add to it).
TEST_F(KernelTest, RunSleepsWhileEveryTaskIsIdle)
{
    CProbeTask frame(10, "Frame");
    frame.onUpdate = [&] {
        kernel->IdleFor(40);
        // The quit comes in the third pass, so two full sleeps of 40 lie before it, which gives
        // the 80 milliseconds checked below.
        if (frame.myUpdates == 3) kernel->Quit();
    };
    kernel->AddTask(&frame);
    // Real time is measured here, because the fake clock does not move while Run sleeps.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kernel->Run(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
}

TEST(KernelDump, EmptiesOnFirstCallThenAppends)
{
    kest_test::CTempFolder folder("kest_kerneldump");
    ASSERT_TRUE(folder.Make());
    // The dump goes to a file name without a folder, so the test works inside a temporary folder
    // to keep it there.
    kest_test::CWorkingFolder inside(folder.GetPath());
    ASSERT_TRUE(inside.IsEntered());
    ASSERT_TRUE(kest_test::WriteText("debug_kerneldump.log", "left from an earlier run\n"));
    // The first call must wipe the old text, while the second must keep what the first wrote.
    kest::DebugKernelDump("first");
    kest::DebugKernelDump("second");
    EXPECT_EQ(kest_test::ReadText("debug_kerneldump.log"), "first\nsecond\n");
}

} // namespace
