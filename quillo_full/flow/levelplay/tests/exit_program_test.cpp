// The real programs quit while the game task plays a level, from a timed
// line and on SIGTERM, with the graphics task stopped before the game and
// after it (the kernel stops tasks by their priority numbers, so a script
// decides which goes first). Every way ends with code 0, the graphics shut
// down and, in the sanitizer build, no leak report: surfaces the game still
// holds when the graphics task has gone are freed all the same, and its
// preloaded images go with the graphics task without a warning.
#include "quillo_full/flow/root/tests/gameprogram.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SExitCase
{
    const char* program;
    bool direct3D;
    int gfxPriority;  // 20: before the game's 30; 50: after it
};

class ExitProgramTest : public quillo_test::CGameProgramTest
{
protected:
    void SetUp() override
    {
        CGameProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(myRun.Write("data/levels/timed.xml", "<Level version=\"1.8.0\" >\n</Level>\n"));
    }

    // The start-up script of the OpenGL program playing the level at once.
    static std::string PlayScript(const std::string& level)
    {
        return "taskload( opengl )\n"
               "starttask( window, Window, 1000, 1024, 768, 0, 0, 1, \"Quillotopia\" )\n"
               "starttask( event, Event, 5 )\n"
               "starttask( gfx, Gfx, 50 )\n"
               "starttask( quillo, Game, 30 )\n"
               "Game::StartSubTask( Game, \"" + level + "\" )\n";
    }

    // A TERM now and the end of the run; the time it took is only printed.
    kest_test::SProgramResult TermAndFinish()
    {
        const auto sent = std::chrono::steady_clock::now();
        myRun.Signal(SIGTERM);
        kest_test::SProgramResult result = Finish(120);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        std::printf("the program ended %.2f s after the TERM\n", seconds);
        return result;
    }

    // The level starts and ends by a timed line at 100 ms of level time;
    // with timedQuit the program quits at 400 ms, during the fade, its clock
    // moving by 17 ms a frame (setframetime) so that the quit comes during
    // the fade however slow the frames are. (Without it the window's focus
    // counts: a frame time holds the focus.)
    std::string Script(const SExitCase& c, bool timedQuit) const
    {
        const std::string gfx = std::to_string(c.gfxPriority);
        std::string script = timedQuit ? "setframetime( 17 )\n" : "";
        script += c.direct3D ? "taskload( d3d )\n"
                                          "starttask( window, Window, 1000, 1024, 768, 32, 0, 1, \"" +
                                              myCaption + "\" )\nd3d_use_sprite_device = 0\n"
                                        : "taskload( opengl )\n"
                                          "starttask( window, Window, 1000, 1024, 768, 0, 0, 1, \"" +
                                              myCaption + "\" )\n";
        script += "starttask( event, Event, 5 )\n"
                  "starttask( gfx, Gfx, " + gfx + " )\n"
                  "starttask( quillo, Game, 30 )\n"
                  "Game::StartSubTask( Game, \"data/levels/timed.xml\" )\n"
                  "Game::SetTimeout( \"Game::GameSetLevelEnd( 1 )\", 100 )\n";
        if (timedQuit) script += "Game::SetTimeout( \"quit\", 400 )\n";
        return script;
    }

    static std::string Name(const SExitCase& c)
    {
        return std::string(c.program) + " with the graphics task at " + std::to_string(c.gfxPriority);
    }

    static void ExpectCleanExit(const kest_test::SProgramResult& result, const std::string& name)
    {
        EXPECT_EQ(result.exitCode, 0) << name;
        EXPECT_EQ(result.errors.find("LeakSanitizer"), std::string::npos) << name << ":\n" << result.errors;
        EXPECT_EQ(result.errors.find("AddressSanitizer"), std::string::npos) << name << ":\n" << result.errors;
        EXPECT_EQ(result.With("Level end: data/levels/timed.xml").size(), 1u) << name;
        EXPECT_EQ(result.With("GfxShutDown complete").size(), 1u) << name;
        // The game's preloads go with the graphics task, whichever stops
        // first, and nothing is reported left over.
        for (const char* fault : {"no GFXFactory", "unreleased garbage", "doesn't exist"})
            EXPECT_EQ(result.With(fault).size(), 0u) << name << ": " << fault;
    }

