// CTaskTimedTasks: the kernel's runner of timed tasks (tasks with an
// interval). It is an ordinary task of the kernel itself ("TimedTasks",
// priority 100) and runs each timed task whenever its due time, in global
// milliseconds, has passed. A task that fell behind catches up at most
// kMaxCatchUpRuns runs per pass and is then re-based to one interval from now.
//
// Due times are unsigned 32-bit and compared modulo 2^32, so they survive the
// wrap of the global clock. Owned by the kernel; main thread only.
#ifndef KEST_TASKS_TIMEDTASKS_H
#define KEST_TASKS_TIMEDTASKS_H

#include "kest/tasks/task.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kest {

class CKernel;

class CTaskTimedTasks : public CTask
{
public:
    static constexpr int kMaxCatchUpRuns = 5;

    explicit CTaskTimedTasks(CKernel* kernel);
    ~CTaskTimedTasks() override;

    // True when at least one timed task is active.
    bool Init() override;
    void Update() override;
    // Removes every active timed task; paused ones are left alone.
    void Stop() override;

    // Starts a timed task: active when its Init() succeeds, else parked.
    void AddTimed(CTask* task);
    // Due one interval from now; joins the runner to the kernel when needed.
    void AddActive(CTask* task);
    void RemoveTimed(CTask* task);
    // The task's Pause() or Resume() hook runs before it changes lists, so
    // an interval set by Resume() counts for its next due time.
    void PauseTimed(CTask* task);
    void ResumeTimed(CTask* task);
    void PurgeDeadTasks();

    // Drops every entry of a task that is being destroyed.
    void ForgetTimed(const CTask* task);

    bool IsActive(const CTask* task) const;
    bool IsPaused(const CTask* task) const;
    std::size_t GetActiveCount() const { return myActive.size(); }
    // Due time of the first entry of the task; false when it has none.
    bool GetDueTime(const CTask* task, std::uint32_t& due) const;

private:
    struct SEntry
    {
        CTask* myTask;
        std::uint32_t myDue;
        int myRuns;           // runs in the current pass
        std::uint64_t myId;   // finds the entry again after its task has run
    };

    void SortActive(std::uint32_t now);
    SEntry* FindEntry(std::uint64_t id);

    CKernel* myKernel;
    std::vector<SEntry> myActive;  // ascending by due time, stable
    std::vector<CTask*> myPaused;
    bool myPurge;
    std::uint64_t myNextId;
};

} // namespace kest

#endif
