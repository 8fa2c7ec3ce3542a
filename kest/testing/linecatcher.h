// A task that stands in for another one under its instance name ("Audio",
// "Game") and keeps every console line sent to that namespace, for tests of
// code that talks to tasks through the main console (needs kest_tasks).
//
//   kest_test::CLineCatcher audio("Audio");
//   ... code runs "Audio::PlayEffect( \"x.wav\" );" ...
//   EXPECT_EQ(audio.Lines(), ...);
//
// The catcher deletes the task factory and the kernel at its end.
#ifndef KEST_TESTING_LINECATCHER_H
#define KEST_TESTING_LINECATCHER_H

#include "kest/tasks/kernel.h"
#include "kest/tasks/taskfactory.h"

#include <string>
#include <vector>

namespace kest_test {

class CLineCatcherTask : public kest::CTask
{
public:
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        lines.push_back(line);
        return true;
    }
    std::vector<std::string> lines;
};

class CLineCatcher
{
public:
    explicit CLineCatcher(const std::string& name)
    {
        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<CLineCatcherTask>("kest_test_linecatcher");
        factory->StartTask("kest_test_linecatcher", name, 1);
        myTask = static_cast<CLineCatcherTask*>(factory->FindTask(name));
    }
    ~CLineCatcher()
    {
        // Tasks first: each unlinks itself from the kernel as it goes.
        kest::CTaskFactory::Delete();
        kest::CKernel::Delete();
    }
    CLineCatcher(const CLineCatcher&) = delete;
    CLineCatcher& operator=(const CLineCatcher&) = delete;

    // Null when the task could not start.
    CLineCatcherTask* GetTask() const { return myTask; }
    const std::vector<std::string>& Lines() const { return myTask->lines; }
    void Clear() { myTask->lines.clear(); }

private:
    CLineCatcherTask* myTask = nullptr;
};

} // namespace kest_test

#endif
