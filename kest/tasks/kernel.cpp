#include "kest/tasks/kernel.h"

#include "kest/tasks/fakethread.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/quitrequest/quitrequest.h"
#include "kest/utils/savenow/savenow.h"
#include "kest/utils/timer/timer.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace kest {

namespace {

bool Contains(const CKernel::TaskList& list, const CTask* task)
{
    return std::find(list.begin(), list.end(), task) != list.end();
}

// Marks a task as being paused or resumed for the length of a scope.
class CMoveGuard
{
public:
    CMoveGuard(std::vector<const CTask*>& moving, const CTask* task) : myMoving(moving)
    {
        myMoving.push_back(task);
    }
    ~CMoveGuard() { myMoving.pop_back(); }

private:
    std::vector<const CTask*>& myMoving;
};

// The global time while a frame time is set: moved on by the kernel only.
class CFrameClock : public IGlobalTimerImpl
{
public:
    explicit CFrameClock(unsigned start) : myTime(start) {}
    unsigned GetTime() override { return myTime; }
    void Advance(unsigned ms) { myTime += ms; }

private:
    unsigned myTime;
};

// Real time after a frame time, going on from where the frame clock stood,
// so no timer sees the time go back.
class CRealTimeFrom : public IGlobalTimerImpl
{
public:
    explicit CRealTimeFrom(unsigned start) : myOffset(start - myReal.GetTime()) {}
    unsigned GetTime() override { return myReal.GetTime() + myOffset; }

private:
    CGlobalTimerImplTimeH myReal;
    unsigned myOffset;
};

} // namespace

//-----------------------------------------------------------------------------

CKernel::CWindowFocusHandler::CWindowFocusHandler(CKernel* kernel)
    : myHasFocus(true), myKernel(kernel)
{
}

void CKernel::CWindowFocusHandler::OnResize(int, int) {}

void CKernel::CWindowFocusHandler::OnFocusChange(bool gained)
{
    myHasFocus = gained;
    if (gained)
        myKernel->ResumeFocusTasks();
    else
        myKernel->PauseFocusTasks();
}

//-----------------------------------------------------------------------------

CKernel::CKernel()
    : myFocusHandler(new CWindowFocusHandler(this)),
      myPurge(false),
      myQuit(false),
      myExitCode(0),
      myPauseOnFocusLoss(true),
      myTearingDown(false),
      myFrameTime(0),
      myIdleAsked(false),
      myIdleTime(0),
      myInPass(false),
      myWalk(),
      myWalkErased(false),
      myTimedTasks(this)
{
    // Parks the runner: it has no entry yet.
    AddTask(&myTimedTasks);
    CEventBridge::GetSingletonPtr()->AddWindowListener(myFocusHandler);
}

CKernel::~CKernel()
{
    // From here on, destroyed tasks (the runner first) must not touch the lists.
    myTearingDown = true;
    delete myFocusHandler;
    myFocusHandler = nullptr;
}

void CKernel::AddTask(CTask* task, CConsoleArgs* args)
{
    if (!task) return;
    if (task->IsTimed())
    {
        myTimedTasks.AddTimed(task);
        return;
    }
    const bool run = args ? task->InitWithParameters(args) : task->Init();
    if (run)
        InsertSorted(task);
    else
        myPaused.push_back(task);
}

void CKernel::InsertSorted(CTask* task)
{
    TaskList::iterator it = myRunning.begin();
    while (it != myRunning.end() && (*it)->SortsBefore(task)) ++it;
    myRunning.insert(it, task);
}

void CKernel::RemoveTask(CTask* task)
{
    if (!task) return;
    if (task->IsTimed())
    {
        myTimedTasks.RemoveTimed(task);
        return;
    }
    // Dead before the hook: a Stop() that deletes its task, or removes it
    // again, then finds nothing left to do.
    const bool wasDead = task->IsDead();
    task->SetDead(true);
    myPurge = true;
    if (!wasDead) task->Stop();
}

