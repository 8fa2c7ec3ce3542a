// CTaskFactory: starts tasks by type name. It keeps one maker per task type
// (registered by CTaskRegistrar objects during static initialisation, or at
// run time by TaskLoad) and every task it started, by instance name, and it
// starts, pauses, resumes and stops those tasks through the kernel. Namespace
// lines ("Game::Reset()") reach the task of that instance name through
// ExecuteInTask.
//
// The factory owns the tasks it made; they live until the process ends, dead
// or not, so an instance name stays taken after its task stopped. Type and
// instance names are exact and case-sensitive.
//
// A task library registers its types with one static object per type,
//   static kest::CTaskRegistrar<CTaskDebug> theDebugRegistrar("debug");
// and must be linked whole (WHOLE_ARCHIVE or an OBJECT library), or the
// linker drops the unreferenced registrar.
//
// Main thread only, apart from the registrars, which run before main.
#ifndef KEST_TASKS_TASKFACTORY_H
#define KEST_TASKS_TASKFACTORY_H

#include "kest/designpatterns/plugfactory.h"
#include "kest/designpatterns/singleton.h"
#include "kest/tasks/task.h"

#include <map>
#include <string>
#include <vector>

namespace kest {

class CConsoleArgs;

class CTaskFactory : public CStaticSingleton<CTaskFactory>
{
public:
    typedef CPlugFactory<std::string, CTask> MakerRegistry;
    typedef std::map<std::string, CTask*> InstanceMap;

    // Deletes every task it made, then every maker.
    ~CTaskFactory() override;

    // The first maker of a type stays; a later one is discarded.
    template <typename T>
    bool RegisterTaskType(const std::string& typeName)
    {
        return myMakers.template RegisterMaker<T>(typeName);
    }
    MakerRegistry& GetMakers() { return myMakers; }
    // Registered type names, in name order.
    std::vector<std::string> GetTaskTypes() const { return myMakers.GetKeys(); }

    // Makes the task, names it, hands it to the kernel with args (which
    // reach InitWithParameters; null: Init). False only for an unknown type.
    bool StartTask(const std::string& typeName, const std::string& name, int priority,
                   CConsoleArgs* args = nullptr);
    void PauseTask(const std::string& name);
    void ResumeTask(const std::string& name);
    void StopTask(const std::string& name);

    // True when the task of that instance name handled the line.
    bool ExecuteInTask(const std::string& name, const std::string& line);

    // The task of that instance name, dead or alive, or null.
    CTask* FindTask(const std::string& name) const;

    // Program end: stops every task it started that is still alive, in pass
    // order, as stoptask would. The main loop's quit stops only running
    // tasks; one paused by pausetask (or parked by a failed start) would
    // otherwise never run its shut-down, and what it saves there is lost.
    void StopRemainingTasks();

    // Deletes every dead task and frees its name (a deleted task unlinks
    // itself from the kernel).
    void PurgeDeadTasks();
    // Forgets the task without deleting it; the caller owns it from then on.
    void RemoveTaskInstance(CTask* task);

    const InstanceMap& GetInstances() const { return myInstances; }

private:
    friend class CStaticSingleton<CTaskFactory>;

    CTaskFactory();
    CTaskFactory(const CTaskFactory&) = delete;
    CTaskFactory& operator=(const CTaskFactory&) = delete;

    // The kernel and the log are fetched on every use, never cached: the
    // application deletes both at teardown while this factory lives on.
    MakerRegistry myMakers;
    InstanceMap myInstances;
    // Tasks started under a name that was already taken: still owned here.
    std::vector<CTask*> myShadowed;
};

// Writes "Registered task: <type>" as a debug line, then registers T under
// the type name, creating the log, the task factory and the kernel on first
// use.
void LogTaskRegistration(const std::string& typeName);

template <typename T>
class CTaskRegistrar
{
public:
    explicit CTaskRegistrar(const std::string& typeName)
    {
        LogTaskRegistration(typeName);
        CTaskFactory::GetSingletonPtr()->RegisterTaskType<T>(typeName);
    }
};

} // namespace kest

#endif
