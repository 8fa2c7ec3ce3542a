/*
 * Creates tasks from registered makers, files them by instance name and passes them to the kernel,
 * which runs them but never deletes them. Two containers share the ownership: the map holds the
 * tasks that can be reached by name, the shadowed list those that lost their name or never got it.
 * Stopping runs a task's exit hook and marks it dead, but its memory goes only with
 * PurgeDeadTasks() or the destructor, unless RemoveTaskInstance() hands it to the caller first.
 */
#include "kest/tasks/taskfactory.h"

#include "kest/tasks/kernel.h"
#include "kest/utils/log/log.h"

#include <algorithm>

namespace kest {

CTaskFactory::CTaskFactory()
{
    // The kernel first: registrars run before main, and a started task needs it.
    CKernel::GetSingletonPtr();
    CLog::GetSingletonPtr();
}

CTaskFactory::~CTaskFactory()
{
    // Each delete runs ~CTask(), which unlinks the task from the kernel if one still exists.
    // Stop() is not called here, so shut-down work has to be done earlier, for example by
    // StopRemainingTasks().
    for (InstanceMap::iterator it = myInstances.begin(); it != myInstances.end(); ++it)
        delete it->second;
    myInstances.clear();
    for (CTask* task : myShadowed) delete task;
    myShadowed.clear();
    myMakers.Clear();
}

bool CTaskFactory::StartTask(const std::string& typeName, const std::string& name, int priority,
                             CConsoleArgs* args)
{
    if (CKernel::GetSingletonPtr()->IsEndingOnError())
    {
        CLog::GetSingletonPtr()->Error() << "CTaskFactory::StartTask() - " << typeName
                                         << " not started: the program is ending on an error"
                                         << std::endl;
        return false;
    }
    CTask* task = myMakers.Create(typeName);
    if (!task)
    {
        CLog::GetSingletonPtr()->Printf("[ERROR] Trying to start a task %s that doesn't exist.\n",
                                        typeName.c_str());
        return false;
    }
    // Set before AddTask(): the kernel sorts by priority on insertion and does not re-sort, and
    // the start hook may read the name.
    task->SetPriority(priority);
    task->SetName(name);
    // A stopped task gives its name up to the new one (lines for the name
    // reach the task that runs); it is kept until the factory goes, since
    // the kernel may still list it.
    const InstanceMap::iterator stopped = myInstances.find(name);
    if (stopped != myInstances.end() && stopped->second->IsDead())
    {
        myShadowed.push_back(stopped->second);
        myInstances.erase(stopped);
    }
    // A taken name keeps its first task; this one still runs, unreachable by name.
    if (!myInstances.emplace(name, task).second)
    {
        // The failed emplace stored nothing, so without this entry no one would delete the task.
        myShadowed.push_back(task);
        CLog::GetSingletonPtr()->Warning() << "CTaskFactory::StartTask() - the name " << name
                                           << " is taken: this " << typeName
                                           << " task runs, but lines for " << name << " reach the first one"
                                           << std::endl;
    }
    // Filed before this call, so a start hook can already look up a task by its name. If the hook
    // returns false the kernel parks the task as paused, and the result here is still true.
    CKernel::GetSingletonPtr()->AddTask(task, args);
    return true;
}

void CTaskFactory::PauseTask(const std::string& name)
{
    if (CTask* task = FindTask(name))
        CKernel::GetSingletonPtr()->PauseTask(task);
    else
        CLog::GetSingletonPtr()->Printf("[ERROR] Trying to pause a task %s that doesn't exist.\n",
                                        name.c_str());
}

void CTaskFactory::ResumeTask(const std::string& name)
{
    if (CTask* task = FindTask(name))
        CKernel::GetSingletonPtr()->ResumeTask(task);
    else
        CLog::GetSingletonPtr()->Printf("[ERROR] Trying to resume a task %s that doesn't exist.\n",
                                        name.c_str());
}

void CTaskFactory::StopTask(const std::string& name)
{
    // No line end: the text joins whatever the log receives next.
    CLog::GetSingletonPtr()->Write("CTaskFactory::StopTask() called");
    // FindTask() also returns stopped tasks; for an ordinary one that is already dead,
    // RemoveTask() does not run Stop() a second time.
    if (CTask* task = FindTask(name))
        CKernel::GetSingletonPtr()->RemoveTask(task);
    else
        CLog::GetSingletonPtr()->Printf("[ERROR] Trying to stop a task %s that doesn't exist.\n",
                                        name.c_str());
}

bool CTaskFactory::ExecuteInTask(const std::string& name, const std::string& line)
{
    if (CTask* task = FindTask(name)) return task->ExecuteCommand(line);
    CLog::GetSingletonPtr()->Printf("[ERROR] Sorry the namespace or task %s doesn't exist.\n",
                                    name.c_str());
    return false;
}

void CTaskFactory::StopRemainingTasks()
{
    // Collected first because RemoveTask() runs Stop() hooks, and a hook that starts a task would
    // change the containers during the walk. Tasks started that way are not in this list.
    std::vector<CTask*> alive;
    for (const InstanceMap::value_type& entry : myInstances)
        if (!entry.second->IsDead()) alive.push_back(entry.second);
    for (CTask* task : myShadowed)
        if (!task->IsDead()) alive.push_back(task);
    std::stable_sort(alive.begin(), alive.end(), [](CTask* a, CTask* b) { return a->SortsBefore(b); });
    for (CTask* task : alive)
    {
        // An earlier shut-down may have stopped it already.
        if (task->IsDead()) continue;
        CLog::GetSingletonPtr()->Debug() << "CTaskFactory::StopRemainingTasks() - stopping " << task->GetName()
                                         << ", which was not running" << std::endl;
        CKernel::GetSingletonPtr()->RemoveTask(task);
    }
}

CTask* CTaskFactory::FindTask(const std::string& name) const
{
    InstanceMap::const_iterator it = myInstances.find(name);
    return it == myInstances.end() ? nullptr : it->second;
}

// Must not be called from a method of a dead task that goes on using its members, since that
// object is deleted here.
void CTaskFactory::PurgeDeadTasks()
{
    for (InstanceMap::iterator it = myInstances.begin(); it != myInstances.end();)
    {
        if (it->second->IsDead())
        {
            delete it->second;
            it = myInstances.erase(it);
        }
        else
        {
            ++it;
        }
    }
    // Also frees stopped tasks whose name StartTask() gave to a successor.
    for (std::vector<CTask*>::iterator it = myShadowed.begin(); it != myShadowed.end();)
    {
        if ((*it)->IsDead())
        {
            delete *it;
            it = myShadowed.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void CTaskFactory::RemoveTaskInstance(CTask* task)
{
    InstanceMap::iterator found = myInstances.end();
    // Searched by pointer, not by GetName(): SetName() may have renamed the task since, while its
    // key stays the name given at the start.
    for (InstanceMap::iterator it = myInstances.begin(); it != myInstances.end(); ++it)
        if (it->second == task) found = it;
    if (found != myInstances.end())
    {
        // Only the ownership ends here; the kernel still lists the task and goes on running it
        // until it is removed or destroyed.
        myInstances.erase(found);
        return;
    }
    // A task started under a taken name has no entry but is still ours: the
    // caller takes it over, so we must not delete it later.
    std::vector<CTask*>::iterator shadowed = std::find(myShadowed.begin(), myShadowed.end(), task);
    if (task && shadowed != myShadowed.end())
    {
        myShadowed.erase(shadowed);
        return;
    }
    CLog::GetSingletonPtr()->Printf("[ERROR] You tried to remove a task that doesn't exist.\n");
}

void LogTaskRegistration(const std::string& typeName)
{
    CLog::GetSingletonPtr()->Debug() << "Registered task: " << typeName << "\n";
}

} // namespace kest
