// The real programs on start-up scripts: each run gets a fresh folder that is
// HOME and XDG_DATA_HOME, with the working folder "work" inside it, and is
// judged by its exit code and by Quillotopia/log.txt.
#include "kest/testing/playerhome.h"
#include "kest/testing/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// One executable under test: its label in failure traces, its path, and the script it runs when
// started without arguments. The tests loop over lists of these, so a program is added to a test
// by naming it in that test's list.
struct CProgram
{
    const char* name;
    const char* path;
    // Needs a four-character ending such as ".txt": the default-script test cuts four characters
    // off to get the task name it expects, "autoexec_d3d.txt" giving from_autoexec_d3d.
    const char* defaultScript;
};

const CProgram FULL = {"quillo_full", QUILLO_FULL_PATH, "autoexec_d3d.txt"};
const CProgram OPENGL = {"quillo_opengl", QUILLO_OPENGL_PATH, "autoexec.txt"};
// The tests that start a "testloop" task run on this program, while the tests of shipped behaviour
// leave it out.
const CProgram TESTTASKS = {"quillo_testtasks", QUILLO_TESTTASKS_PATH, "autoexec.txt"};

// The order in which the task factory registers the task types; every
// program has them all, in this order. The test program's own types come
// after them.
const Strings REGISTRATION_ORDER = {"debug", "keyboard", "mouse", "gfxtest", "ui", "unittest", "menu", "quillo",
                                    "game", "editor", "map", "updatedownloader", "utils_updatelevels"};

using CRun = kest_test::SProgramResult;

// GoogleTest builds a new fixture for each test, so tests share no files. Runs within one test do
// share the folder and the environment: what one run saves, the next one finds, and several tests
// count on that.
class ProgramsTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so a test never starts on a
    // half-made home.
    void SetUp() override
    {
        ASSERT_TRUE(myRun.Make());
        // With the player's option files in place a start logs just the four OPTION_LINES. Without
        // them it adds a line for each file it misses, which the first-start test brings about by
        // deleting them again.
        ASSERT_TRUE(kest_test::WritePlayerOptionFiles(myRun.Root()));
        myRoot = myRun.Root();
        // Lets the programs run on a machine without a display. It holds for later runs of the
        // same test too, until a test sets or unsets the variable itself.
        myRun.SetEnv("SDL_VIDEODRIVER", "dummy");
    }

    // name is relative to the working folder.
    void Write(const std::string& name, const std::string& text) { myRun.Write(name, text); }

    // With args left out the program gets no script name and falls back on its default script.
    CRun Run(const CProgram& program, const Strings& args = Strings())
    {
        return myRun.Run(program.path, args);
    }

    // Runs the program on a script given as the first argument.
    CRun RunScript(const CProgram& program, const std::string& script)
    {
        return myRun.RunScript(program.path, script);
    }

    kest_test::CProgramRun myRun{"quillo_programs_test"};
    std::string myRoot;  // the home folder
};

// The start of a log line that is an error from its first word. An error that lands behind other
// text on the same line does not fit this form and is spelled out where it is expected.
std::string Error(const std::string& text) { return "( ) [ERROR] " + text; }

// The text of the first element of that name in an XML text, without the
// blanks around it.
std::string ElementText(const std::string& xml, const std::string& name)
{
    // Matches a bare opening tag only; an element written with attributes counts as missing.
    const std::size_t open = xml.find("<" + name + ">");
    const std::size_t close = xml.find("</" + name + ">");
    if (open == std::string::npos || close == std::string::npos) return "(missing)";
    // The 2 stands for the "<" and ">" of the opening tag. In "<fullscreen>1</fullscreen>" open is
    // 0, the name has 10 characters and close is 13, so one character is taken from position 12:
    // "1".
    const std::string inside = xml.substr(open + name.size() + 2, close - open - name.size() - 2);
    const std::size_t first = inside.find_first_not_of(" \r\n\t");
    // An element holding only blanks gives "", which stays distinct from "(missing)". The early
    // return is also needed because substr throws when it is given npos as its start.
    if (first == std::string::npos) return "";
    return inside.substr(first, inside.find_last_not_of(" \r\n\t") - first + 1);
}