void CKernel::PauseTask(CTask* task)
{
    if (!task || IsMoving(task)) return;
    CMoveGuard guard(myMoving, task);
    if (!Contains(myRunning, task))
    {
        myTimedTasks.PauseTimed(task);
        return;
    }
    task->Pause();
    // The hook may have deleted, removed or moved the task: look again.
    TaskList::iterator it = std::find(myRunning.begin(), myRunning.end(), task);
    if (it == myRunning.end()) return;
    EraseRunning(it);
    myPaused.push_back(task);
}

void CKernel::ResumeTask(CTask* task)
{
    if (!task || IsMoving(task)) return;
    CMoveGuard guard(myMoving, task);
    if (!Contains(myPaused, task))
    {
        myTimedTasks.ResumeTimed(task);
        return;
    }
    // Sorted in after the hook, so a priority the hook sets counts.
    task->Resume();
    TaskList::iterator it = std::find(myPaused.begin(), myPaused.end(), task);
    if (it == myPaused.end()) return;
    InsertSorted(task);
    myPaused.erase(it);
}

bool CKernel::IsMoving(const CTask* task) const
{
    return std::find(myMoving.begin(), myMoving.end(), task) != myMoving.end();
}

void CKernel::Quit() { myQuit = true; }

void CKernel::EndOnError(int code)
{
    if (myExitCode == 0) myExitCode = code != 0 ? code : 1;
    myQuit = true;
}

void CKernel::SetPauseOnFocusLoss(bool on) { myPauseOnFocusLoss = on; }

void CKernel::SetFrameTime(unsigned ms)
{
    const bool wasSet = myFrameTime != 0;
    myFrameTime = ms;
    if (ms != 0)
    {
        // Whoever installed another source since (an input playback) keeps it.
        if (!wasSet || !dynamic_cast<CFrameClock*>(GetGlobalTimerImpl()))
            SetGlobalTimerImpl(new CFrameClock(GetGlobalTime()));
    }
    else if (wasSet && dynamic_cast<CFrameClock*>(GetGlobalTimerImpl()))
        SetGlobalTimerImpl(new CRealTimeFrom(GetGlobalTime()));
    if (CEventBridge* bridge = CEventBridge::GetSingletonPtr()) bridge->HoldFocus(ms != 0);
}

void CKernel::IdleFor(unsigned ms)
{
    if (!myIdleAsked || ms < myIdleTime) myIdleTime = ms;
    myIdleAsked = true;
}

void CKernel::SleepWhileIdle()
{
    // The clock stands still between passes: sleeping would only waste time.
    if (myFrameTime != 0) return;
    if (!myIdleAsked || myRunning.empty() || myQuit) return;
    unsigned idle = myIdleTime;
    if (HasFocus())
    {
        const int fakeThreads = FakeThreadsIdleTime();
        if (fakeThreads >= 0 && static_cast<unsigned>(fakeThreads) < idle) idle = fakeThreads;
    }
    // Short naps: a time that jumps (a clock set back) cannot stall the loop.
    const unsigned longest = 100;
    if (idle > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(idle, longest)));
}

CTask* CKernel::GetTask(const std::string& name) const
{
    for (CTask* task : myRunning)
        if (task->GetName() == name) return task;
    for (CTask* task : myPaused)
        if (task->GetName() == name) return task;
    return nullptr;
}

CKernel::TaskList::iterator CKernel::EraseRunning(TaskList::iterator it)
{
    if (myInPass && it == myWalk)
    {
        myWalk = myRunning.erase(it);
        myWalkErased = true;
        return myWalk;
    }
    return myRunning.erase(it);
}

void CKernel::PurgeDeadTasks()
{
    for (TaskList::iterator it = myRunning.begin(); it != myRunning.end();)
    {
        if ((*it)->IsDead())
            it = EraseRunning(it);
        else
            ++it;
    }
    myPurge = false;
}

void CKernel::RemoveAllTasks()
{
    while (!myRunning.empty())
    {
        // Unlink before the hook, which may delete the task.
        CTask* task = myRunning.front();
        EraseRunning(myRunning.begin());
        RemoveTask(task);
    }
}

