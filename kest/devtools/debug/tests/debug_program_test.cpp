// The developer's tools in the real program under an X display (Xvfb in the
// test run), driven with xdotool and seen in screenshots: the FPS counter on
// an empty screen, the console window running typed lines and its history,
// a recorded click written in internal coordinates and played back in a
// fresh run with the same seed, and the graphics test task with its
// pattern and turning sprite. Without DISPLAY the tests are skipped.
#include "kest/testing/windowprogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kest_test::CFrame;
using kest_test::SColour;

// The window's paper shows the log in ink; the empty screen is black.
bool IsInk(const SColour& c) { return c.r + c.g + c.b < 300; }
bool IsBlack(const SColour& c) { return kest_test::IsNear(c, kest_test::BLACK); }
bool IsBright(const SColour& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// The FPS counter's text sprite at the top left, 75 x 20.
const int FPS_W = 75;
const int FPS_H = 20;

// The console's log view, in a 1024 x 768 window: inside the window at
// (10, 10), below its title bar, above the input line, clear of the frame.
const int VIEW_X = 16;
const int VIEW_Y = 32;
const int VIEW_W = 384;
const int VIEW_H = 155;

// Rows of ink in the rectangle, grouped into text lines by empty rows: the
// top and bottom row and the leftmost and rightmost ink pixel of each.
struct SInkLine
{
    int top, bottom, left, right;
};

std::vector<SInkLine> InkLines(const CFrame& frame, int x0, int y0, int w, int h)
{
    std::vector<SInkLine> lines;
    bool inLine = false;
    for (int y = y0; y < y0 + h; ++y)
    {
        int left = -1, right = -1;
        for (int x = x0; x < x0 + w; ++x)
            if (IsInk(frame.At(x, y)))
            {
                if (left < 0) left = x;
                right = x;
            }
        if (left < 0)
        {
            inLine = false;
            continue;
        }
        if (!inLine) lines.push_back({y, y, left, right});
        SInkLine& line = lines.back();
        line.bottom = y;
        line.left = std::min(line.left, left);
        line.right = std::max(line.right, right);
        inLine = true;
    }
    return lines;
}

// The colour of the graphics test pattern at a point of the screen.
SColour PatternAt(int x, int y) { return {x / 3 % 256, 2 * y % 256, (x % 128 + y % 128) % 256}; }

class DebugProgramTest : public kest_test::CWindowProgramTest
{
protected:
    void SetUp() override
    {
        kest_test::CWindowProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CopyFiles(std::string(KEST_DATA) + "/gui",
                  {"background.png", "button.png", "button.xml", "close.png", "ink_font.ogf", "ink_font.png",
                   "maximize.png", "text_cursor.png", "text_input.png", "text_input.xml", "titlebar.png"},
                  "data/gui");
        CopyFiles(std::string(KEST_DATA) + "/dev", {"rotation_tester.xml", "rotation_tester.png"}, "data/dev");
    }

    // Opens the window with the input, widget, graphics and debug tasks,
    // runs the lines, and binds Escape to quit.
    void Start(int w, int h, const std::string& caption, const std::string& lines)
    {
        StartWindow(QUILLO_OPENGL_PATH,
                    "taskload( opengl )\n"
                    "starttask( window, Window, 1000, " +
                        std::to_string(w) + ", " + std::to_string(h) + ", 0, 0, 0, \"" + caption +
                        "\" )\n"
                        "starttask( event, Event, 5 )\n"
                        "starttask( keyboard, Keyboard, 10 )\n"
                        "starttask( mouse, Mouse, 10 )\n"
                        "starttask( ui, UI, 10 )\n"
                        "starttask( gfx, Gfx, 50 )\n"
                        "starttask( debug, debug, 10 )\n" +
                        lines + "Keyboard::BindOnUp( escape, quit )\n",
                    caption);
    }

    // Times the log holds the line's echo directly followed by its result.
    int EchoesWithResult(const std::string& line, const std::string& result) const
    {
        const kest_test::Strings log = kest_test::ReadLines(myRun.LogFile());
        int n = 0;
        for (size_t i = 0; i + 1 < log.size(); ++i)
            if (log[i] == "( ) " + line && log[i + 1] == "( ) " + result) ++n;
        return n;
    }

    ::testing::AssertionResult WaitForEcho(const std::string& line, const std::string& result, int count) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (EchoesWithResult(line, result) < count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << "the log never showed \"" << line << "\" with its result \""
                                                     << result << "\" " << count << " time(s)";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(DebugProgramTest, FpsCounterShowsItsGlyphsAtTheTopLeftAndNothingElseOnAnEmptyScreen)
{
    Start(1024, 768, Caption("Kest Fps"), "");
    ASSERT_FALSE(myWindow.empty()) << "no window";
    // The counter's text comes after the first full second: glyphs, light
    // on the black screen, with black between them.
    CFrame frame;
    EXPECT_TRUE(WaitForShot(
        frame,
        [](const CFrame& f) {
            return f.Count(0, 0, FPS_W, FPS_H, IsBright) >= 30 && f.Count(0, 0, FPS_W, FPS_H, IsBlack) >= 500;
        },
        "the counter's glyphs at the top left"));
    const int outside = frame.Width() * frame.Height() - FPS_W * FPS_H;
    EXPECT_EQ(frame.Count(FPS_W, 0, frame.Width() - FPS_W, FPS_H, IsBlack) +
                  frame.Count(0, FPS_H, frame.Width(), frame.Height() - FPS_H, IsBlack),
              outside)
        << "something besides the counter is drawn";
    Press("Escape");
    const kest_test::SProgramResult run = Finish();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.With("<!>").empty());
}

TEST_F(DebugProgramTest, ConsoleWindowRunsTypedLinesShowsThemAndRunsItsHistory)
{
    Start(1024, 768, Caption("Kest Console"), "debug::ToggleConsole()\n");
    ASSERT_FALSE(myWindow.empty()) << "no window";
    CFrame frame;
    // The window opens on the log so far.
    ASSERT_TRUE(WaitForShot(
        frame, [](const CFrame& f) { return InkLines(f, VIEW_X, VIEW_Y, VIEW_W, VIEW_H).size() >= 5; },
        "the log's lines in the console window"));

    // The input has the keyboard: the typed line runs on Return, its echo
    // and its result go to the log and, as the newest lines, to the bottom
    // of the view: "not( 0 )" about eight letters wide, then "1".
    const std::string line = "not( 0 )";
    Type(line);
    Press("Return");
    EXPECT_TRUE(WaitForEcho(line, "1", 1));
    const auto showsLineAndResult = [](const CFrame& f) {
        const std::vector<SInkLine> lines = InkLines(f, VIEW_X, VIEW_Y, VIEW_W, VIEW_H);
        if (lines.size() < 2) return false;
        const SInkLine& result = lines.back();
        const SInkLine& echo = lines[lines.size() - 2];
        const int echoWidth = echo.right - echo.left + 1;
        return result.bottom > VIEW_Y + VIEW_H - 16 && result.right - VIEW_X < 12 && echo.left - VIEW_X < 4 &&
               echoWidth >= 40 && echoWidth <= 90;
    };
    EXPECT_TRUE(WaitForShot(frame, showsLineAndResult, "the line and its result at the bottom of the view"));

    // Up brings the line back, Return runs it again.
    Press("Up Return");
    EXPECT_TRUE(WaitForEcho(line, "1", 2));
    EXPECT_TRUE(WaitForShot(frame, showsLineAndResult, "the line and its result again"));

    // Keys go to the console while it has them: quit from there.
    Type("quit");
    Press("Return");
    const kest_test::SProgramResult run = Finish();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Count("( ) " + line), 2);
}

TEST_F(DebugProgramTest, RecordedClickIsInInternalCoordinatesAndPlaysBackWithTheSameSeed)
{
    // A button under the middle of the internal screen, reporting its click.
    const std::string button =
        "UI::AddButton( centre, 462, 366, 100, 36, \"data/gui/button.xml\", \"UI::Report( centre )\" )\n";
    const std::string clicked = "UI: centre = shown";
    Start(1280, 720, Caption("Kest Record"), button + "debug::RecordInput( \"clicks.txt\" )\n");
    ASSERT_FALSE(myWindow.empty()) << "no window";
    ASSERT_TRUE(myRun.WaitForLog("CRecordMouse::CRecordMouse() - recording the mouse to "));
    // The middle of the wide window is the middle of its 4:3 picture.
    Mouse("mousemove --sync --window " + myWindow + " 640 360 click 1");
    EXPECT_TRUE(myRun.WaitForLog(clicked));
    // Every event is on disk at once.
    const std::string file = myRun.Path("clicks.txt");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string text;
    while ((text = kest_test::ReadText(file)).find(" mu 1\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(text.find(" mm 512 384\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" md 1\n"), std::string::npos) << text;
    // The file starts with the seed the recorder took.
    const std::string seed = text.substr(0, text.find('\n'));
    ASSERT_FALSE(seed.empty());
    EXPECT_FALSE(myRun.LogLine("recording the mouse to clicks.txt, random seed " + seed).empty()) << seed;
    Press("Escape");
    EXPECT_EQ(Finish().exitCode, 0);

    // A fresh run plays it back, with the pointer away from the window: the
    // same seed, every recorded move, and the click runs the button's line.
    Mouse("mousemove 10 760");
    Start(1280, 720, Caption("Kest Replay"), button + "debug::PlaybackInput( \"clicks.txt\" )\n");
    ASSERT_FALSE(myWindow.empty()) << "no window";
    EXPECT_TRUE(myRun.WaitForLog("CPlaybackMouse::CPlaybackMouse() - playing the mouse back from clicks.txt, "
                                 "random seed " + seed + ", "));
    int moves = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.find(" mm ") != std::string::npos) ++moves;
    EXPECT_TRUE(myRun.WaitForLog("HelperPlayback doesn't work properly with delta", moves));
    EXPECT_TRUE(myRun.WaitForLog(clicked));
    Press("Escape");
    const kest_test::SProgramResult run = Finish();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Count("( ) " + clicked), 1);
}