// What every start logs when it loads the options (user files present).
const Strings OPTION_LINES = {"(d) Reloading CGlobalOptions", "(d)   game fullscreen: 1",
                              "(d)   game fullscreen: 1", "(d) Reloading CGlobalOptions done"};

TEST_F(ProgramsTest, EachProgramRunsItsDefaultScriptOrTheFirstArgument)
{
    // Each script tries to start a task type that does not exist and is named after the script.
    // The error in the log then tells which script really ran.
    Write("autoexec.txt", "starttask( from_autoexec )\n");
    Write("autoexec_d3d.txt", "starttask( from_autoexec_d3d )\n");
    Write("first.txt", "starttask( from_first )\n");
    Write("second.txt", "starttask( from_second )\n");
    for (const CProgram& program : {FULL, OPENGL, TESTTASKS})
    {
        SCOPED_TRACE(program.name);
        // Takes the script's name without ".txt": "autoexec.txt" gives the error about
        // from_autoexec.
        const std::string expected =
            Error("Trying to start a task from_") +
            std::string(program.defaultScript).substr(0, std::string(program.defaultScript).size() - 4) +
            " that doesn't exist.";
        CRun run = Run(program);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.With("Trying to start"), Strings{expected});

        run = Run(program, {"first.txt", "second.txt"});
        EXPECT_EQ(run.exitCode, 0);
        // The comparison is with the whole list of such errors, so it also fails if second.txt was
        // run after the first argument.
        EXPECT_EQ(run.With("Trying to start"),
                  Strings{Error("Trying to start a task from_first that doesn't exist.")});

        // The type registrations come first, among the engine tests'
        // registrations, then the options are loaded (the runs before saved
        // them), and then the script that could not be opened.
        run = Run(program, {"missing.txt"});
        // A start-up script that cannot be opened is a warning in the log, not a failure: with
        // nothing to run the program still ends with 0.
        EXPECT_EQ(run.exitCode, 0);
        const std::string registered = "(d) Registered task: ";
        Strings types;
        Strings rest;
        int testLines = 0;
        for (const std::string& line : run.log)
        {
            // Test registrations are counted wherever they stand. A task type is accepted only
            // while rest is empty, so one registered after the options began to load falls into
            // rest and breaks the exact comparison below.
            if (line.rfind("( ) Registered test: ", 0) == 0) ++testLines;
            else if (line.rfind(registered, 0) == 0 && rest.empty()) types.push_back(line.substr(registered.size()));
            else rest.push_back(line);
        }
        Strings expectedRest = OPTION_LINES;
        expectedRest.push_back(
            "<!> CApplication::CApplication() - could not open the start-up script \"missing.txt\"");
        EXPECT_EQ(rest, expectedRest);
        // The test program registers one engine test more than the others. The names are compared
        // as std::string because comparing two const char* would compare addresses.
        EXPECT_EQ(testLines, std::string(program.name) == TESTTASKS.name ? 34 : 33);

        // The listed types in the factory's order, each once; the test
        // program's own after them all.
        Strings listed;
        // Splits off the types that REGISTRATION_ORDER does not know. Only the test program may
        // have such types; in the other two each one is reported as a failure.
        for (const std::string& type : types)
        {
            const bool known =
                std::find(REGISTRATION_ORDER.begin(), REGISTRATION_ORDER.end(), type) != REGISTRATION_ORDER.end();
            if (known)
                listed.push_back(type);
            else
                EXPECT_EQ(program.name, std::string(TESTTASKS.name)) << "a type not in the factory's list: " << type;
        }
        // Rebuilds the list in the expected order from the types that were found. Swapped types
        // make the two lists differ, and so does a type registered twice, since it enters inOrder
        // once but stands in listed twice.
        Strings inOrder;
        for (const std::string& type : REGISTRATION_ORDER)
            if (std::find(listed.begin(), listed.end(), type) != listed.end()) inOrder.push_back(type);
        EXPECT_EQ(listed, inOrder) << "registered in another order than the task factory's";
        // The listed types come first: no listed type after a test type.
        EXPECT_EQ(Strings(types.begin(), types.begin() + static_cast<long>(listed.size())), listed);
        // The order checks above pass when a type is absent from the log altogether, so
        // completeness is checked on its own.
        for (const std::string& type : REGISTRATION_ORDER)
            EXPECT_NE(std::find(listed.begin(), listed.end(), type), listed.end()) << "not registered: " << type;
    }
}

