// The developer's tools in the real program under an X display (Xvfb in the
// test run), driven with xdotool: the console window runs typed lines and
// its history, a recorded click is written in internal coordinates and
// plays back with the same seed, and the graphics test task starts. Without
// DISPLAY the test is skipped.
#include "kest/testing/files.h"
#include "kest/testing/playerhome.h"
#include "kest/testing/program.h"
#include "kest/testing/testwindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kest_test::FindWindow;
using kest_test::Output;

const char* const GUI_FILES[] = {"background.png", "close.png",      "ink_font.ogf",   "ink_font.png",
                                 "maximize.png",   "text_cursor.png", "text_input.png", "text_input.xml",
                                 "titlebar.png"};

class DebugProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) KEST_NO_WINDOW("no X display (DISPLAY is not set)");
        ASSERT_TRUE(myRun.Make());
        ASSERT_TRUE(kest_test::WritePlayerOptionFiles(myRun.Root()));
        myRun.UnsetEnv("SDL_VIDEODRIVER");
        for (const char* file : GUI_FILES)
            ASSERT_TRUE(myRun.Copy(std::string(KEST_DATA) + "/gui/" + file, std::string("data/gui/") + file))
                << file;
        for (const char* file : {"rotation_tester.xml", "rotation_tester.png"})
            ASSERT_TRUE(myRun.Copy(std::string(KEST_DATA) + "/dev/" + file, std::string("data/dev/") + file));
    }

    // Starts the program on the script with a window of that caption; a few
    // tries when a busy X server refuses the first connection.
    void Start(const std::string& caption, const std::string& script)
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            myRun.Write("script.txt", script);
            ASSERT_TRUE(myRun.Start(QUILLO_OPENGL_PATH, {"script.txt"}));
            myWindow = FindWindow(caption);
            if (!myWindow.empty()) return;
            myRun.Finish(30);
            if (Count("the video system did not start") == 0) break;
        }
        FAIL() << "no window";
    }

    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : kest_test::ReadLines(myRun.LogFile()))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    ::testing::AssertionResult WaitForLog(const std::string& text, int count = 1) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Count(text) < count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << "the log never showed \"" << text << "\" " << count
                                                     << " time(s)";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionSuccess();
    }

    // The first log line holding the text, from the text on.
    std::string LogLine(const std::string& text) const
    {
        for (const std::string& line : kest_test::ReadLines(myRun.LogFile()))
        {
            const size_t at = line.find(text);
            if (at != std::string::npos) return line.substr(at);
        }
        return std::string();
    }

    void Press(const std::string& keys) const
    {
        Output("xdotool windowfocus --sync " + myWindow + " key --delay 40 " + keys + " 2>/dev/null");
    }
    void Type(const std::string& text) const
    {
        Output("xdotool windowfocus --sync " + myWindow + " type --delay 40 '" + text + "' 2>/dev/null");
    }

    static std::string Tasks(int w, int h, const std::string& caption)
    {
        return "taskload( opengl )\n"
               "starttask( window, Window, 1000, " + std::to_string(w) + ", " + std::to_string(h) +
               ", 0, 0, 0, \"" + caption + "\" )\n"
               "starttask( event, Event, 5 )\n"
               "starttask( keyboard, Keyboard, 10 )\n"
               "starttask( mouse, Mouse, 10 )\n"
               "starttask( ui, UI, 10 )\n"
               "starttask( gfx, Gfx, 50 )\n"
               "starttask( debug, debug, 10 )\n";
    }

    kest_test::CProgramRun myRun{"kest_debug_program"};
    std::string myWindow;
};

TEST_F(DebugProgramTest, ConsoleWindowRunsTypedLinesAndItsHistory)
{
    const std::string caption = "Kest Debug Test " + std::to_string(getpid());
    Start(caption, Tasks(1024, 768, caption) + "debug::ToggleConsole()\n"
                                              "Keyboard::BindOnUp( escape, quit )\n");
    ASSERT_FALSE(myWindow.empty());
    // The console's input has the keyboard: the typed line runs on Return,
    // echoed in the log.
    const std::string renamed = "Kest Renamed " + std::to_string(getpid());
    const std::string line = "Window::SetName( " + renamed + " )";
    Type(line);
    Press("Return");
    EXPECT_TRUE(WaitForLog(line));
    EXPECT_FALSE(FindWindow(renamed).empty());
    Press("Up Return");
    EXPECT_TRUE(WaitForLog(line, 2));
    // Keys go to the console while it has them: quit from there.
    Type("quit");
    Press("Return");
    const kest_test::SProgramResult run = myRun.Result(myRun.Finish(60));
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(DebugProgramTest, RecordedClickIsInInternalCoordinatesAndPlaysBackWithTheSameSeed)
{
    const std::string caption = "Kest Record Test " + std::to_string(getpid());
    Start(caption, Tasks(1280, 720, caption) + "debug::RecordInput( \"clicks.txt\" )\n"
                                              "Keyboard::BindOnUp( escape, quit )\n");
    ASSERT_FALSE(myWindow.empty());
    ASSERT_TRUE(WaitForLog("CRecordMouse::CRecordMouse() - recording the mouse to "));
    Output("xdotool mousemove --sync --window " + myWindow + " 640 360 click 1 2>/dev/null");
    // Every event is on disk at once.
    const std::string file = myRun.Path("clicks.txt");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string text;
    while ((text = kest_test::ReadText(file)).find(" mu 1") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(text.find(" mm 512 384\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" md 1\n"), std::string::npos) << text;
    const std::string seedLine = LogLine("random seed ");
    Press("Escape");
    EXPECT_EQ(myRun.Result(myRun.Finish(60)).exitCode, 0);

    // A fresh run plays it back: the same seed, every recorded event replayed.
    const std::string seed = seedLine.substr(0, seedLine.find(','));
    ASSERT_FALSE(seed.empty());
    const std::string replay = "Replay " + std::to_string(getpid());
    Start(replay, Tasks(1280, 720, replay) + "debug::PlaybackInput( \"clicks.txt\" )\n"
                                            "Keyboard::BindOnUp( escape, quit )\n");
    ASSERT_FALSE(myWindow.empty());
    EXPECT_TRUE(WaitForLog("CPlaybackMouse::CPlaybackMouse() - playing the mouse back from clicks.txt, " + seed));
    int moves = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.find(" mm ") != std::string::npos) ++moves;
    // Every replayed move writes its line; the recorded click comes at its time.
    EXPECT_TRUE(WaitForLog("HelperPlayback doesn't work properly with delta", moves));
    Press("Escape");
    EXPECT_EQ(myRun.Result(myRun.Finish(60)).exitCode, 0);
}

TEST_F(DebugProgramTest, GraphicsTestTaskStartsAndShowsItsSprite)
{
    const std::string caption = "Kest Gfxtest " + std::to_string(getpid());
    Start(caption, Tasks(1024, 768, caption) + "starttask( gfxtest, GfxTest, 20 )\n"
                                              "Keyboard::BindOnUp( escape, quit )\n");
    ASSERT_FALSE(myWindow.empty());
    Press("Escape");
    const kest_test::SProgramResult run = myRun.Result(myRun.Finish(60));
    EXPECT_EQ(run.exitCode, 0);
    // No flood of one line per pixel.
    EXPECT_LT(run.With("PutPixel").size(), 3u);
    EXPECT_EQ(run.With("the test pattern is drawn into a sprite").size(), 1u);
    for (const std::string& line : run.With("rotation_tester")) EXPECT_EQ(line.find("<!>"), std::string::npos) << line;
}

} // namespace
