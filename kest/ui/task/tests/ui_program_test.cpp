// Widgets in the real program under an X display (Xvfb in the test run): a
// start-up script builds a button, a checkbox, a slider and a text field on
// the desktop of quillo_opengl; xdotool clicks, drags and types as a user
// would, and the log tells what the widgets did; a window is moved by its
// title bar and closed. With the field focused, a
// binding of priority 10 stays quiet while one of priority 3 runs; the X
// clipboard, set with xclip, is pasted with UI::PasteText(). Without DISPLAY
// the test is skipped (it fails under ./test.sh).
#include "kest/testing/windowprogram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using kest_test::CFrame;
using kest_test::SColour;

class UiProgramTest : public kest_test::CWindowProgramTest
{
protected:
    void SetUp() override
    {
        kest_test::CWindowProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CopyFiles(KEST_GUI_DATA,
                  {"background.png", "button.png", "button.xml", "checkbox.png", "checkbox.xml", "close.png",
                   "ink_font.ogf", "ink_font.png", "maximize.png", "slider.png", "text_cursor.png",
                   "text_input.png", "text_input.xml", "titlebar.png"},
                  "data/gui");
    }

    // Pixels of the rectangle (window coordinates: the window is 1024 x 768,
    // so they are the internal screen's too) darker than the paper.
    static int InkIn(const CFrame& frame, int x, int y, int w, int h)
    {
        return frame.Count(x, y, w, h, [](const SColour& c) { return c.r + c.g + c.b < 300; });
    }

    // Waits until the rectangle shows at least that much ink.
    ::testing::AssertionResult WaitForInk(int x, int y, int w, int h, int least) const
    {
        CFrame frame;
        return WaitForShot(
            frame, [&](const CFrame& f) { return InkIn(f, x, y, w, h) >= least; },
            std::to_string(least) + " ink pixels at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }

    int InkNow(int x, int y, int w, int h) const
    {
        CFrame frame;
        return Shot(frame) ? InkIn(frame, x, y, w, h) : -1;
    }
};

TEST_F(UiProgramTest, ScriptBuiltWidgetsAnswerMouseKeysAndClipboard)
{
    const std::string caption = "Kest UI Test " + std::to_string(getpid());
    StartWindow(QUILLO_OPENGL_PATH,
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
                "Keyboard::BindOnUp( escape, quit, 1 )\n",
                caption);
    ASSERT_FALSE(myWindow.empty()) << "no window";

    // The button's line runs.
    Click(160, 118);
    EXPECT_TRUE(myRun.WaitForLog("UI: ok = shown"));

    // The checkbox toggles, and shows its tick.
    EXPECT_TRUE(WaitForInk(100, 160, 24, 24, 20));  // its frame is drawn
    EXPECT_EQ(InkNow(107, 167, 10, 10), 0);
    Click(110, 170);
    EXPECT_TRUE(myRun.WaitForLog("UI: sound = true"));
    EXPECT_TRUE(WaitForInk(107, 167, 10, 10, 10));

    // The slider follows a drag, also beyond its end.
    Mouse("mousemove --sync --window " + myWindow + " 150 210 mousedown 1 mousemove --sync --window " +
          myWindow + " 250 212 mousemove --sync --window " + myWindow + " 600 215 mouseup 1");
    EXPECT_TRUE(myRun.WaitForLog("UI: volume = 0.25"));
    EXPECT_TRUE(myRun.WaitForLog("UI: volume = 1"));

    // Typing into the focused field; z is bound at priority 10 (quiet while
    // the field has the keyboard), f7 at priority 3 (runs).
    Click(110, 262);
    Press("h i z F7 Return");
    EXPECT_TRUE(myRun.WaitForLog("UI: name = hiz"));
    EXPECT_TRUE(WaitForInk(104, 252, 40, 18, 20));  // the letters, in ink on the paper
    EXPECT_TRUE(myRun.WaitForLog("UI: volume = 1", 2));
    EXPECT_EQ(myRun.LogCount("UI: sound ="), 1) << "the priority 10 binding ran while the field had the keyboard";

    // The X clipboard, pasted: only its printable ASCII characters arrive.
    myRun.Write("clip.txt", "Pa\tste\nme \xc3\xa9!");
    ASSERT_EQ(std::system(("xclip -selection clipboard -loops 1 -i '" + myRun.Path("clip.txt") +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0);
    Press("F5");
    EXPECT_TRUE(myRun.WaitForLog("UI: name = hizPasteme !"));

    // The window follows its title bar and closes by its button.
    Mouse("mousemove --sync --window " + myWindow + " 600 110 mousedown 1 mousemove --sync --window " +
          myWindow + " 620 125 mousemove --sync --window " + myWindow + " 650 140 mouseup 1");
    Click(935, 142);
    Press("F8");
    EXPECT_TRUE(myRun.WaitForLog("UI: tools = closed 550 130 400 200"));

    Press("Escape");
    const kest_test::SProgramResult run = Finish();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.With("Registered task: ui").size(), 1u);
    for (const std::string& line : run.log) EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
}

} // namespace