void CKernel::PauseFocusTasks()
{
    if (!myPauseOnFocusLoss || myQuit) return;
    for (CTask* task : myRunning)
        if (!task->IsDead() && task->PauseOnFocusLoss()) myFocusPaused.push_back(task);

    // Pause hooks may destroy tasks of the list; walk a copy and pause only
    // what is still listed.
    const std::vector<CTask*> toPause(myFocusPaused.begin(), myFocusPaused.end());
    LogFocusTasks("CKernel::PauseFocusTasks() - the window lost the focus, pausing:", toPause);
    for (CTask* task : toPause)
        if (Contains(myFocusPaused, task)) PauseTask(task);
}

void CKernel::ResumeFocusTasks()
{
    LogFocusTasks("CKernel::ResumeFocusTasks() - resuming:",
                  std::vector<CTask*>(myFocusPaused.begin(), myFocusPaused.end()));
    while (!myFocusPaused.empty())
    {
        CTask* task = myFocusPaused.front();
        myFocusPaused.pop_front();
        ResumeTask(task);
    }
}

void CKernel::LogFocusTasks(const char* what, const std::vector<CTask*>& tasks)
{
    if (tasks.empty()) return;
    CLog& log = CLog::GetSingletonPtr()->Debug();
    log << what;
    for (CTask* task : tasks) log << " " << task->GetName();
    log << std::endl;
}

bool CKernel::HasFocus() const { return myFocusHandler && myFocusHandler->HasFocus(); }

void CKernel::RunPass()
{
    // A pass started from inside a pass would reuse the walk; refuse it.
    if (myInPass) return;
    if (myPurge) PurgeDeadTasks();
    if (myFrameTime != 0)
        if (CFrameClock* clock = dynamic_cast<CFrameClock*>(GetGlobalTimerImpl())) clock->Advance(myFrameTime);

    myIdleAsked = false;
    myInPass = true;
    myWalk = myRunning.begin();
    while (myWalk != myRunning.end())
    {
        myWalkErased = false;
        CTask* task = *myWalk;
        if (!task->IsDead()) task->Update();
        if (!myWalkErased) ++myWalk;
    }
    myInPass = false;
    myWalkErased = false;

    // A TERM that came while a task's work held the loop (the work gave up).
    if (IsQuitRequested()) myQuit = true;
    if (myQuit)
    {
        // The player's files first: a task's teardown may fail, and whatever
        // order the tasks stop in, the files are written by then.
        SaveNow("the program is shutting down");
        // A window closed while it had no focus: the tasks the focus loss
        // paused still have their shut-down to run (the game saves its files).
        ResumeFocusTasks();
        RemoveAllTasks();
    }
    if (!myRunning.empty() && HasFocus()) RunFakeThreads(0);
}

int CKernel::Run()
{
    if (myInPass) return 0;
    while (!myRunning.empty())
    {
        RunPass();
        SleepWhileIdle();
        if (myPauseOnFocusLoss) std::this_thread::yield();
    }
    RemoveAllTasks();
    PurgeDeadTasks();
    return myExitCode;
}

bool CKernel::Update()
{
    if (myInPass) return !myRunning.empty();
    if (myRunning.empty())
    {
        myQuit = true;
        PurgeDeadTasks();
        return false;
    }
    RunPass();
    return !myRunning.empty();
}

void CKernel::ForgetTask(CTask* task)
{
    if (myTearingDown) return;
    for (TaskList::iterator it = myRunning.begin(); it != myRunning.end();)
    {
        if (*it == task)
            it = EraseRunning(it);
        else
            ++it;
    }
    myPaused.remove(task);
    myFocusPaused.remove(task);
    myTimedTasks.ForgetTimed(task);
}

//-----------------------------------------------------------------------------

void DebugKernelDump(const std::string& text)
{
    static bool firstCall = true;
    if (!WriteFileNoFollow("debug_kerneldump.log", text + '\n', !firstCall))
    {
        CLog::GetSingletonPtr()->Warning()
            << "DebugKernelDump() - cannot open debug_kerneldump.log" << std::endl;
        return;
    }
    firstCall = false;
}

} // namespace kest
