/*
 * Drives the commands through real console lines and checks the answer, the captured log and the
 * state of kernel and tasks. A global environment provides a temporary home and working folder, so
 * scripts are written and loaded by relative name. The fixture renews the kernel and the task
 * factory for each of its tests, but the main console lives on, so a test that adds a command to
 * it must remove it again. The last tests go without the fixture: they check libraries on a
 * console of their own, the application factory, and whole application runs with their teardown.
 */
#include "kest/application/application.h"
#include "kest/application/basiccommands.h"
#include "kest/application/commandfactory.h"
#include "kest/application/consolebridge.h"
#include "kest/tasks/kernel.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/console/console.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kest::CApplicationFactory;
using kest::CConsole;
using kest::CKernel;
using kest::CTaskFactory;

namespace {

// The temporary home with the working folder "work" inside it, so the log
// and the scripts of the tests land there.
class CHomeWithWorkFolder : public kest_test::CTempHome
{
public:
    void SetUp() override
    {
        // The base class comes first, because Path() needs the temporary folder.
        CTempHome::SetUp();
        ASSERT_EQ(mkdir(Path("work").c_str(), 0700), 0);
        ASSERT_EQ(chdir(Path("work").c_str()), 0);
    }
    void TearDown() override
    {
        // Goes before the base class, while the temporary folder is still there.
        CApplicationFactory::Delete();
        // Leaves the working folder before the base class tears down the home around it. The empty
        // branch only uses up the result of chdir.
        if (chdir("/") != 0) {}
        CTempHome::TearDown();
    }
};

// googletest owns the environment and calls its SetUp before the first test. The call returns the
// base type, so the cast is needed to reach Path().
const CHomeWithWorkFolder* const theTempHome = static_cast<CHomeWithWorkFolder*>(
    ::testing::AddGlobalTestEnvironment(new CHomeWithWorkFolder));

// Started by "starttask( probe ... )"; keeps what reached it.
class CProbeTask : public kest::CTask
{
public:
    // Receives what the start command left after taking type, name and priority, and keeps the
    // values as text.
    bool InitWithParameters(kest::CConsoleArgs* args) override
    {
        theLast = this;
        for (int i = 0; i < args->Size(); ++i) myArgs.push_back(args->GetString(i));
        return true;
    }
    void Update() override {}
    // Records the line before answering, so a refused line is kept as well. "refuse" is the one
    // line it reports as not handled.
    bool ExecuteCommand(const std::string& line) override
    {
        myLines.push_back(line);
        return line != "refuse";
    }

    // Borrowed pointer to the probe initialised last. It is set to null before a start that a test
    // wants to prove, so an older task cannot pass for the new one.
    static CProbeTask* theLast;
    std::vector<std::string> myArgs;
    std::vector<std::string> myLines;
};
CProbeTask* CProbeTask::theLast = nullptr;

// Counts its calls; put on the main console only.
class CCountCommand : public kest::CConsoleCommand
{
public:
    // Counts before answering, so the first call gives "1".
    std::string ExecuteNoArgs() override { return std::to_string(++myCount); }
    int myCount = 0;
};

using Strings = std::vector<std::string>;
// The kind in front of a captured log line, in the form Lines() returns it.
const std::string NORMAL = std::to_string(kest::LOG_NORMAL) + ":";
const std::string ERROR = std::to_string(kest::LOG_ERROR) + ":";

// The main console with the basic library over a fresh kernel and task
// factory; the application factory and the command factory live on.
class CommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TearDown deletes the task factory, so the type is registered anew for every test.
        CTaskFactory::GetSingletonPtr()->RegisterTaskType<CProbeTask>("probe");
        CProbeTask::theLast = nullptr;
        // Borrowed from the application factory, which outlives the tests of this fixture.
        console = CApplicationFactory::GetSingletonPtr()->GetConsole();
    }
    void TearDown() override
    {
        // The next test gets a new kernel and factory, so a quit or a running task does not carry
        // over.
        CTaskFactory::Delete();
        CKernel::Delete();
    }

    // The log lines since the last call, as "<kind>:<text>".
    Strings Lines() { return myCatcher.TakeTagged(); }

    CConsole* console = nullptr;
    kest_test::CLogCapture myCatcher;
};

