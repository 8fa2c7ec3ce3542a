// Widgets in the real program under an X display (Xvfb in the test run): a
// start-up script builds a button, a checkbox, a slider and a text field on
// the desktop of quillo_opengl; xdotool clicks, drags and types as a user
// would, and the log tells what the widgets did; a window is moved by its
// title bar and closed. With the field focused, a
// binding of priority 10 stays quiet while one of priority 3 runs; the X
// clipboard, set with xclip, is pasted with UI::PasteText(). Without DISPLAY
// the test is skipped (it fails under ./test.sh).
#include "kest/testing/playerhome.h"
#include "kest/testing/program.h"
#include "kest/testing/testwindow.h"

#include <gtest/gtest.h>

#include <lodepng.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using kest_test::FindWindow;
using kest_test::Output;

const char* const GUI_FILES[] = {"background.png", "button.png",     "button.xml",
                                 "checkbox.png",   "checkbox.xml",   "close.png",
                                 "ink_font.ogf",   "ink_font.png",
                                 "maximize.png",   "slider.png",     "text_cursor.png",
                                 "text_input.png", "text_input.xml", "titlebar.png"};

class UiProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) KEST_NO_WINDOW("no X display (DISPLAY is not set)");
        ASSERT_TRUE(myRun.Make());
        ASSERT_TRUE(kest_test::WritePlayerOptionFiles(myRun.Root()));
        myRun.UnsetEnv("SDL_VIDEODRIVER");
        for (const char* file : GUI_FILES)
            ASSERT_TRUE(myRun.Copy(std::string(KEST_GUI_DATA) + "/" + file,
                                   std::string("data/gui/") + file))
                << file;
    }

    // Lines of the running program's log that hold text.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : kest_test::ReadLines(myRun.LogFile()))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    // Waits until the log holds the line count times (30 s at most).
    ::testing::AssertionResult WaitForLog(const std::string& text, int count = 1) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Count(text) < count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << "the log never showed \"" << text << "\" "
                                                     << count << " time(s)";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionSuccess();
    }

    // Pointer actions in window coordinates (the window is 1024 x 768, so
    // they are the internal screen's too).
    void Mouse(const std::string& actions) const
    {
        Output("xdotool " + actions + " 2>/dev/null");
    }
    void Click(int x, int y) const
    {
        Mouse("mousemove --sync --window " + myWindow + " " + std::to_string(x) + " " +
              std::to_string(y) + " click 1");
    }
    // Keys through the X server's test extension to the focused window.
    void Press(const std::string& keys) const
    {
        Output("xdotool windowfocus --sync " + myWindow + " key --delay 40 " + keys + " 2>/dev/null");
    }

    // Pixels of the rectangle (window coordinates) darker than the paper, in
    // a screenshot of the window.
    int InkIn(int x0, int y0, int w, int h) const
    {
        const std::string file = myRun.Path("shot.png");
        std::remove(file.c_str());
        Output("import -window " + myWindow + " '" + file + "' 2>/dev/null");
        std::vector<unsigned char> rgba;
        unsigned width = 0, height = 0;
        if (lodepng::decode(rgba, width, height, file) != 0) return -1;
        int ink = 0;
        for (int y = y0; y < y0 + h && y < static_cast<int>(height); ++y)
            for (int x = x0; x < x0 + w && x < static_cast<int>(width); ++x)
            {
                const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                if (p[0] + p[1] + p[2] < 300) ++ink;
            }
        return ink;
    }

    // Waits until the rectangle shows at least that much ink (30 s at most):
    // the frame after a change comes a little later.
    ::testing::AssertionResult WaitForInk(int x, int y, int w, int h, int least) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int seen = 0;
        while ((seen = InkIn(x, y, w, h)) < least)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << seen << " ink pixels at (" << x << ", " << y
                                                     << "), not " << least;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ::testing::AssertionSuccess();
    }

    kest_test::CProgramRun myRun{"kest_ui_program"};
    std::string myWindow;
};

