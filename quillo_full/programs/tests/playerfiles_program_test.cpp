// The player's files (the three option files, the level list and the
// solution index) are written whatever way the program ends: whatever order
// the tasks that own widgets stop in (the debug task with its console window
// open, the UI task with the desktop, the game), when a task's teardown
// fails, and when the X server goes away under the running program.
#include "kest/testing/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using kest_test::Strings;

// Under the per-user folder "Quillotopia/".
const Strings PLAYER_FILES = {"data/dev/debugoptions.xml", "data/dev/gameplayoptions.xml",
                              "data/dev/gameoptions.xml", "data/player_level_list.xml",
                              "data/solution_manager.xml"};

class PlayerFilesProgramTest : public ::testing::Test
{
protected:
    // A home in which the game never ran: no player file yet.
    void Fresh()
    {
        ASSERT_TRUE(myRun.Make());
        const std::string gui = std::string(KEST_DATA) + "/gui/";
        for (const char* name : {"background.png", "close.png", "maximize.png", "titlebar.png", "text_cursor.png",
                                 "text_input.png", "text_input.xml", "ink_font.ogf", "ink_font.png"})
            ASSERT_TRUE(myRun.Copy(gui + name, std::string("data/gui/") + name)) << name;
        for (const std::string& file : PLAYER_FILES) ASSERT_FALSE(std::filesystem::exists(PlayerFile(file)));
    }

    std::string PlayerFile(const std::string& name) const { return myRun.Root() + "/Quillotopia/" + name; }

    // The player's files that are missing.
    Strings Missing() const
    {
        Strings missing;
        for (const std::string& file : PLAYER_FILES)
            if (!std::filesystem::exists(PlayerFile(file))) missing.push_back(file);
        return missing;
    }

    kest_test::CProgramRun myRun{"quillo_playerfiles_test"};
};

// The start-up script's tasks on the Direct3D backend (SDL's dummy video
// driver), the debug task with its console window open, the game from its
// menu, then "quit" after the first pass.
std::string Script(int ui, int debug, int game, const std::string& more = std::string())
{
    return "taskload( d3d )\n"
           "starttask( window, Window, 1000, 1024, 768, 32, 0, 1, \"Quillotopia\" )\n"
           "starttask( event, Event, 5 )\n"
           "starttask( gfx, Gfx, 50 )\n"
           "d3d_use_sprite_device = 0\n"
           "starttask( keyboard, Keyboard, 10 )\n"
           "starttask( mouse, Mouse, 10 )\n"
           "starttask( ui, UI, " + std::to_string(ui) + " )\n"
           "starttask( debug, debug, " + std::to_string(debug) + " )\n"
           "debug::ToggleConsole()\n"
           "starttask( quillo, Game, " + std::to_string(game) + ", Menu )\n" + more + "quit\n";
}

TEST_F(PlayerFilesProgramTest, EveryStopOrderOfTheWidgetOwnersEndsCleanlyWithThePlayersFiles)
{
    // Tasks stop in the order of their priority numbers: each order of the
    // UI task, the debug task and the game.
    std::vector<int> order = {0, 1, 2};
    const char* const names[] = {"UI", "debug", "Game"};
    do
    {
        std::string trace;
        int priority[3];
        for (int i = 0; i < 3; ++i)
        {
            priority[order[static_cast<size_t>(i)]] = 11 + i;
            trace += std::string(i ? ", " : "") + names[order[static_cast<size_t>(i)]];
        }
        SCOPED_TRACE("stopping " + trace);
        Fresh();
        myRun.SetEnv("SDL_VIDEODRIVER", "dummy");
        const kest_test::SProgramResult run =
            myRun.RunScript(QUILLO_FULL_PATH, Script(priority[0], priority[1], priority[2]), 120);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Missing(), Strings());
        // Written before the first task stopped.
        const auto saved = std::find(run.log.begin(), run.log.end(), "(d) SaveNow() - the program is shutting down");
        const auto stopped = std::find_if(run.log.begin(), run.log.end(), [](const std::string& line) {
            return line.find("Unloading fade images") != std::string::npos;
        });
        EXPECT_NE(saved, run.log.end());
        EXPECT_LT(saved - run.log.begin(), stopped - run.log.begin());
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(PlayerFilesProgramTest, ATaskWhoseTeardownFailsFindsThePlayersFilesWritten)
{
    Fresh();
    myRun.SetEnv("SDL_VIDEODRIVER", "dummy");
    const kest_test::SProgramResult run = myRun.RunScript(
        QUILLO_TESTTASKS_FULL_PATH, Script(10, 12, 30, "starttask( failingstop, Failing, 1 )\n"), 120);
    EXPECT_EQ(run.exitCode, 128 + SIGABRT);
    EXPECT_TRUE(run.Has("( ) CFailingStopTask::Stop() - Failing: aborting"));
    EXPECT_EQ(Missing(), Strings());
}

TEST_F(PlayerFilesProgramTest, LosingTheXServerWritesThePlayersFilesBeforeTheProgramEnds)
{
    Fresh();
    kest_test::CPrivateXServer server;
    const std::string display = server.Start();
    ASSERT_FALSE(display.empty()) << "no Xvfb of the test's own";
    myRun.SetEnv("DISPLAY", display);
    myRun.UnsetEnv("SDL_VIDEODRIVER");
    ASSERT_TRUE(myRun.Write("script.txt",
                            "taskload( opengl )\n"
                            "starttask( window, Window, 1000, 640, 480, 0, 0, 0, \"Quillotopia\" )\n"
                            "starttask( event, Event, 5 )\n"
                            "starttask( gfx, Gfx, 50 )\n"
                            "starttask( keyboard, Keyboard, 10 )\n"
                            "starttask( mouse, Mouse, 10 )\n"
                            "starttask( ui, UI, 10 )\n"
                            "starttask( quillo, Game, 30, Menu )\n"));
    ASSERT_TRUE(myRun.Start(QUILLO_OPENGL_PATH, {"script.txt"}));
    // The game runs: its menu scene has started (no first start: no welcome
    // or logo before it).
    ASSERT_TRUE(myRun.WaitForLog("CQuilloMainMenuTask - the menu scene starts", 1, 120));
    ASSERT_TRUE(myRun.Running());
    server.Kill();
    const int code = myRun.Finish(120);
    const kest_test::SProgramResult run = myRun.Result(code);
    EXPECT_NE(code, -1) << "the program did not end when its X server went";
    EXPECT_NE(code, 0);
    EXPECT_TRUE(run.Has("<!> The connection to the X server was lost: the program ends"));
    EXPECT_TRUE(run.Has("(d) SaveNow() - the connection to the X server was lost"));
    EXPECT_EQ(Missing(), Strings());
}

} // namespace
