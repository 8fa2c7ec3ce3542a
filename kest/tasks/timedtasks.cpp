/*
 * Runs timed tasks from a list sorted by due time, so that the front entry alone decides whether
 * to run something or how long to idle. Update() loops over that front entry, runs it, moves its
 * due time on and sorts again until nothing is due. Hooks may change the lists while they run, so
 * the code looks entries up again afterwards instead of keeping references. Removal marks a task
 * dead and leaves its entry for a later purge, while ForgetTimed() drops entries at once.
 */
#include "kest/tasks/timedtasks.h"

#include "kest/tasks/kernel.h"
#include "kest/utils/timer/timer.h"

#include <algorithm>

namespace kest {

CTaskTimedTasks::CTaskTimedTasks(CKernel* kernel)
    : CTask(100, "TimedTasks"), myKernel(kernel), myPurge(false), myNextId(1)
{
}

CTaskTimedTasks::~CTaskTimedTasks() {}

bool CTaskTimedTasks::Init() { return !myActive.empty(); }

void CTaskTimedTasks::SortActive(std::uint32_t now)
{
    // Keyed by the distance from now, so the order holds across the wrap.
    std::stable_sort(myActive.begin(), myActive.end(), [now](const SEntry& a, const SEntry& b) {
        // With now at 0xFFFFFFF0, a due time of 0xFFFFFFFA is 10 away and one of 5 is 21 away, so
        // the wrapped value correctly sorts second.
        return TimeDiff(a.myDue, now) < TimeDiff(b.myDue, now);
    });
}

CTaskTimedTasks::SEntry* CTaskTimedTasks::FindEntry(std::uint64_t id)
{
    for (SEntry& entry : myActive)
        if (entry.myId == id) return &entry;
    return nullptr;
}

void CTaskTimedTasks::Update()
{
    for (SEntry& entry : myActive) entry.myRuns = 0;

    for (;;)
    {
        if (myPurge) PurgeDeadTasks();
        if (myActive.empty()) return;

        const std::uint32_t now = GetGlobalTime();
        SEntry& first = myActive.front();
        if (TimeDiff(now, first.myDue) <= 0)  // runs once now is past due
        {
            // The extra millisecond matches the strict test above: due at 1000 with now at 990
            // gives 11, so the runner wakes at 1001, when the task may run.
            myKernel->IdleFor(static_cast<unsigned>(TimeDiff(first.myDue, now)) + 1);
            return;
        }

        CTask* task = first.myTask;
        if (task->IsDead())
        {
            myPurge = true;  // removed by a path that did not tell the runner
            continue;
        }
        if (first.myRuns >= kMaxCatchUpRuns)
        {
            // Fell behind again within this pass: drop the missed runs.
            first.myDue = now + std::max<std::uint32_t>(task->GetInterval(), 1);
            SortActive(now);
            myKernel->IdleFor(0);  // behind: no sleep before the next pass
            return;
        }

        ++first.myRuns;
        // The reference first may dangle once the task has run, because a hook can grow or shrink
        // the vector; the id survives that.
        const std::uint64_t id = first.myId;
        task->Update();

        // The run may have added, paused, removed or destroyed entries, this
        // one included; the interval is read afterwards, so one set by the
        // run counts.
        SEntry* entry = FindEntry(id);
        if (!entry) continue;
        const std::uint32_t interval = entry->myTask->GetInterval();
        // Counting from the old due time keeps the rhythm: due 100, interval 20 and now 165 give
        // four runs and then 180. At now 300 the fifth run leaves 200, still past, so the due time
        // becomes 320.
        entry->myDue += interval;
        if (entry->myRuns >= kMaxCatchUpRuns && TimeDiff(now, entry->myDue) > 0)
            entry->myDue = now + interval;
        SortActive(now);
    }
}

void CTaskTimedTasks::Stop()
{
    while (!myActive.empty())
    {
        CTask* task = myActive.front().myTask;
        // Erased before the Stop() hook runs, so the loop shrinks whatever the hook does to the
        // list.
        myActive.erase(myActive.begin());
        RemoveTimed(task);
    }
}

void CTaskTimedTasks::AddTimed(CTask* task)
{
    if (task->Init())
        AddActive(task);
    else
        myPaused.push_back(task);
}

void CTaskTimedTasks::AddActive(CTask* task)
{
    // Asked before the push, while the list can still show that it was empty.
    if (myActive.empty() && myKernel) myKernel->ResumeTask(this);
    const std::uint32_t now = GetGlobalTime();
    myActive.push_back(SEntry{task, now + task->GetInterval(), 0, myNextId++});
    SortActive(now);
}

void CTaskTimedTasks::RemoveTimed(CTask* task)
{
    // The old state is read first and the dead mark set before the hook, so a hook that removes
    // its own task again does not get a second Stop().
    const bool wasDead = task->IsDead();
    task->SetDead(true);
    myPurge = true;
    if (!wasDead) task->Stop();
}

void CTaskTimedTasks::PauseTimed(CTask* task)
{
    auto isTask = [task](const SEntry& e) { return e.myTask == task; };
    if (std::find_if(myActive.begin(), myActive.end(), isTask) == myActive.end()) return;
    task->Pause();
    // The hook may have deleted, removed or moved the task: look again.
    auto it = std::find_if(myActive.begin(), myActive.end(), isTask);
    if (it == myActive.end()) return;
    myActive.erase(it);
    myPaused.push_back(task);
}

void CTaskTimedTasks::ResumeTimed(CTask* task)
{
    if (!IsPaused(task)) return;
    task->Resume();
    auto it = std::find(myPaused.begin(), myPaused.end(), task);
    if (it == myPaused.end()) return;
    myPaused.erase(it);
    AddActive(task);
}

void CTaskTimedTasks::PurgeDeadTasks()
{
    // Reads through the stored pointers, so a destroyed task must have left by ForgetTimed()
    // before this runs.
    myActive.erase(std::remove_if(myActive.begin(), myActive.end(),
                                  [](const SEntry& e) { return e.myTask->IsDead(); }),
                   myActive.end());
    myPurge = false;
}

void CTaskTimedTasks::ForgetTimed(const CTask* task)
{
    myActive.erase(std::remove_if(myActive.begin(), myActive.end(),
                                  [task](const SEntry& e) { return e.myTask == task; }),
                   myActive.end());
    myPaused.erase(std::remove(myPaused.begin(), myPaused.end(), task), myPaused.end());
}

bool CTaskTimedTasks::IsActive(const CTask* task) const
{
    return std::any_of(myActive.begin(), myActive.end(),
                       [task](const SEntry& e) { return e.myTask == task; });
}

bool CTaskTimedTasks::IsPaused(const CTask* task) const
{
    return std::find(myPaused.begin(), myPaused.end(), task) != myPaused.end();
}

bool CTaskTimedTasks::GetDueTime(const CTask* task, std::uint32_t& due) const
{
    for (const SEntry& e : myActive)
    {
        if (e.myTask != task) continue;
        due = e.myDue;
        return true;
    }
    return false;
}

} // namespace kest