TEST_F(ProgramsTest, ShippedProgramsReportUnknownTasksLibrariesAndNamespaces)
{
    // Each line but the first, which is empty, and the last names something unknown. "OpenGL" is
    // among them because library names are matched by case: "opengl" is the one that loads.
    const std::string script =
        "\n"
        "starttask( nosuch, Nobody, 5 )\n"
        "pausetask( Nobody )\n"
        "resumetask( Nobody )\n"
        "stoptask( Nobody )\n"
        "taskload( nosuchlib )\n"
        "taskload( OpenGL )\n"
        "Nobody::Hello( 1 )\n"
        "quit\n";
    for (const CProgram& program : {FULL, OPENGL})
    {
        SCOPED_TRACE(program.name);
        const CRun run = RunScript(program, script);
        EXPECT_EQ(run.exitCode, 0);
        // The stop error is written out in full because StopTask() logs "called" without ending
        // the line, so the error text follows on that same line. The list also shows that one bad
        // line does not keep the next from running.
        EXPECT_EQ(run.With("[ERROR]"),
                  (Strings{Error("Trying to start a task nosuch that doesn't exist."),
                           Error("Trying to pause a task Nobody that doesn't exist."),
                           Error("Trying to resume a task Nobody that doesn't exist."),
                           "( ) CTaskFactory::StopTask() called[ERROR] Trying to stop a task "
                           "Nobody that doesn't exist.",
                           Error("Sorry the namespace or task Nobody doesn't exist.")}));
        EXPECT_EQ(run.With("TaskLoad"), (Strings{"<!> TaskLoad failed - Couldn't load task: nosuchlib",
                                                 "<!> TaskLoad failed - Couldn't load task: OpenGL"}));
    }
    // The OpenGL-only program has no Direct3D backend.
    const CRun run = RunScript(OPENGL, "taskload( d3d )\n");
    EXPECT_EQ(run.With("TaskLoad"), Strings{"<!> TaskLoad failed - Couldn't load task: d3d"});
}

TEST_F(ProgramsTest, CompoundLinesCommentsAndVariablesReachTheCommands)
{
    // Covers a line that is all comment, two commands on one line with a comment behind them, a
    // line of blanks, a variable as an argument, a CRLF ending, a comma inside quotes and a call
    // nested in an argument.
    const CRun run = RunScript(OPENGL,
                               "// starttask( commented )\n"
                               "starttask( first ); starttask( second ) // starttask( third )\n"
                               "   \t\n"
                               "kind = from_variable\n"
                               "starttask( kind, Named )\r\n"
                               "starttask( \"quoted, comma\" )\n"
                               "starttask( not( true ) )\n");
    EXPECT_EQ(run.exitCode, 0);
    // Exactly four errors: the commented commands add none, and neither does the line with the
    // nested call. The variable's value is used instead of its name, without a trailing carriage
    // return, and the quoted comma does not split the argument.
    EXPECT_EQ(run.With("Trying to start"),
              (Strings{Error("Trying to start a task first that doesn't exist."),
                       Error("Trying to start a task second that doesn't exist."),
                       Error("Trying to start a task from_variable that doesn't exist."),
                       Error("Trying to start a task quoted, comma that doesn't exist.")}));
}

