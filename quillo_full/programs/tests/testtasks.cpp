// Task types for the end-to-end tests of the programs, linked only into the
// test program quillo_testtasks, never into the shipped ones.
//
// "testloop" keeps the main loop alive until it is stopped. Started as
//   starttask( testloop, Looper, 10, 3, "stoptask(Looper)" )
// it runs the text as a line on the main console after its third pass.
// Every hook and namespace line it receives is written to the log.
//
// "failingstop" is a task whose teardown fails: its Stop aborts the program.
#include "kest/application/application.h"
#include "kest/tasks/kernel.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"

#include <cstdlib>
#include <string>

namespace {

class CTestLoopTask : public kest::CTask
{
public:
    bool InitWithParameters(kest::CConsoleArgs* args) override
    {
        if (args && args->Size() > 0 && args->IsType(0, kest::CVariable::TYPE_NUMBER))
        {
            myRunAfter = static_cast<int>(args->GetNumber(0));
            myLine = args->GetString(1);
        }
        return Init();
    }

    void Update() override
    {
        ++myPasses;
        if (myPasses == myRunAfter && !myLine.empty())
        {
            Note("Update", "runs " + myLine);
            kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute(myLine);
        }
        // A lost test must not spin for ever.
        if (myPasses == MAX_PASSES) kest::CKernel::GetSingletonPtr()->Quit();
    }

    void Stop() override { Note("Stop", "after " + std::to_string(myPasses) + " passes"); }
    void Pause() override { Note("Pause", "paused"); }
    void Resume() override { Note("Resume", "resumed"); }

    bool ExecuteCommand(const std::string& line) override
    {
        Note("ExecuteCommand", line);
        return true;
    }

private:
    static constexpr int MAX_PASSES = 10000000;

    void Note(const char* hook, const std::string& text) const
    {
        *kest::CLog::GetSingletonPtr() << "CTestLoopTask::" << hook << "() - " << GetName() << ": "
                                       << text << std::endl;
    }

    int myPasses = 0;
    int myRunAfter = 0;
    std::string myLine;
};

kest::CTaskRegistrar<CTestLoopTask> theTestLoopRegistrar("testloop");

class CFailingStopTask : public kest::CTask
{
public:
    void Update() override {}
    void Stop() override
    {
        *kest::CLog::GetSingletonPtr() << "CFailingStopTask::Stop() - " << GetName() << ": aborting" << std::endl;
        std::abort();
    }
};

kest::CTaskRegistrar<CFailingStopTask> theFailingStopRegistrar("failingstop");

} // namespace

// An engine test that fails, so the end-to-end test sees the failure report.
#include "kest/tester/tester.h"

namespace {
int FailingTest() { return 7; }
kest::tester::CTester theFailingTest(&FailingTest, "CFailingTest", "quillo_full/programs/tests/testtasks");
} // namespace