    std::string PlayerFile(const std::string& name) const { return myRun.Root() + "/Quillotopia/" + name; }

    // The warning and error lines of the log.
    static std::string Faults(const kest_test::SProgramResult& result)
    {
        std::string faults;
        for (const std::string& line : result.log)
            if (line.rfind("(!) ", 0) == 0 || line.rfind("<!> ", 0) == 0) faults += line + "\n";
        return faults;
    }
};

const SExitCase theCases[] = {
    {QUILLO_OPENGL_PATH, false, 20},
    {QUILLO_OPENGL_PATH, false, 50},
    {QUILLO_FULL_PATH, true, 20},
    {QUILLO_FULL_PATH, true, 50},
};

TEST_F(ExitProgramTest, QuitFromATimedLineDuringTheLevelEndLeavesNothingBehind)
{
    for (const SExitCase& c : theCases)
        ExpectCleanExit(myRun.RunScriptWithWindow(c.program, Script(c, true), 120), Name(c));
}

TEST_F(ExitProgramTest, SigtermDuringTheLevelEndLeavesNothingBehind)
{
    for (const SExitCase& c : theCases) {
        ASSERT_FALSE(Start(c.program, Script(c, false)).empty()) << Name(c);
        EXPECT_TRUE(WaitForLog("Level end: data/levels/timed.xml")) << Name(c);
        myRun.Signal(SIGTERM);
        ExpectCleanExit(Finish(), Name(c));
    }
}

// The game paused when the window closes: by the focus loss (the shipped
// scripts pause on it) or by a "pausetask( Game )" line. It still shuts down
// as it does when running: the solution index is written and the graphics
// go, whether the window is closed from outside without the focus coming
// back or the program gets SIGTERM.
struct SPausedExitCase
{
    const char* program;
    bool direct3D;
    bool byFocusLoss;  // else by pausetask
    bool bySigterm;    // else by a window manager's close
};

TEST_F(ExitProgramTest, TheGamePausedWhenTheWindowClosesStillShutsDownAndSavesItsFiles)
{
    const SPausedExitCase cases[] = {
        {QUILLO_OPENGL_PATH, false, true, false},
        {QUILLO_FULL_PATH, true, true, true},
        {QUILLO_OPENGL_PATH, false, false, true},
        {QUILLO_FULL_PATH, true, false, false},
    };
    const std::string solutions = myRun.Root() + "/Quillotopia/data/solution_manager.xml";
    for (const SPausedExitCase& c : cases) {
        const std::string name = std::string(c.program) + (c.byFocusLoss ? " out of focus" : " paused") +
                                 (c.bySigterm ? ", SIGTERM" : ", closed");
        std::remove(solutions.c_str());
        std::string script = "setfocuslose( 1 )\n" + Script({c.program, c.direct3D, 50}, false);
        if (!c.byFocusLoss) script += "pausetask( Game )\n";
        const std::string window = Start(c.program, script);
        ASSERT_FALSE(window.empty()) << name;
        if (c.byFocusLoss) {
            kest_test::Output("xdotool windowfocus --sync " + window + " 2>/dev/null");
            EXPECT_EQ(std::system((std::string(KEST_WM) + " unfocus").c_str()), 0) << name;
            ASSERT_TRUE(WaitForLog("CKernel::PauseFocusTasks() - the window lost the focus, pausing: Game"))
                << name;
        }
        if (c.bySigterm)
            myRun.Signal(SIGTERM);
        else
            EXPECT_EQ(std::system((std::string(KEST_WM) + " close " + window).c_str()), 0) << name;

        const kest_test::SProgramResult result = Finish();
        EXPECT_EQ(result.exitCode, 0) << name;
        EXPECT_EQ(result.errors.find("Sanitizer"), std::string::npos) << name << ":\n" << result.errors;
        EXPECT_EQ(result.With("GfxShutDown complete").size(), 1u) << name;
        EXPECT_EQ(result.With("Unloading fade images").size(), 1u) << name;
        EXPECT_EQ(result.With("stopping Game, which was not running").size(), c.byFocusLoss ? 0u : 1u) << name;
        EXPECT_NE(kest_test::ReadText(solutions).find("<SolutionManager"), std::string::npos) << name;
    }
}