TEST_F(ProgramsTest, LoadRunsCrlfScriptsAndRefusesEscapesAndEndlessNesting)
{
    Write("crlf.txt", "starttask( crlf_one )\r\nstarttask( crlf_two )\r\n");
    Write("sub/inner.txt", "starttask( inner )\n");
    // This lands in the home folder, beside "work". The file has to exist, so that its task not
    // being started comes from the refusal and not from a missing file.
    Write("../outside.txt", "starttask( outside )\n");
    Write("self.txt", "starttask( self )\nload( self.txt )\n");
    // Points at a script that does run when it is loaded by its relative path, so only the form of
    // the path can be the cause of the refusal.
    const std::string absolute = myRoot + "/work/sub/inner.txt";
    const CRun run = RunScript(OPENGL, "load( crlf.txt )\n"
                                       "load( missing.txt )\n"
                                       "load( sub/inner.txt )\n"
                                       "load( ../outside.txt )\n"
                                       "load( " + absolute + " )\n"
                                       "load( self.txt )\n"
                                       "starttask( after_loads )\n");
    EXPECT_EQ(run.exitCode, 0);
    const Strings started = run.With("Trying to start");
    // 2 tasks from crlf.txt, 1 from sub/inner.txt, 16 from self.txt and 1 after the loads make 20.
    // It is an assertion because the lines below index into the list.
    ASSERT_EQ(started.size(), 20u);
    EXPECT_EQ(Strings(started.begin(), started.begin() + 3),
              (Strings{Error("Trying to start a task crlf_one that doesn't exist."),
                       Error("Trying to start a task crlf_two that doesn't exist."),
                       Error("Trying to start a task inner that doesn't exist.")}));
    // Each level of self.txt starts its task before it loads itself again, so the 16 levels
    // allowed give 16 errors, and the next load is refused.
    EXPECT_EQ(run.Count(Error("Trying to start a task self that doesn't exist.")), 16);
    // The script that called load() goes on after a refusal: its last line still runs.
    EXPECT_EQ(started.back(), Error("Trying to start a task after_loads that doesn't exist."));
    // The messages stand in the order of the loads. self.txt is refused just once, because the
    // load is its last line and the levels above have nothing left to do when it returns.
    EXPECT_EQ(run.With("CConsoleCmdLoad"),
              (Strings{"<!> CConsoleCmdLoad::Execute() - could not open the script \"missing.txt\"",
                       "<!> CConsoleCmdLoad::Execute() - refused the script \"../outside.txt\": "
                       "it must be a relative path without \"..\"",
                       "<!> CConsoleCmdLoad::Execute() - refused the script \"" + absolute +
                           "\": it must be a relative path without \"..\"",
                       "<!> CConsoleCmdLoad::Execute() - refused the script \"self.txt\": scripts "
                       "nest deeper than 16 levels"}));
}

TEST_F(ProgramsTest, TaskKeepsTheLoopAliveUntilItIsStopped)
{
    // The task runs its command on its third pass, and by that stops itself. No running task is
    // left then, so the program ends without a "quit".
    CRun run = RunScript(TESTTASKS, "starttask( testloop, Looper, 10, 3, \"stoptask(Looper)\" )\n");
    EXPECT_EQ(run.exitCode, 0);
    // The second line has two texts run together because Stop() is called from within StopTask(),
    // before the log line that ends in "called" is closed.
    EXPECT_EQ(run.With("CTestLoopTask"),
              (Strings{"( ) CTestLoopTask::Update() - Looper: runs stoptask(Looper)",
                       "( ) CTaskFactory::StopTask() calledCTestLoopTask::Stop() - Looper: after 3 passes"}));

    // Pausing and resuming by name reach the task's hooks.
    run = RunScript(TESTTASKS, "starttask( testloop, Looper, 10, 2, \"stoptask(Looper)\" )\n"
                               "pausetask( Looper )\n"
                               "resumetask( Looper )\n");
    EXPECT_EQ(run.exitCode, 0);
    // The pause and the resume both come from the script, before the first pass, and they take no
    // pass away: the command runs after 2 as asked.
    EXPECT_EQ(run.With("CTestLoopTask"),
              (Strings{"( ) CTestLoopTask::Pause() - Looper: paused",
                       "( ) CTestLoopTask::Resume() - Looper: resumed",
                       "( ) CTestLoopTask::Update() - Looper: runs stoptask(Looper)",
                       "( ) CTaskFactory::StopTask() calledCTestLoopTask::Stop() - Looper: after 2 passes"}));

    // A paused task keeps nothing running: the program ends, and the task
    // still gets its shut-down then.
    run = RunScript(TESTTASKS, "starttask( testloop, Looper )\npausetask( Looper )\n");
    EXPECT_EQ(run.exitCode, 0);
    // 0 passes shows that the paused task was never updated. This Stop() has a log line of its
    // own, unlike one that goes through stoptask.
    EXPECT_EQ(run.With("CTestLoopTask"), (Strings{"( ) CTestLoopTask::Pause() - Looper: paused",
                                                  "( ) CTestLoopTask::Stop() - Looper: after 0 passes"}));
}

