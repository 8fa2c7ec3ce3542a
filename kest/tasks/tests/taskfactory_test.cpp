/*
 * Checks how the task factory and the kernel share tasks: names, ownership, state changes and log
 * output. Probe tasks append "name:hook" to one global list, so a test can compare which hooks ran
 * and in what order, while a log capture hands out the lines written since it was last asked.
 * SetUp fetches the factory singleton and registers "probe"; TearDown deletes the factory before
 * the kernel, so a test starts without tasks from an earlier one. Some tests end a half-written
 * line and empty the capture before they compare log text.
 */
#include "kest/tasks/kernel.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using kest::CKernel;
using kest::CTask;
using kest::CTaskFactory;

namespace {

// HOME and XDG_DATA_HOME at a fresh folder before anything logs; the log is
// closed before its folder goes.
const kest_test::CTempHome* const theTempHome =
    kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

// Holds plain strings rather than task pointers, so the record stays readable after the tasks that
// wrote it are gone.
std::vector<std::string> gEvents;

class CProbeTask : public CTask
{
public:
    // Does not call Init(), so a start with arguments and one without leave different marks in
    // myArgs.
    bool InitWithParameters(kest::CConsoleArgs* args) override
    {
        myArgs = args ? args->Size() : -1;
        return Note("Init"), true;
    }
    bool Init() override { return Note("Init"), true; }
    void Update() override { Note("Update"); }
    void Stop() override { Note("Stop"); }
    void Pause() override { Note("Pause"); }
    void Resume() override { Note("Resume"); }
    // The line is recorded even when it is refused; the single word "refuse" gives a test a false
    // answer to follow back through the factory.
    bool ExecuteCommand(const std::string& line) override
    {
        Note("Execute " + line);
        return line != "refuse";
    }

    // -2 means InitWithParameters() never ran, -1 that it got a null pointer, and 0 or more is the
    // argument count.
    int myArgs = -2;

private:
    // The name is read at the moment of the hook, so an event such as "P:Init" also proves that
    // the factory named the task before initialising it.
    void Note(const std::string& what) { gEvents.push_back(GetName() + ":" + what); }
};

// Behaves like its base and differs in type alone, so a dynamic_cast can tell which maker built an
// object.
class COtherTask : public CProbeTask
{
};

// Compares addresses without touching the task, so the pointer need not be alive for the search
// itself.
bool Holds(const CKernel::TaskList& list, const CTask* task)
{
    return std::find(list.begin(), list.end(), task) != list.end();
}

class TaskFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fetched again for each test, because TearDown() deletes the singleton and its
        // registrations with it.
        factory = CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<CProbeTask>("probe");
        gEvents.clear();
    }
    void TearDown() override
    {
        // Tasks first: each unlinks itself from the kernel as it goes.
        CTaskFactory::Delete();
        CKernel::Delete();
    }

    // The log lines since the last call, as "<kind>:<text>".
    std::vector<std::string> Lines() { return myCatcher.TakeTagged(); }

    CTaskFactory* factory = nullptr;
    kest_test::CLogCapture myCatcher;
};

using Strings = std::vector<std::string>;
const std::string NORMAL = std::to_string(kest::LOG_NORMAL) + ":";

TEST_F(TaskFactoryTest, RegistrarLogsEveryRegistrationAndTheFirstMakerStays)
{
    kest::CTaskRegistrar<COtherTask> first("other");
    kest::CTaskRegistrar<CProbeTask> second("other");
    EXPECT_EQ(Lines(), (Strings{std::to_string(kest::LOG_DEBUG) + ":Registered task: other\n",
                                std::to_string(kest::LOG_DEBUG) + ":Registered task: other\n"}));
    // "probe" was registered first in SetUp(), yet "other" leads: the types come back in name
    // order, and a doubly registered one appears once.
    EXPECT_EQ(factory->GetTaskTypes(), (Strings{"other", "probe"}));

    // Made by the maker directly, the task skips StartTask(): it keeps its default name and
    // priority, and the test has to delete it.
    CTask* made = factory->GetMakers().Create("other");
    EXPECT_NE(dynamic_cast<COtherTask*>(made), nullptr);
    EXPECT_EQ(made->GetName(), "AnonymousTask");
    EXPECT_EQ(made->GetPriority(), 10);
    delete made;
    EXPECT_EQ(factory->GetMakers().Create("Other"), nullptr);
}

