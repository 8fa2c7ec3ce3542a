// CTask: base of everything the kernel runs. A task has an instance name, a
// priority (smaller runs earlier in a pass), a dead flag set once it has been
// removed, and an interval: 0 for an ordinary task updated once per pass,
// anything else for a timed task run by the kernel's timed-task runner.
//
// The kernel never owns a task. Whoever created it deletes it; destroying a
// task unlinks it from every kernel list, so an owner may delete it at any
// time, also from inside a pass.
//
// Main thread only.
#ifndef KEST_TASKS_TASK_H
#define KEST_TASKS_TASK_H

#include <cstdint>
#include <string>

namespace kest {

class CConsoleArgs;

class CTask
{
public:
    CTask();  // priority 10, "AnonymousTask"
    CTask(int priority, const std::string& name);
    virtual ~CTask();

    // Pass order: by interval for timed tasks, else by priority.
    virtual bool SortsBefore(const CTask* other) const;

    // Start hooks. True: run; false: park in the paused list. The argument
    // list belongs to the caller and is only valid during the call.
    virtual bool InitWithParameters(CConsoleArgs* args);
    virtual bool Init();

    virtual void Update() = 0;

    // Exit hook, called once when the task is removed; IsDead() is already true.
    virtual void Stop();
    virtual void Pause();
    virtual void Resume();

    // The task is not re-sorted; the new priority counts from its next insertion.
    virtual void SetPriority(int priority);
    virtual int GetPriority() const;

    virtual bool IsDead() const;
    virtual void SetDead(bool dead);

    virtual std::string GetName() const;
    virtual void SetName(const std::string& name);

    // A namespace line ("Name::Command(...)") for this task; true when handled.
    virtual bool ExecuteCommand(const std::string& line);

    virtual bool IsTimed() const;
    virtual void SetInterval(std::uint32_t ms);
    virtual std::uint32_t GetInterval() const;

    // True: the kernel pauses the task while the window has no focus.
    virtual bool PauseOnFocusLoss() const;

private:
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    std::string myName;
    std::int32_t myPriority;
    bool myDead;
    std::uint32_t myInterval;
};

} // namespace kest

#endif