TEST_F(ProgramsTest, QuitStopsRunningTasksAfterThePass)
{
    // "quit" only asks for the end: the rest of the script is still carried out, and the tasks get
    // one pass before they are stopped.
    const CRun run = RunScript(TESTTASKS, "starttask( testloop, Looper )\n"
                                          "starttask( testloop, Other, 200 )\n"
                                          "quit\n"
                                          "starttask( after_quit )\n");
    EXPECT_EQ(run.exitCode, 0);
    // Looper, started without a priority, stops ahead of Other with its 200. The order of the two
    // lines is part of what is checked.
    EXPECT_EQ(run.With("CTestLoopTask"),
              (Strings{"( ) CTestLoopTask::Stop() - Looper: after 1 passes",
                       "( ) CTestLoopTask::Stop() - Other: after 1 passes"}));
    EXPECT_TRUE(run.Has(Error("Trying to start a task after_quit that doesn't exist.")));
}

TEST_F(ProgramsTest, NamespaceLinesReachOnlyTheTaskOfThatExactName)
{
    // The task ends the program itself by running "quit" after one pass. The three lines at the
    // end must not reach it: one differs in case, one has a blank in front, and one names no task
    // at all.
    const CRun run = RunScript(TESTTASKS, "starttask( testloop, Looper, 10, 1, \"quit\" )\n"
                                          "Looper::Hello( 1, two )\n"
                                          "Looper::Second;Looper::Third\n"
                                          "looper::Hello()\n"
                                          " Looper::Hello()\n"
                                          "Nobody::Hello()\n");
    EXPECT_EQ(run.exitCode, 0);
    // What follows "Looper::" arrives as written, arguments included, while a semicolon still
    // separates two commands.
    EXPECT_EQ(run.With("ExecuteCommand"),
              (Strings{"( ) CTestLoopTask::ExecuteCommand() - Looper: Hello( 1, two )",
                       "( ) CTestLoopTask::ExecuteCommand() - Looper: Second",
                       "( ) CTestLoopTask::ExecuteCommand() - Looper: Third"}));
    // The blank in front of the name is kept as part of it, hence the two blanks before Looper in
    // the second message.
    EXPECT_EQ(run.With("namespace"),
              (Strings{Error("Sorry the namespace or task looper doesn't exist."),
                       Error("Sorry the namespace or task  Looper doesn't exist."),
                       Error("Sorry the namespace or task Nobody doesn't exist.")}));
}