// A quit with the shipped start-up scripts: the window closed from the
// first level with the focus on it, with the focus lost (the game and the
// sound paused) and with the game paused by a console line from the start
// (then stopped after the graphics task). The log has no warning or error line.
TEST_F(ExitProgramTest, AQuitWithTheShippedScriptsLeavesACleanLog)
{
    enum EPause { RUNNING, FOCUS_LOST, PAUSE_TASK };
    const struct
    {
        const char* program;
        const char* script;
        EPause pause;
    } cases[] = {
        {QUILLO_OPENGL_PATH, "autoexec.txt", RUNNING},
        {QUILLO_OPENGL_PATH, "autoexec.txt", FOCUS_LOST},
        {QUILLO_OPENGL_PATH, "autoexec.txt", PAUSE_TASK},
        {QUILLO_FULL_PATH, "autoexec_d3d.txt", RUNNING},
        {QUILLO_FULL_PATH, "autoexec_d3d.txt", FOCUS_LOST},
        {QUILLO_FULL_PATH, "autoexec_d3d.txt", PAUSE_TASK},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.script) + " (" + std::to_string(c.pause) + ")";
        std::string script =
            quillo_test::StartingInALevel(kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + c.script));
        ASSERT_FALSE(script.empty()) << name;
        if (c.pause == PAUSE_TASK) script += "pausetask( Game )\n";
        const std::string window = Start(c.program, script);
        ASSERT_FALSE(window.empty()) << name;
        // Paused from the start, the game loads no level.
        if (c.pause != PAUSE_TASK) {
            ASSERT_TRUE(WaitForLog("Loaded level: data/levels/tutorial_draw_a_box.xml")) << name;
        }
        if (c.pause == FOCUS_LOST) {
            kest_test::Output("xdotool windowfocus --sync " + window + " 2>/dev/null");
            EXPECT_EQ(std::system((std::string(KEST_WM) + " unfocus").c_str()), 0) << name;
            ASSERT_TRUE(WaitForLog("the window lost the focus, pausing: Audio Game")) << name;
        }
        EXPECT_EQ(std::system((std::string(KEST_WM) + " close " + window).c_str()), 0) << name;

        const kest_test::SProgramResult result = Finish();
        EXPECT_EQ(result.exitCode, 0) << name;
        EXPECT_EQ(result.errors.find("Sanitizer"), std::string::npos) << name << ":\n" << result.errors;
        EXPECT_EQ(result.With("GfxShutDown complete").size(), 1u) << name;
        EXPECT_EQ(result.With("stopping Game, which was not running").size(), c.pause == PAUSE_TASK ? 1u : 0u)
            << name;
        EXPECT_EQ(Faults(result), "") << name;
    }
}