TEST_F(TaskFactoryTest, StartNamesTheTaskAndHandsItToTheKernel)
{
    kest::CConsoleArgs args;
    args.AddString("extra");
    // One string in args leads to InitWithParameters() and myArgs 1; the next start has no
    // arguments and goes through Init().
    ASSERT_TRUE(factory->StartTask("probe", "Keys", 5, &args));
    ASSERT_TRUE(factory->StartTask("probe", "Plain", 7));

    CProbeTask* keys = dynamic_cast<CProbeTask*>(factory->FindTask("Keys"));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetName(), "Keys");
    EXPECT_EQ(keys->GetPriority(), 5);
    EXPECT_EQ(keys->myArgs, 1);
    EXPECT_EQ(dynamic_cast<CProbeTask*>(factory->FindTask("Plain"))->myArgs, -2);  // Init()
    EXPECT_TRUE(Holds(CKernel::GetSingletonPtr()->GetRunningTasks(), keys));
    // Names are matched with their case, as the type names are in the tests around this one.
    EXPECT_EQ(factory->FindTask("keys"), nullptr);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TaskFactoryTest, UnknownTypesAndNamesLogTheirErrors)
{
    EXPECT_FALSE(factory->StartTask("Probe", "P", 1));
    factory->PauseTask("Nobody");
    factory->ResumeTask("Nobody");
    // StopTask() writes its own call text without a line end, so its error lands on the same
    // captured line.
    factory->StopTask("Nobody");
    EXPECT_FALSE(factory->ExecuteInTask("Nobody", "Hello()"));
    factory->RemoveTaskInstance(nullptr);
    EXPECT_EQ(Lines(),
              (Strings{NORMAL + "[ERROR] Trying to start a task Probe that doesn't exist.\n",
                       NORMAL + "[ERROR] Trying to pause a task Nobody that doesn't exist.\n",
                       NORMAL + "[ERROR] Trying to resume a task Nobody that doesn't exist.\n",
                       NORMAL + "CTaskFactory::StopTask() called[ERROR] Trying to stop a task "
                                "Nobody that doesn't exist.\n",
                       NORMAL + "[ERROR] Sorry the namespace or task Nobody doesn't exist.\n",
                       NORMAL + "[ERROR] You tried to remove a task that doesn't exist.\n"}));
    // The failed start must not leave a half-made instance behind.
    EXPECT_TRUE(factory->GetInstances().empty());
}

TEST_F(TaskFactoryTest, PauseResumeStopAndExecuteReachTheNamedTask)
{
    ASSERT_TRUE(factory->StartTask("probe", "P", 1));
    // This pointer stays usable after StopTask(), which marks the task dead but leaves it in
    // place; it is not used past the kernel update below.
    CTask* task = factory->FindTask("P");
    CKernel* kernel = CKernel::GetSingletonPtr();

    factory->PauseTask("P");
    EXPECT_TRUE(Holds(kernel->GetPausedTasks(), task));
    factory->ResumeTask("P");
    EXPECT_TRUE(Holds(kernel->GetRunningTasks(), task));

    EXPECT_TRUE(factory->ExecuteInTask("P", "Hello( 1 )"));
    EXPECT_FALSE(factory->ExecuteInTask("P", "refuse"));

    // A second stop finds the dead task by name: no error, no second hook.
    factory->StopTask("P");
    factory->StopTask("P");
    EXPECT_TRUE(task->IsDead());
    EXPECT_EQ(factory->FindTask("P"), task);
    EXPECT_EQ(gEvents, (Strings{"P:Init", "P:Pause", "P:Resume", "P:Execute Hello( 1 )",
                                "P:Execute refuse", "P:Stop"}));
    kernel->Update();
    Strings lines = Lines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("[ERROR]") != std::string::npos;
    }));
}

TEST_F(TaskFactoryTest, TakenNameKeepsItsTaskAndPurgeFreesDeadNames)
{
    ASSERT_TRUE(factory->StartTask("probe", "P", 1));
    CTask* first = factory->FindTask("P");
    // Ends the text an earlier StopTask left without a line end.
    *kest::CLog::GetSingletonPtr() << std::endl;
    Lines();
    // A taken name does not make the start fail: both tasks run, and the name keeps leading to the
    // first.
    ASSERT_TRUE(factory->StartTask("probe", "P", 2));
    EXPECT_EQ(factory->FindTask("P"), first);
    EXPECT_EQ(CKernel::GetSingletonPtr()->GetRunningTasks().size(), 2u);
    // A second "starttask" of a name in use says so.
    EXPECT_EQ(Lines(), Strings{std::to_string(kest::LOG_WARNING) + ":CTaskFactory::StartTask() - the name P is "
                                                                  "taken: this probe task runs, but lines for P "
                                                                  "reach the first one\n"});

    factory->StopTask("P");
    factory->PurgeDeadTasks();
    // The second task still runs under this name, but it does not inherit the entry of the purged
    // one, so the name is free for a third start.
    EXPECT_EQ(factory->FindTask("P"), nullptr);
    EXPECT_EQ(CKernel::GetSingletonPtr()->GetRunningTasks().size(), 1u);
    ASSERT_TRUE(factory->StartTask("probe", "P", 3));
    EXPECT_EQ(factory->FindTask("P")->GetPriority(), 3);

    // Forgotten, not deleted: the caller owns it now.
    CTask* task = factory->FindTask("P");
    factory->RemoveTaskInstance(task);
    EXPECT_EQ(factory->FindTask("P"), nullptr);
    delete task;
}