TEST_F(DebugProgramTest, GraphicsTestTaskStartsAtOnceAndShowsItsPatternAndTurningSprite)
{
    Start(1024, 768, Caption("Kest Gfxtest"), "starttask( gfxtest, GfxTest, 20 )\n");
    ASSERT_FALSE(myWindow.empty()) << "no window";
    // Its start, measured by the task itself, takes well under a second.
    const std::string ready = "test pattern and test sprite ready in ";
    ASSERT_TRUE(myRun.WaitForLog(ready));
    const std::string took = myRun.LogLine(ready).substr(ready.size());
    EXPECT_LT(std::atoi(took.c_str()), 1000) << took;

    // The pattern fills the screen behind everything; the test sprite turns
    // about the point (120, 220), within 142 pixels of it.
    const auto spriteCover = [](const CFrame& f) {
        std::vector<bool> cover;
        for (int y = 78; y < 362; ++y)
            for (int x = 0; x < 262; ++x) cover.push_back(!kest_test::IsNear(f.At(x, y), PatternAt(x, y), 12));
        return cover;
    };
    CFrame first;
    ASSERT_TRUE(WaitForShot(
        first,
        [&](const CFrame& f) {
            const int points[][2] = {{600, 400}, {900, 700}, {300, 600}};
            for (const auto& p : points)
                if (!kest_test::IsNear(f.At(p[0], p[1]), PatternAt(p[0], p[1]))) return false;
            const std::vector<bool> cover = spriteCover(f);
            return std::count(cover.begin(), cover.end(), true) >= 4000;
        },
        "the pattern and the test sprite"));
    const std::vector<bool> before = spriteCover(first);
    CFrame later;
    EXPECT_TRUE(WaitForShot(
        later,
        [&](const CFrame& f) {
            const std::vector<bool> now = spriteCover(f);
            int moved = 0;
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i] != before[i]) ++moved;
            return moved >= 500;
        },
        "the test sprite turned"));

    Press("Escape");
    const kest_test::SProgramResult run = Finish();
    EXPECT_EQ(run.exitCode, 0);
    // Checked once, not once per pixel.
    EXPECT_LT(run.With("PutPixel").size(), 3u);
    EXPECT_EQ(run.With("the test pattern is drawn into a sprite").size(), 1u);
    EXPECT_TRUE(run.With("<!>").empty());
}

} // namespace