TEST_F(ProgramsTest, OptionsAreWrittenOnTheFirstStartAndReadBackOnTheNext)
{
    // In the order in which the options are loaded; the log lines expected below depend on it.
    const Strings names = {"debugoptions.xml", "gameplayoptions.xml", "gameoptions.xml"};
    for (const CProgram& program : {FULL, OPENGL})
    {
        SCOPED_TRACE(program.name);
        std::error_code ignored;
        // Clears the files that SetUp() wrote and, in the second round, those of the program
        // before, so that each program has a real first start. With the error code passed in, a
        // folder that cannot be removed does not throw.
        std::filesystem::remove_all(myRoot + "/Quillotopia/data", ignored);
        std::filesystem::remove_all(myRoot + "/work/data", ignored);
        std::filesystem::create_directories(myRoot + "/work/data/dev");

        CRun run = RunScript(program, "");
        EXPECT_EQ(run.exitCode, 0);
        // The notes about the three absent files belong in the middle of the usual four lines: two
        // of those, then one note per file, then the other two, seven in all.
        Strings expected = {OPTION_LINES[0], OPTION_LINES[1]};
        for (const std::string& name : names)
            expected.push_back("(d) CGlobalOptions::Reload() - no data/dev/" + name + " of the player yet, the defaults hold");
        expected.insert(expected.end(), OPTION_LINES.begin() + 2, OPTION_LINES.end());
        Strings optionLines;
        for (const std::string& line : run.log)
            if (line.find("Registered task") == std::string::npos &&
                line.find("Registered test") == std::string::npos)
                optionLines.push_back(line);
        // Type and test registrations are filtered out first; anything else the start logs has to
        // be in the expected list, in this order.
        EXPECT_EQ(optionLines, expected);

        std::map<std::string, std::string> written;
        for (const std::string& name : names)
        {
            const std::string defaults = kest_test::ReadText(myRoot + "/work/data/dev/default_" + name);
            const std::string user = kest_test::ReadText(myRoot + "/Quillotopia/data/dev/" + name);
            // Guards the comparison that follows, since two empty texts would be equal as well.
            EXPECT_NE(defaults.find("<"), std::string::npos) << name;
            EXPECT_EQ(user, defaults) << name;
            written[name] = user;
        }

        // The player's own value is read back and kept; nothing else changes.
        std::string& game = written["gameoptions.xml"];
        const std::size_t open = game.find("<musicVolume>");
        // Searches for the digit from the opening tag on. If the tag is absent, both positions are
        // npos and the assertion below fails before the text is changed.
        const std::size_t value = game.find('1', open);
        ASSERT_LT(value, game.find("</musicVolume>"));
        // game refers to the entry in written, so the edit also changes the text that the second
        // run is compared with.
        game.replace(value, 1, "0.3");
        kest_test::WriteText(myRoot + "/Quillotopia/data/dev/gameoptions.xml", game);

        run = RunScript(program, "");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.With("[ERROR]").empty());
        // The files are read after the second run has ended, so this covers loading and saving
        // together: the changed volume survives, and the two files left alone come back character
        // for character.
        for (const std::string& name : names)
            EXPECT_EQ(kest_test::ReadText(myRoot + "/Quillotopia/data/dev/" + name), written[name])
                << name;
    }
}

// Without a usable display the start ends at once with a line on stderr,
// a code not 0 and no crash, whatever the environment lacks.
// The full program draws through "d3d" into a plain software window, which
// even SDL's dummy driver gives; a renderer loaded first keeps its types.
TEST_F(ProgramsTest, TheFullProgramsD3DBackendRunsWithoutOpenGLAndLoadsOnlyOnce)
{
    const std::string tasks = "starttask( window, Window, 1000, 1024, 768, 32, 0, 1, \"Q\" )\n"
                              "starttask( event, Event, 5 )\n"
                              "starttask( gfx, Gfx, 50 )\n";
    CRun run = myRun.RunScript(FULL.path, "taskload( d3d )\n" + tasks + "d3d_use_sprite_device = 0\nquit\n", 30);
    EXPECT_EQ(run.exitCode, 0);
    // The complete list of lines about the device: it was created once, and successfully.
    EXPECT_EQ(run.With("Direct3D"), (Strings{"( ) Creating Direct3D device", "( ) Creating Direct3D device [OK]"}));
    EXPECT_EQ(run.With("GfxShutDown complete").size(), 1u);
    // Not a single warning is allowed in this run, whatever its subject.
    EXPECT_TRUE(run.With("<!> ").empty());

    // OpenGL first: "window" stays the OpenGL window, which the dummy driver
    // cannot open.
    run = myRun.RunScript(FULL.path, "taskload( opengl )\ntaskload( d3d )\n" + tasks, 30);
    EXPECT_EQ(run.exitCode, 1);
    // rfind with position 0 can only match at the very start, so this tests that stderr begins
    // with the text.
    EXPECT_EQ(run.errors.rfind("CTaskWindowSDL::Init() - the window did not open: OpenGL not available", 0), 0u)
        << run.errors;
    // The second taskload left no trace of a Direct3D device, so the window that failed was the
    // one from the library loaded first.
    EXPECT_TRUE(run.With("Direct3D").empty());
}