// Stop, then start again under the same name, as a console line may: the
// name goes to the new task at once, and its lines reach it.
TEST_F(TaskFactoryTest, AStoppedTaskGivesItsNameToTheNextOne)
{
    ASSERT_TRUE(factory->StartTask("probe", "P", 1));
    factory->StopTask("P");
    *kest::CLog::GetSingletonPtr() << std::endl;
    Lines();
    ASSERT_TRUE(factory->StartTask("probe", "P", 2));
    ASSERT_NE(factory->FindTask("P"), nullptr);
    // Both tasks are called P, so the priority tells them apart: 1 is the stopped one, 2 its
    // successor.
    EXPECT_EQ(factory->FindTask("P")->GetPriority(), 2);
    EXPECT_FALSE(factory->FindTask("P")->IsDead());
    EXPECT_TRUE(Lines().empty());  // no warning about a taken name
    CKernel::GetSingletonPtr()->Update();
    EXPECT_EQ(CKernel::GetSingletonPtr()->GetRunningTasks().size(), 1u);  // the stopped one is gone
}

TEST_F(TaskFactoryTest, TaskUnderATakenNameCanBeHandedOverToo)
{
    ASSERT_TRUE(factory->StartTask("probe", "P", 1));
    ASSERT_TRUE(factory->StartTask("probe", "P", 2));
    CTask* second = nullptr;
    // FindTask() answers with the first P, so the second can be found only by walking the kernel's
    // list for its priority.
    for (CTask* task : CKernel::GetSingletonPtr()->GetRunningTasks())
        if (task->GetPriority() == 2) second = task;
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, factory->FindTask("P"));

    Lines();  // the start's warning about the taken name
    factory->RemoveTaskInstance(second);
    EXPECT_TRUE(Lines().empty());
    delete second;  // the caller's now: the factory must not delete it again
    // Two tasks ran before; the destructor took the second off the kernel's list, and the first is
    // untouched.
    EXPECT_EQ(CKernel::GetSingletonPtr()->GetRunningTasks().size(), 1u);
}

} // namespace

// The quit of the main loop stops only running tasks; at the program's end
// the paused ones get their shut-down too, in pass order, once.
TEST_F(TaskFactoryTest, RemainingPausedTasksAreStoppedOnceInPassOrder)
{
    // Priorities come from the first letter: Late 5, Running 3, Early and Gone 1. Late starts
    // before Early, so start order and pass order differ.
    for (const char* name : {"Late", "Running", "Early", "Gone"})
        ASSERT_TRUE(factory->StartTask("probe", name, name[0] == 'L' ? 5 : name[0] == 'R' ? 3 : 1));
    factory->PauseTask("Late");
    factory->PauseTask("Early");
    factory->StopTask("Gone");
    CKernel* kernel = CKernel::GetSingletonPtr();
    // Quit() takes effect in the following Update(), which stops Running; the paused tasks are not
    // reached.
    kernel->Quit();
    kernel->Update();
    EXPECT_TRUE(kernel->GetRunningTasks().empty());
    EXPECT_FALSE(factory->FindTask("Early")->IsDead());  // the quit left it alone
    gEvents.clear();
    *kest::CLog::GetSingletonPtr() << std::endl;
    Lines();

    factory->StopRemainingTasks();
    // The repeated call must add nothing, since the first one left both paused tasks dead. Gone
    // and Running were stopped earlier and so do not show up either.
    factory->StopRemainingTasks();
    EXPECT_EQ(gEvents, (Strings{"Early:Stop", "Late:Stop"}));
    EXPECT_TRUE(factory->FindTask("Late")->IsDead());
    const std::string debug = std::to_string(kest::LOG_DEBUG) + ":CTaskFactory::StopRemainingTasks() - ";
    EXPECT_EQ(Lines(), (Strings{debug + "stopping Early, which was not running\n",
                                debug + "stopping Late, which was not running\n"}));
}
