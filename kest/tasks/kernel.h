// CKernel: the singleton that runs the tasks. It keeps the running list (in
// pass order, ascending by CTask::SortsBefore), the paused list and the list
// of tasks that the last focus loss paused, and embeds the timed-task runner.
// Run() is the main loop: one pass updates every running task once, then the
// fake threads get one pass while the window has the focus.
//
// The kernel owns no task. Removing a task marks it dead and unlinks it at
// the start of the next pass; pausing, resuming and destroying a task unlink
// it at once, and a pass in progress steps over the gap.
//
// Main thread only. Focus changes come from the event bridge, which the
// event task drives from inside a pass.
#ifndef KEST_TASKS_KERNEL_H
#define KEST_TASKS_KERNEL_H

#include "kest/designpatterns/singleton.h"
#include "kest/tasks/task.h"
#include "kest/tasks/timedtasks.h"
#include "kest/utils/eventbridge/eventbridge.h"

#include <list>
#include <string>
#include <vector>

namespace kest {

class CConsoleArgs;

class CKernel : public CStaticSingleton<CKernel>
{
public:
    using TaskList = std::list<CTask*>;

    // Follows the window focus for the kernel; registered with the event
    // bridge by the kernel, which owns it.
    class CWindowFocusHandler : public IWindowListener
    {
    public:
        explicit CWindowFocusHandler(CKernel* kernel);
        void OnResize(int width, int height) override;
        void OnFocusChange(bool gained) override;
        bool HasFocus() const { return myHasFocus; }

    private:
        bool myHasFocus;
        CKernel* myKernel;
    };

    // Deletes no task; tasks still linked are simply forgotten.
    ~CKernel() override;

    // Starts a task: timed tasks go to the runner; others run Init (or
    // InitWithParameters when args is given) and join the running list, or
    // the paused list when the start hook returns false.
    void AddTask(CTask* task, CConsoleArgs* args = nullptr);
    // Stop() once, dead flag, unlinked from the running list at the next pass.
    void RemoveTask(CTask* task);
    // Both do nothing for a task not held in the expected list. The task's
    // Pause() or Resume() hook runs first, while it is still in its old list;
    // a pause or resume of the same task from inside that hook does nothing.
    // Safe on the task whose Update() is running.
    void PauseTask(CTask* task);
    void ResumeTask(CTask* task);

    // Every running task is removed after the current pass.
    void Quit();
    bool IsQuitting() const { return myQuit; }
    // Quit, and Run() returns code (not 0): a start that cannot go on (no
    // window). The first code stays; no further task is started.
    void EndOnError(int code);
    bool IsEndingOnError() const { return myExitCode != 0; }

    // The calling task has nothing to do for the next ms milliseconds (until
    // its next frame or timer). After a pass in which a task said so, Run()
    // sleeps until the earliest such time (fake threads due sooner count
    // too), so an idle program costs almost nothing. A task that always has
    // work says 0; one that says nothing leaves the choice to the others.
    void IdleFor(unsigned ms);
    // The shortest idle time asked for in the last pass; false if none was.
    bool GetIdleTime(unsigned& ms) const
    {
        ms = myIdleTime;
        return myIdleAsked;
    }

    // On: pause focus-pausable tasks on focus loss, and yield once per pass.
    void SetPauseOnFocusLoss(bool on);
    bool GetPauseOnFocusLoss() const { return myPauseOnFocusLoss; }

    // ms > 0: from now on the program's clock (the global time) moves on by
    // exactly ms at the start of every pass, whatever the real time, Run()
    // does not sleep, and the window counts as focused (the event bridge
    // holds the focus): a run repeats frame for frame, for tests that compare
    // frames. 0: real time again, counting on from the clock's reading.
    void SetFrameTime(unsigned ms);
    unsigned GetFrameTime() const { return myFrameTime; }

    // First running, else paused task with exactly this name; null if none.
    CTask* GetTask(const std::string& name) const;

    void PurgeDeadTasks();
    void RemoveAllTasks();

    // The main loop, until no task runs; returns 0, or the code given to
    // EndOnError.
    int Run();
    // One pass without the yield; false once no task runs.
    bool Update();

    void PauseFocusTasks();
    void ResumeFocusTasks();

    bool HasFocus() const;
    CWindowFocusHandler* GetFocusHandler() { return myFocusHandler; }

    const TaskList& GetRunningTasks() const { return myRunning; }
    const TaskList& GetPausedTasks() const { return myPaused; }
    const TaskList& GetFocusPausedTasks() const { return myFocusPaused; }
    CTaskTimedTasks& GetTimedTasks() { return myTimedTasks; }

private:
    friend class CStaticSingleton<CKernel>;
    friend class CTask;

    // A debug line with the names: the log tells when the game paused.
    static void LogFocusTasks(const char* what, const std::vector<CTask*>& tasks);

    CKernel();
    CKernel(const CKernel&) = delete;
    CKernel& operator=(const CKernel&) = delete;

    void InsertSorted(CTask* task);
    void RunPass();
    // After a pass of Run(): the sleep that the tasks asked for.
    void SleepWhileIdle();
    TaskList::iterator EraseRunning(TaskList::iterator it);
    // A task is being destroyed: unlink it from every list.
    void ForgetTask(CTask* task);
    bool IsMoving(const CTask* task) const;

    TaskList myRunning;
    TaskList myPaused;
    TaskList myFocusPaused;
    CWindowFocusHandler* myFocusHandler;
    bool myPurge;
    bool myQuit;
    int myExitCode;
    bool myPauseOnFocusLoss;
    bool myTearingDown;
    unsigned myFrameTime;
    // The shortest idle time asked for in this pass, if any was.
    bool myIdleAsked;
    unsigned myIdleTime;
    // Tasks whose pause or resume is under way (their hook may be running).
    std::vector<const CTask*> myMoving;

    // The pass in progress: the node being updated, and whether it was
    // erased (the walk then already stands on its successor).
    bool myInPass;
    TaskList::iterator myWalk;
    bool myWalkErased;

    // Last member: its task destructor runs first, while the rest still lives.
    CTaskTimedTasks myTimedTasks;
};

// Appends the text and a line end to "debug_kerneldump.log" in the working
// folder; the first call of a process empties the file first.
void DebugKernelDump(const std::string& text);

} // namespace kest

#endif
