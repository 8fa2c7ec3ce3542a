/*
 * Supplies the neutral hooks and the stored state by which the kernel places, skips or drops a
 * task, and unlinks the task from the kernel when it is destroyed.
 */
#include "kest/tasks/task.h"

#include "kest/tasks/kernel.h"

namespace kest {

CTask::CTask() : myName("AnonymousTask"), myPriority(10), myDead(false), myInterval(0) {}

CTask::CTask(int priority, const std::string& name)
    : myName(name), myPriority(priority), myDead(false), myInterval(0)
{
}

CTask::~CTask()
{
    // No kernel means none holds the task; asking the accessor would build one.
    if (CKernel::Exists()) CKernel::GetSingletonPtr()->ForgetTask(this);
}

bool CTask::SortsBefore(const CTask* other) const
{
    // Strict comparison: of two ordinary tasks with priority 10 neither sorts first, so
    // InsertSorted() puts the newcomer ahead of those already listed with 10.
    if (myInterval != 0) return myInterval < other->GetInterval();
    return myPriority < other->GetPriority();
}

bool CTask::InitWithParameters(CConsoleArgs*) { return Init(); }
bool CTask::Init() { return true; }
void CTask::Stop() {}
void CTask::Pause() {}
void CTask::Resume() {}

void CTask::SetPriority(int priority) { myPriority = priority; }
int CTask::GetPriority() const { return myPriority; }

bool CTask::IsDead() const { return myDead; }
void CTask::SetDead(bool dead) { myDead = dead; }

std::string CTask::GetName() const { return myName; }
void CTask::SetName(const std::string& name) { myName = name; }

bool CTask::ExecuteCommand(const std::string&) { return false; }

bool CTask::IsTimed() const { return myInterval != 0; }
// AddTask() and RemoveTask() both pick the runner or the kernel's own lists by this value, so it
// must not change between 0 and non-zero while the task is held.
void CTask::SetInterval(std::uint32_t ms) { myInterval = ms; }
std::uint32_t CTask::GetInterval() const { return myInterval; }

bool CTask::PauseOnFocusLoss() const { return false; }

} // namespace kest