TEST_F(UiProgramTest, ScriptBuiltWidgetsAnswerMouseKeysAndClipboard)
{
    const std::string caption = "Kest UI Test " + std::to_string(getpid());
    myRun.Write("script.txt",
                "taskload( opengl )\n"
                "starttask( window, Window, 1000, 1024, 768, 0, 0, 0, \"" + caption + "\" )\n"
                "starttask( event, Event, 5 )\n"
                "starttask( keyboard, Keyboard, 10 )\n"
                "starttask( mouse, Mouse, 10 )\n"
                "starttask( ui, UI, 10 )\n"
                "starttask( gfx, Gfx, 50 )\n"
                "UI::AddButton( ok, 100, 100, 120, 36, \"data/gui/button.xml\", \"UI::Report( ok )\" )\n"
                "UI::AddCheckbox( sound, 100, 160, 24, 24, \"data/gui/checkbox.xml\", 0, \"\" )\n"
                "UI::AddSlider( volume, 100, 200, 200, 24, \"data/gui/slider.png\", \"\" )\n"
                "UI::AddTextInput( name, 100, 250, 300, 24, \"data/gui/text_input.xml\", "
                "\"data/gui/text_cursor.png\", \"UI::Report( name )\" )\n"
                "UI::AddWindow( tools, 500, 100, 400, 200, \"data/gui/background.png\" )\n"
                "Keyboard::Bind( z, \"UI::Report( sound )\", 10 )\n"
                "Keyboard::Bind( f7, \"UI::Report( volume )\", 3 )\n"
                "Keyboard::Bind( f5, \"UI::PasteText();UI::Report( name )\", 3 )\n"
                "Keyboard::Bind( f8, \"UI::Report( tools )\", 3 )\n"
                "Keyboard::BindOnUp( escape, quit, 1 )\n");
    ASSERT_TRUE(myRun.Start(QUILLO_OPENGL_PATH, {"script.txt"}));
    myWindow = FindWindow(caption);
    ASSERT_FALSE(myWindow.empty()) << "no window";

    // The button's line runs.
    Click(160, 118);
    EXPECT_TRUE(WaitForLog("UI: ok = shown"));

    // The checkbox toggles, and shows its tick.
    EXPECT_TRUE(WaitForInk(100, 160, 24, 24, 20));  // its frame is drawn
    EXPECT_EQ(InkIn(107, 167, 10, 10), 0);
    Click(110, 170);
    EXPECT_TRUE(WaitForLog("UI: sound = true"));
    EXPECT_TRUE(WaitForInk(107, 167, 10, 10, 10));

    // The slider follows a drag, also beyond its end.
    Mouse("mousemove --sync --window " + myWindow + " 150 210 mousedown 1 mousemove --sync --window " +
          myWindow + " 250 212 mousemove --sync --window " + myWindow + " 600 215 mouseup 1");
    EXPECT_TRUE(WaitForLog("UI: volume = 0.25"));
    EXPECT_TRUE(WaitForLog("UI: volume = 1"));

    // Typing into the focused field; z is bound at priority 10 (quiet while
    // the field has the keyboard), f7 at priority 3 (runs).
    Click(110, 262);
    Press("h i z F7 Return");
    EXPECT_TRUE(WaitForLog("UI: name = hiz"));
    EXPECT_TRUE(WaitForInk(104, 252, 40, 18, 20));  // the letters, in ink on the paper
    EXPECT_TRUE(WaitForLog("UI: volume = 1", 2));
    EXPECT_EQ(Count("UI: sound ="), 1) << "the priority 10 binding ran while the field had the keyboard";

    // The X clipboard, pasted: only its printable ASCII characters arrive.
    myRun.Write("clip.txt", "Pa\tste\nme \xc3\xa9!");
    ASSERT_EQ(std::system(("xclip -selection clipboard -loops 1 -i '" + myRun.Path("clip.txt") +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0);
    Press("F5");
    EXPECT_TRUE(WaitForLog("UI: name = hizPasteme !"));

    // The window follows its title bar and closes by its button.
    Mouse("mousemove --sync --window " + myWindow + " 600 110 mousedown 1 mousemove --sync --window " +
          myWindow + " 620 125 mousemove --sync --window " + myWindow + " 650 140 mouseup 1");
    Click(935, 142);
    Press("F8");
    EXPECT_TRUE(WaitForLog("UI: tools = closed 550 130 400 200"));

    Press("Escape");
    const kest_test::SProgramResult run = myRun.Result(myRun.Finish(60));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.With("Registered task: ui").size(), 1u);
    for (const std::string& line : run.log) EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
}

} // namespace