TEST_F(CommandsTest, LinesYieldTheirResultsAndUsageTexts)
{
    struct Case
    {
        const char* line;
        const char* result;
    };
    // The cases run in this order on one console and build on each other: the probe has to be
    // started before it is paused, resumed and stopped. The quit at the top also shows that the
    // console goes on answering afterwards.
    const Case cases[] = {
        {"quit", "bye bye"},
        {" QUIT( 1, 2 ) ", "bye bye"},
        {"load", "Error: Load() You need to give a filename as a parameter."},
        {"load()", "Error: Load() You need to give a filename as a parameter."},
        {"load( 5 )", "Error: Load() You need to give a filename as a parameter."},
        {"load( missing.txt )", ""},
        {"taskload", "Error: TaskLoad() You need to give a task library name as a parameter."},
        {"taskload( 1 )", "Error: TaskLoad() You need to give a task library name as a parameter."},
        {"starttask", "Error: StartTask( tasktype, taskname, priority ) requires atleast one parameter."},
        {"starttask()", "Error: StartTask( tasktype, taskname, priority ) requires atleast one parameter."},
        {"starttask( 3 )", "Error: StartTask( tasktype, taskname, priority ) requires atleast one parameter."},
        {"pausetask()", "Error: PauseTask( taskname ) requires atleast one parameter."},
        {"resumetask", "Error: ResumeTask( taskname ) requires atleast one parameter."},
        {"stoptask( 2 )", "Error: StopTask( taskname ) requires atleast one parameter."},
        {"not", "Error: Not( value ) requires at least one parameter."},
        {"not()", "Error: Not( value ) requires at least one parameter."},
        {"not( 0 )", "1"},
        {"not( -2.5 )", "0"},
        {"not( true )", "0"},
        {"not( false )", "1"},
        {"not( True )", "Error - Couldn't figure out the whole thing"},
        {"not( not( 0 ) )", "0"},
        {"setfocuslose", "Error: SetFocusLose( boolean ) requires atleast one parameter."},
        {"setfocuslose()", "Error: SetFocusLose( boolean ) requires atleast one parameter."},
        {"setfocuslose( 0 )", ""},
        {"setframetime", "Error: SetFrameTime( milliseconds ) requires atleast one parameter."},
        {"setframetime( fast )", "Error: SetFrameTime( milliseconds ) requires atleast one parameter."},
        {"setframetime( -1 )",
         "Error: SetFrameTime() - the frame time must be a whole number of milliseconds from 0 to 1000"},
        {"setframetime( 1001 )",
         "Error: SetFrameTime() - the frame time must be a whole number of milliseconds from 0 to 1000"},
        {"setframetime( 16.5 )",
         "Error: SetFrameTime() - the frame time must be a whole number of milliseconds from 0 to 1000"},
        {"setframetime( 0 )", ""},
        {"setrandomseed", "Error: SetRandomSeed( seed ) requires atleast one parameter."},
        {"setrandomseed( x )", "Error: SetRandomSeed( seed ) requires atleast one parameter."},
        {"setrandomseed( 0 )", "Error: SetRandomSeed() - the seed must be a whole number from 1 to 2147483646"},
        {"setrandomseed( 2.5 )", "Error: SetRandomSeed() - the seed must be a whole number from 1 to 2147483646"},
        {"setrandomseed( 12 )", ""},
        {"StartTask( probe )", "probe started"},
        {"starttask( Probe )", "failed to start Probe"},
        {"pausetask( probe )", ""},
        {"resumetask( probe )", ""},
        {"stoptask( probe )", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(console->Execute(c.line), c.result) << c.line;
    // The stop's own text has no line end: it joins the next text logged.
    *kest::CLog::GetSingletonPtr() << std::endl;

    // Effects of the cases above: quit set the flag, setfocuslose( 0 ) switched the pause off, and
    // the stopped probe can still be found, but is dead.
    EXPECT_TRUE(CKernel::GetSingletonPtr()->IsQuitting());
    EXPECT_FALSE(CKernel::GetSingletonPtr()->GetPauseOnFocusLoss());
    EXPECT_TRUE(CTaskFactory::GetSingletonPtr()->FindTask("probe")->IsDead());
    // Wrong arguments are answered on the console only, so the whole list of cases leaves just
    // these three lines. The last one got its line end from the std::endl above.
    EXPECT_EQ(Lines(),
              (Strings{ERROR + "CConsoleCmdLoad::Execute() - could not open the script \"missing.txt\"\n",
                       NORMAL + "[ERROR] Trying to start a task Probe that doesn't exist.\n",
                       NORMAL + "CTaskFactory::StopTask() called\n"}));

    // Null is neither number nor text, so this call reaches the default branch of the command.
    kest::CConsoleArgs none;
    none.AddNull();
    EXPECT_EQ(kest::CConsoleCmdNot().Execute(&none), "1");
}

TEST_F(CommandsTest, StartTaskTakesNameAndPriorityWhenTheirTypesFit)
{
    struct Case
    {
        const char* line;
        const char* name;
        int priority;
        Strings args;
    };
    // The numbers show truncation toward zero (-3.7 gives -3, not -4) and the hold at INT_MAX. In
    // the "Extra" case a text stands where the priority would be, so the 4 after it is passed to
    // the task instead of becoming the priority.
    const Case cases[] = {
        {"starttask( probe )", "probe", 100, {}},
        {"starttask( probe, Keys, 5.9 )", "Keys", 5, {}},
        {"starttask( probe, -3.7 )", "probe", -3, {}},
        {"starttask( probe, Big, 99999999999 )", "Big", INT_MAX, {}},
        {"starttask( probe, Extra, more, 4 )", "Extra", 100, {"more", "4"}},
        {"starttask( probe, Args, 1, \"a, b\", 2 )", "Args", 1, {"a, b", "2"}},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so the check below fails if no new task was initialised.
        CProbeTask::theLast = nullptr;
        EXPECT_EQ(console->Execute(c.line), "probe started") << c.line;
        ASSERT_NE(CProbeTask::theLast, nullptr) << c.line;
        EXPECT_EQ(CProbeTask::theLast->GetName(), c.name) << c.line;
        EXPECT_EQ(CProbeTask::theLast->GetPriority(), c.priority) << c.line;
        EXPECT_EQ(CProbeTask::theLast->myArgs, c.args) << c.line;
    }
}

TEST_F(CommandsTest, LoadRunsRelativeScriptsOnTheMainConsoleOnly)
{
    CCountCommand count;
    console->AddCommand("count", &count);
    // Carriage returns before the line ends must not become part of the command name.
    kest_test::WriteText("sub.txt", "count\r\ncount\r\n");
    // The file exists, so its refusal below comes from the name and not from a missing file.
    kest_test::WriteText("../outside.txt", "count\n");
    kest_test::WriteText("self.txt", "count\nload( self.txt )\n");

    // From another console: the lines still run on the main console.
    std::unique_ptr<CConsole> other(CApplicationFactory::GetSingletonPtr()->CreateConsole());
    // The other console gets the basic commands but not "count", so the counter can rise only if
    // the script runs on the main console.
    kest::CCommandFactory::GetSingletonPtr()->LoadLibrary(kest::BASIC_LIBRARY, other.get());
    EXPECT_EQ(other->Execute("load( sub.txt )"), "");
    EXPECT_EQ(count.myCount, 2);
    EXPECT_TRUE(Lines().empty());

    const std::string absolute = theTempHome->Path("work/sub.txt");
    // "a/../sub.txt" would stay inside the working folder, yet it is refused as well: any ".."
    // part is enough. The absolute path names a script that does exist.
    for (const std::string& name : {std::string("../outside.txt"), std::string("a/../sub.txt"), absolute})
    {
        EXPECT_EQ(console->Execute("load( " + name + " )"),
                  "Error: Load() refused the file name " + name +
                      ": it must be a relative path without \"..\".");
        // One error line for each refusal; the answer itself goes back to the caller and is not
        // logged, since no script is running.
        EXPECT_EQ(Lines(), Strings{ERROR + "CConsoleCmdLoad::Execute() - refused the script \"" +
                                   name + "\": it must be a relative path without \"..\"\n"});
    }
    // Still the two counts from sub.txt: none of the refused scripts ran.
    EXPECT_EQ(count.myCount, 2);

    // A script that loads itself stops at the nesting limit, and can run again.
    for (int round = 1; round <= 2; ++round)
    {
        EXPECT_EQ(console->Execute("load( self.txt )"), "");
        // Each round opens 16 copies, and each copy counts once before it loads the next: 2 + 16 =
        // 18, then 34. The second round would fall short if the depth had not returned to zero.
        EXPECT_EQ(count.myCount, 2 + round * kest::CConsoleCmdLoad::MAX_DEPTH);
        // The script's own line reports the refusal once, however often it came.
        EXPECT_EQ(Lines(), (Strings{ERROR + "CConsoleCmdLoad::Execute() - refused the script "
                                            "\"self.txt\": scripts nest deeper than 16 levels\n",
                                    ERROR + "CConsole::ExecuteFile() - self.txt: \"load( self.txt )\" answered: "
                                            "Error: Load() scripts nest too deep to load self.txt.\n"}));
    }

    // A 39-byte script that loads itself three times would make 3^16 loads:
    // one line loads at most 1,000 scripts.
    kest_test::WriteText("thrice.txt", "load(thrice.txt)\nload(thrice.txt)\nload(thrice.txt)\n");
    for (int round = 1; round <= 2; ++round)
    {
        // Reset so that the count at the end of the line is 1 in both rounds.
        count.myCount = 0;
        // With two commands on a line, each answer gets a line end: the empty one of load gives
        // the first "\n", the count gives "1\n". It also shows that the rest of the line runs
        // after the limits were hit.
        EXPECT_EQ(console->Execute("load( thrice.txt ); count"), "\n1\n");
        // The first descent meets the depth limit, and the loads repeated on the way back up use
        // up the 1,000. So both refusals occur, and each is logged once however often it comes.
        EXPECT_EQ(Lines(),
                  (Strings{ERROR + "CConsoleCmdLoad::Execute() - refused the script "
                                   "\"thrice.txt\": scripts nest deeper than 16 levels\n",
                           ERROR + "CConsole::ExecuteFile() - thrice.txt: \"load(thrice.txt)\" answered: "
                                   "Error: Load() scripts nest too deep to load thrice.txt.\n",
                           ERROR + "CConsoleCmdLoad::Execute() - refused the script "
                                   "\"thrice.txt\": one line loads at most 1000 scripts\n",
                           ERROR + "CConsole::ExecuteFile() - thrice.txt: \"load(thrice.txt)\" answered: "
                                   "Error: Load() one line loads too many scripts to load thrice.txt.\n"}));
    }
    // The console outlives this test and holds a pointer to the local count, so it must be taken
    // out before that goes out of scope.
    console->RemoveCommand("count");
}

TEST_F(CommandsTest, LoadSaysWhenItCannotOpenTheScript)
{
    // A folder of this name makes "scripts" exist without being a regular file.
    ASSERT_EQ(mkdir("scripts", 0700), 0);
    for (const std::string& name : {std::string("missing.txt"), std::string("scripts"), std::string("scripts/"),
                                    std::string("scripts/none.txt"), std::string("a name with blanks.txt")})
    {
        // The quotes keep a name with blanks together as one argument. The answer is empty in all
        // these cases, so the log line is the only sign of failure.
        EXPECT_EQ(console->Execute("load( \"" + name + "\" )"), "") << name;
        EXPECT_EQ(Lines(), Strings{ERROR + "CConsoleCmdLoad::Execute() - could not open the script \"" + name +
                                   "\"\n"});
    }
    // A script that is there still runs, blanks in its name or not.
    kest_test::WriteText("a name with blanks.txt", "");
    // An empty file is a readable script with no lines, so nothing is answered and nothing logged.
    EXPECT_EQ(console->Execute("load( \"a name with blanks.txt\" )"), "");
    EXPECT_TRUE(Lines().empty());
}

TEST_F(CommandsTest, BridgeEchoesOnRequestAndForwardsNamespacesExactly)
{
    EXPECT_EQ(console->Execute("not( 0 )", true), "1");
    EXPECT_EQ(console->Execute("setfocuslose( 1 )", true), "");
    EXPECT_EQ(console->Execute("not( 0 )"), "1");
    // Three lines from three calls: the first logs line and result, the second only its line
    // because the result is empty, and the third was not asked to echo.
    EXPECT_EQ(Lines(), (Strings{NORMAL + "not( 0 )\n", NORMAL + "1\n", NORMAL + "setfocuslose( 1 )\n"}));

    // Stops the test on failure, because the task pointer taken next would be null.
    ASSERT_EQ(console->Execute("starttask( probe, Ns )"), "probe started");
    CProbeTask* task = CProbeTask::theLast;
    EXPECT_EQ(console->Execute("Ns::Hello( 1, two )"), "");
    // The task exists but returns false for this line. The answer is the same as for an unknown
    // task, but nothing is logged, as the check below shows.
    EXPECT_EQ(console->Execute("Ns::refuse"), "No namespace named space\n");
    // The task gets the line without its namespace, and the refused one arrived too.
    EXPECT_EQ(task->myLines, (Strings{"Hello( 1, two )", "refuse"}));
    EXPECT_TRUE(Lines().empty());

    // The first differs from Ns by case and the second by a leading blank; neither may reach the
    // task.
    for (const char* line : {"ns::Hello()", " Ns::Hello()", "Nobody::Hello()"})
    {
        EXPECT_EQ(console->Execute(line), "No namespace named space\n") << line;
        // Everything before "::", so the blank in " Ns" is expected in the log text as well.
        const std::string space = std::string(line).substr(0, std::string(line).find("::"));
        EXPECT_EQ(Lines(), Strings{NORMAL + "[ERROR] Sorry the namespace or task " + space +
                                   " doesn't exist.\n"});
    }
    EXPECT_EQ(task->myLines.size(), 2u);
}

TEST(CommandLibraryTest, AttachingTwiceKeepsOneEntryAndLateCommandsWaitForTheNextAttach)
{
    CCountCommand a, b, late, duplicate;
    kest::CCmdLib library;
    EXPECT_EQ(library.GetName(), "unknown");
    library.AddCommand(&a, "a");
    library.AddCommand(&b, "b");
    // The name is taken, so this command must be ignored; the lookup of "A" below has to return
    // the first one.
    library.AddCommand(&duplicate, "a");

    CConsole console;
    library.AddConsole(&console);
    // Attaching again must leave one entry, or the console would stay listed after a single
    // detach.
    library.AddConsole(&console);
    EXPECT_EQ(library.GetConsoles().size(), 1u);
    EXPECT_EQ(console.GetCommands().size(), 2u);
    // The library's own names are case-sensitive, but the console finds "a" under "A".
    EXPECT_EQ(console.GetCommand("A"), &a);

    library.AddCommand(&late, "late");
    // A command added after the attachment does not reach the console until it is attached again.
    EXPECT_EQ(console.GetCommand("late"), nullptr);
    library.AddConsole(&console);
    EXPECT_EQ(console.GetCommand("late"), &late);
    EXPECT_EQ(library.GetConsoles().size(), 1u);

    library.RemoveConsole(&console);
    EXPECT_TRUE(console.GetCommands().empty());
    EXPECT_TRUE(library.GetConsoles().empty());
    // Detaching a console that is no longer listed must do nothing.
    library.RemoveConsole(&console);

    // Asking for an unknown library neither fails nor adds a command.
    kest::CCommandFactory::GetSingletonPtr()->LoadLibrary("never-filled", &console);
    EXPECT_TRUE(console.GetCommands().empty());
}

TEST(ApplicationFactoryTest, MainConsoleHasTheBasicLibraryAndNewConsolesHaveNothing)
{
    CConsole* main = CApplicationFactory::GetSingletonPtr()->GetConsole();
    EXPECT_EQ(main, CApplicationFactory::GetSingletonPtr()->GetConsole());
    EXPECT_NE(dynamic_cast<kest::CConsoleBridge*>(main), nullptr);
    // Together with the names below, the size proves that the library holds these commands and no
    // others. It would also fail if an earlier test had left a command on the shared console.
    EXPECT_EQ(main->GetCommands().size(), 11u);
    for (const char* name : {"quit", "load", "taskload", "starttask", "pausetask", "resumetask",
                             "stoptask", "not", "setfocuslose", "setframetime", "setrandomseed"})
        EXPECT_NE(main->GetCommand(name), nullptr) << name;

    // The caller owns a console made this way, unlike the main one.
    std::unique_ptr<CConsole> made(CApplicationFactory::GetSingletonPtr()->CreateConsole());
    EXPECT_NE(dynamic_cast<kest::CConsoleBridge*>(made.get()), nullptr);
    EXPECT_NE(made.get(), main);
    EXPECT_TRUE(made->GetCommands().empty());
}

TEST(ApplicationTest, RunsTheChosenScriptAndTearsDownKernelFactoryAndLog)
{
    // Registered before the application exists, because its constructor already runs the script.
    // Both blocks start a probe from this one registration, so it has to outlast the first
    // application.
    CTaskFactory::GetSingletonPtr()->RegisterTaskType<CProbeTask>("probe");
    kest_test::WriteText("default.txt", "starttask( probe, FromDefault )\nquit\n");
    kest_test::WriteText("given.txt", "starttask( probe, FromGiven )\n");
    {
        kest::CApplication application({}, "default.txt");
        EXPECT_EQ(application.GetScriptName(), "default.txt");
        // Found before Run() is called, so the script ran during construction.
        EXPECT_NE(CTaskFactory::GetSingletonPtr()->FindTask("FromDefault"), nullptr);
        // The script ended with quit, so Run() comes back instead of looping; the task is dead
        // afterwards, but can still be found.
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(CTaskFactory::GetSingletonPtr()->FindTask("FromDefault")->IsDead());
    }
    // Checked after the block, once the destructor of the application has run.
    EXPECT_FALSE(CKernel::Exists());
    EXPECT_FALSE(CApplicationFactory::Exists());
    EXPECT_FALSE(kest::CLog::Exists());
    {
        // The first argument wins over the default script. The second names a file that was never
        // written, and it is not used.
        kest::CApplication application({"given.txt", "ignored.txt"}, "default.txt");
        EXPECT_EQ(application.GetScriptName(), "given.txt");
        EXPECT_NE(CTaskFactory::GetSingletonPtr()->FindTask("FromGiven"), nullptr);
        // Update() returns true while a task is alive and false once the only one has been
        // stopped.
        EXPECT_TRUE(application.Update());
        CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute("stoptask( FromGiven )");
        EXPECT_FALSE(application.Update());
    }
    // The test deletes the task factory itself, so the probe type and its tasks do not reach the
    // next test.
    CTaskFactory::Delete();
}

TEST(ApplicationTest, AStartUpScriptThatCannotBeOpenedIsNamedInTheLog)
{
    {
        kest::CApplication application({"no_such_script.txt"}, "default.txt");
        // A missing script is no failure of the run: with no task started, Run() ends at once with
        // 0.
        EXPECT_EQ(application.Run(), 0);
    }
    // Read from the real log file after the application is gone, since this test has no log
    // capture.
    const std::string log = kest_test::ReadText(kest::GetUserDataPath("log.txt"));
    EXPECT_NE(log.find("CApplication::CApplication() - could not open the start-up script \"no_such_script.txt\""),
              std::string::npos)
        << log;
    CTaskFactory::Delete();
}

} // namespace
