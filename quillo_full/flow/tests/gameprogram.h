// The real programs with the game's data under an X display (Xvfb in the
// test run): a fresh home with the player's option files, a copy of the
// repository's data/ in the working folder, the program started on a
// script (a few tries when a busy X server refuses the window), and waits
// on its log. Without DISPLAY the tests are skipped (they fail under
// ./test.sh). Needs KEST_DATA (the data folder) from the build.
#ifndef QUILLO_FLOW_TESTS_GAMEPROGRAM_H
#define QUILLO_FLOW_TESTS_GAMEPROGRAM_H

#include "kest/testing/files.h"
#include "kest/testing/playerhome.h"
#include "kest/testing/program.h"
#include "kest/testing/testwindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace quillo_test {

class CGameProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) KEST_NO_WINDOW("no X display (DISPLAY is not set)");
        ASSERT_TRUE(myRun.Make());
        ASSERT_TRUE(kest_test::WritePlayerOptionFiles(myRun.Root()));
        myRun.UnsetEnv("SDL_VIDEODRIVER");
        std::error_code error;
        std::filesystem::copy(KEST_DATA, myRun.Path("data"), std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        myCaption = "Quillo Game Test " + std::to_string(getpid()) + " " +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    // Starts the program on the script (every "\"Quillotopia\"" in it
    // becomes this test's caption); the window's id, empty when none came.
    std::string Start(const std::string& program, std::string script)
    {
        for (std::string::size_type at; (at = script.find("\"Quillotopia\"")) != std::string::npos;)
            script.replace(at, 13, "\"" + myCaption + "\"");
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            myRun.Write("script.txt", script);
            if (!myRun.Start(program, {"script.txt"})) return std::string();
            myWindow = kest_test::FindWindow(myCaption);
            if (!myWindow.empty()) return myWindow;
            myRun.Finish(30);
            if (Count("the video system did not start") == 0) break;
        }
        return std::string();
    }

    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : kest_test::ReadLines(myRun.LogFile()))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    // Waits until the log holds the text count times.
    ::testing::AssertionResult WaitForLog(const std::string& text, int count = 1, int seconds = 60) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Count(text) < count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure()
                       << "the log never showed \"" << text << "\" " << count << " time(s)";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionSuccess();
    }

    // Ends the program as closing its window would; its exit code.
    int Quit()
    {
        myRun.Signal(SIGTERM);
        return myRun.Result(myRun.Finish(60)).exitCode;
    }

    kest_test::CProgramRun myRun{"quillo_game_program"};
    std::string myCaption;
    std::string myWindow;
};

} // namespace quillo_test

#endif
