// The real programs with the game's data under an X display (Xvfb in the
// test run): a fresh home with the player's option files (playing
// offline), a copy of the repository's data/ and cache/ in the working
// folder, the program started on a script (a few tries when a busy X
// server refuses the window), and waits on its log. Without DISPLAY the
// tests are skipped (they fail under ./test.sh). Needs KEST_DATA (the
// data folder) from the build.
#ifndef QUILLO_FLOW_TESTS_GAMEPROGRAM_H
#define QUILLO_FLOW_TESTS_GAMEPROGRAM_H

#include "kest/testing/files.h"
#include "kest/testing/frame.h"
#include "kest/testing/windowprogram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace quillo_test {

inline int Brightness(const kest_test::SColour& c) { return (c.r + c.g + c.b) / 3; }

// Pixels of the rectangle (internal screen) that satisfy is, every second
// one in each direction.
template <class Predicate>
int CountInternal(const kest_test::CFrame& frame, int x0, int y0, int w, int h, Predicate is)
{
    int n = 0;
    for (int y = y0; y < y0 + h; y += 2)
        for (int x = x0; x < x0 + w; x += 2) n += is(frame.AtInternal(x, y));
    return n;
}

// Pixels of the rectangle (internal screen) whose colours differ clearly
// between two frames, every second one in each direction.
inline int DifferingInternal(const kest_test::CFrame& a, const kest_test::CFrame& b, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; y += 2)
        for (int x = x0; x < x0 + w; x += 2)
        {
            const kest_test::SColour p = a.AtInternal(x, y), q = b.AtInternal(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
        }
    return n;
}

// The level of a fresh home: the first of the level list.
const char* const FIRST_LEVEL = "data/levels/tutorial_draw_a_box.xml";

// The shipped start-up scripts start the game at its main menu; tests that
// play start it in a level instead (the first one unless named).
inline std::string StartingInALevel(std::string script, const std::string& level = FIRST_LEVEL)
{
    const std::string menu = "starttask( quillo, Game, 30, Menu, 1 )";
    const std::string::size_type at = script.find(menu);
    if (at != std::string::npos) script.replace(at, menu.size(), "starttask( quillo, Game, 30, Game, \"" + level + "\" )");
    return script;
}

// The menu as after a level, past the first start's welcome and logo.
inline std::string StartingAtTheMenu(std::string script)
{
    const std::string first = "starttask( quillo, Game, 30, Menu, 1 )";
    const std::string::size_type at = script.find(first);
    if (at != std::string::npos) script.replace(at, first.size(), "starttask( quillo, Game, 30, Menu )");
    return script;
}

// ... or on the level map, where the player goes on (Continue).
inline std::string StartingOnTheMap(std::string script)
{
    return StartingInALevel(std::move(script), "?open_map?");
}

class CGameProgramTest : public kest_test::CWindowProgramTest
{
protected:
    CGameProgramTest() : kest_test::CWindowProgramTest("quillo_game_program") {}

    void SetUp() override
    {
        kest_test::CWindowProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::error_code error;
        std::filesystem::copy(KEST_DATA, myRun.Path("data"), std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        // The level pictures the map shows come with the game beside data/.
        std::filesystem::copy(std::string(KEST_DATA) + "/../cache", myRun.Path("cache"),
                              std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        // A player who plays offline: the menu's first scene opens no login
        // box over what the tests look at. Tests of the online flows write
        // their own options.
        ASSERT_TRUE(kest_test::WriteText(myRun.Root() + "/Quillotopia/data/dev/gameoptions.xml",
                                         "<GameOptions><playOffline>1</playOffline></GameOptions>\n"));
        myCaption = Caption("Quillo Game Test");
    }

    // A solved level is followed by the next one, not by the map.
    ::testing::AssertionResult NoMapAfterALevel() const
    {
        if (kest_test::WriteText(myRun.Root() + "/Quillotopia/data/dev/gameplayoptions.xml",
                                 "<GameplayOptions><showMapAfterLevelFinish>0</showMapAfterLevelFinish>"
                                 "</GameplayOptions>\n"))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the gameplay options could not be written";
    }

    // Starts the program on the script (every "\"Quillotopia\"" in it
    // becomes this test's caption); the window's id, empty when none came.
    // More arguments follow the script's name.
    std::string Start(const std::string& program, std::string script,
                      const std::vector<std::string>& args = std::vector<std::string>())
    {
        for (std::string::size_type at; (at = script.find("\"Quillotopia\"")) != std::string::npos;)
            script.replace(at, 13, "\"" + myCaption + "\"");
        return StartWindow(program, script, myCaption, args);
    }

    // WaitForShot, then looks again until two in a row are alike (a box
    // that has come to rest), at most 20 more; frame is the last look. The
    // program has had some processor time between the two: on a busy
    // machine seconds may pass without a frame of it.
    template <class Predicate>
    ::testing::AssertionResult WaitForShotAtRest(kest_test::CFrame& frame, Predicate shows, const std::string& what,
                                                 int seconds = 180)
    {
        kest_test::CFrame last;
        ::testing::AssertionResult shown = WaitForShot(last, shows, what, seconds);
        for (int i = 0; shown && i < 20; ++i)
        {
            PaceShots(10);
            shown = WaitForShot(frame, shows, what, 60);
            if (!shown || DifferingInternal(last, frame, 0, 0, 1024, 768) == 0) return shown;
            last = frame;
        }
        return shown;
    }

    ::testing::AssertionResult WaitForLog(const std::string& text, int count = 1, int seconds = 60) const
    {
        return myRun.WaitForLog(text, count, seconds);
    }

    // Ends the program as closing its window would; its exit code.
    int Quit()
    {
        myRun.Signal(SIGTERM);
        return Finish().exitCode;
    }

    std::string myCaption;
};

} // namespace quillo_test

#endif