// A level of 3,000 copies of a plank (5.8 MB) holds the main loop for
// seconds while it is read and its bodies are made; a TERM then ends the load
// and the program, with the player's files written. The log tells that the
// load was given up (by the reader or while the bodies were made), which a
// slow machine cannot fake; the time taken is only printed.
TEST_F(ExitProgramTest, SigtermWhileAHugeLevelLoadsEndsTheLoadAndTheProgram)
{
    const std::string source = kest_test::ReadText(myRun.Path("data/levels/pin_and_rope.xml"));
    const std::string::size_type density = source.find("<Density>2</Density>");
    ASSERT_NE(density, std::string::npos);
    const std::string::size_type begin = source.rfind("      <Body ", density);
    const std::string::size_type end = source.find("      </Body>\n", density);
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
    const std::string plank = source.substr(begin, end + 14 - begin);
    std::string level = "<Level version=\"1.8.0\" >\n  <World>\n    <Bodies>\n";
    for (int i = 0; i < 3000; ++i) level += plank;
    level += "    </Bodies>\n  </World>\n</Level>\n";
    ASSERT_GT(level.size(), 5000000u);
    ASSERT_TRUE(myRun.Write("data/levels/crowd.xml", level));

    const std::string script = PlayScript("data/levels/crowd.xml");
    std::vector<std::pair<std::string, std::filesystem::file_time_type> > options;
    for (const char* file : {"data/dev/gameoptions.xml", "data/dev/gameplayoptions.xml", "data/dev/debugoptions.xml"})
        options.emplace_back(file, std::filesystem::last_write_time(PlayerFile(file)));
    ASSERT_FALSE(std::filesystem::exists(PlayerFile("data/solution_manager.xml")));
    ASSERT_FALSE(Start(QUILLO_OPENGL_PATH, script).empty());
    ASSERT_TRUE(WaitForLog("Reading level: data/levels/crowd.xml"));
    const kest_test::SProgramResult result = TermAndFinish();

    EXPECT_EQ(result.exitCode, 0);
    const size_t abandoned = result.With("reading abandoned, the program is quitting").size() +
                             result.With("Level load abandoned: the program is quitting").size();
    EXPECT_EQ(abandoned, 1u) << Faults(result);
    EXPECT_EQ(result.With("SaveNow() - writing the player's files").size(), 1u);
    // The option files were there before (written anew), the solution index
    // was not; the level list is made only once a level plays.
    EXPECT_TRUE(std::filesystem::is_regular_file(PlayerFile("data/solution_manager.xml")));
    for (const auto& option : options)
        EXPECT_NE(std::filesystem::last_write_time(PlayerFile(option.first)), option.second) << option.first;
    EXPECT_EQ(result.errors.find("Sanitizer"), std::string::npos) << result.errors;
}

// A level of 20,000 more stars plays with the first 100 (the log says so) and
// ends at a TERM with the player's files written; the time taken is only
// printed.
TEST_F(ExitProgramTest, ALevelOfTwentyThousandStarsPlaysItsFirstHundredAndEndsAtATerm)
{
    std::string level = kest_test::ReadText(myRun.Path("data/levels/first_roll.xml"));
    const std::string::size_type stars = level.find("<Collectables>");
    ASSERT_NE(stars, std::string::npos);
    std::string many = "<Collectables>\n";
    for (int i = 0; i < 20000; ++i)
        many += "<Collectable gfx_file=\"data/gfx/collectable.xml\"><Position x=\"" + std::to_string(i % 40 - 20) +
                "\" y=\"" + std::to_string(i / 40 % 20 - 10) + "\"/><Radius>1</Radius></Collectable>\n";
    level.replace(stars, std::string("<Collectables>").size(), many);
    ASSERT_TRUE(myRun.Write("data/levels/stars.xml", level));

    const std::string script = PlayScript("data/levels/stars.xml");
    ASSERT_FALSE(Start(QUILLO_OPENGL_PATH, script).empty());
    ASSERT_TRUE(WaitForLog("Loaded level: data/levels/stars.xml"));
    const kest_test::SProgramResult result = TermAndFinish();

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.With(" Collectable elements, only the first 100 are read").size(), 1u)
        << Faults(result);
    EXPECT_EQ(result.With("SaveNow() - writing the player's files").size(), 1u);
    EXPECT_EQ(result.errors.find("Sanitizer"), std::string::npos) << result.errors;
}

} // namespace