TEST_F(ProgramsTest, WithoutADisplayTheStartEndsWithAnErrorLine)
{
    // The environment changes are added to those of the rows before: the third row sets only the
    // driver and still has the DISPLAY of the second. The order of the rows therefore matters.
    struct SCase
    {
        const char* name;
        std::map<std::string, std::string> env;  // "" unsets
        // Only the beginning of the message. In the first two rows the reason that follows is left
        // open.
        const char* line;
    };
    const SCase cases[] = {
        {"no DISPLAY, no driver", {{"DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
         "CTaskWindowSDL::Init() - the video system did not start: "},
        {"x11 without a server", {{"DISPLAY", ":999"}, {"SDL_VIDEODRIVER", "x11"}},
         "CTaskWindowSDL::Init() - the video system did not start: "},
        {"a driver without OpenGL", {{"SDL_VIDEODRIVER", "dummy"}},
         "CTaskWindowSDL::Init() - the window did not open: OpenGL not available"},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        for (const auto& entry : test.env)
        {
            if (entry.second.empty())
                myRun.UnsetEnv(entry.first);
            else
                myRun.SetEnv(entry.first, entry.second);
        }
        const CRun run = myRun.RunScript(OPENGL.path,
                                         "taskload( opengl )\n"
                                         "starttask( window, Window, 1000, 1024, 768, 0, 0, 1, \"Q\" )\n"
                                         "starttask( event, Event, 5 )\n"
                                         "starttask( gfx, Gfx, 50 )\n",
                                         30);
        EXPECT_EQ(run.exitCode, 1);
        // One line of ours (a sanitizer build may add its own reports).
        ASSERT_EQ(run.errors.rfind(test.line, 0), 0u) << run.errors;
        // The first line of stderr, reason included. The log must hold exactly this text behind
        // its "<!> " mark, so both places tell the same story.
        const std::string first = run.errors.substr(0, run.errors.find('\n'));
        EXPECT_EQ(run.With("CTaskWindowSDL::Init()"), Strings{"<!> " + first});
        // The script is still read to its end after the window has failed, but the tasks it asks
        // for are turned down, each with a line of its own.
        EXPECT_EQ(run.With("not started"),
                  (Strings{"<!> CTaskFactory::StartTask() - event not started: the program is ending on an error",
                           "<!> CTaskFactory::StartTask() - gfx not started: the program is ending on an error"}));
    }
}

TEST_F(ProgramsTest, FullscreenWrittenAtExitIsTheModeOfTheWindow)
{
    // The player chose fullscreen; the window ran windowed. The Direct3D
    // window runs on SDL's dummy video driver.
    const std::string gameFile = myRoot + "/Quillotopia/data/dev/gameoptions.xml";
    // The file holds this one element and nothing else. Its 1 is the opposite of the value
    // expected afterwards, so a file left as it was cannot pass.
    kest_test::WriteText(gameFile, "<GameOptions><fullscreen>1</fullscreen></GameOptions>");
    CRun run = RunScript(FULL, "taskload( d3d )\n"
                               "starttask( window, Window, 1000, 320, 240, 32, 0, 0, \"Options\" )\n"
                               "quit\n");
    EXPECT_EQ(run.exitCode, 0);
    // ElementText() leaves out the blanks a writer may put around the value. Had the element been
    // dropped from the saved file, the result would be "(missing)" and the test would fail.
    EXPECT_EQ(ElementText(kest_test::ReadText(gameFile), "fullscreen"), "0");
}

} // namespace
