// Key bindings in the real program under an X display (Xvfb in the test
// run): quillo_opengl runs a start-up script that opens a window, starts the
// keyboard and mouse tasks and binds keys; xdotool presses them. Ctrl+N
// renames the window, Escape quits. Without DISPLAY the test is skipped.
#include "kest/testing/playerhome.h"
#include "kest/testing/program.h"
#include "kest/testing/testwindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kest_test::FindWindow;
using kest_test::Output;

class InputProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) KEST_NO_WINDOW("no X display (DISPLAY is not set)");
        ASSERT_TRUE(myRun.Make());
        ASSERT_TRUE(kest_test::WritePlayerOptionFiles(myRun.Root()));
        myRun.UnsetEnv("SDL_VIDEODRIVER");
    }

    void Start(const std::string& script)
    {
        myRun.Write("script.txt", script);
        ASSERT_TRUE(myRun.Start(QUILLO_OPENGL_PATH, {"script.txt"}));
    }

    // Keys go through the X server's test extension to the focused window,
    // as a user's would: the window gets the focus first (Xvfb has no
    // window manager to give it), and xdotool returns once it has it.
    static void Press(const std::string& window, const std::string& keys)
    {
        Output("xdotool windowfocus --sync " + window + " key --delay 50 " + keys + " 2>/dev/null");
    }

    kest_test::CProgramRun myRun{"kest_input_program"};
};

TEST_F(InputProgramTest, BoundKeysRunTheirLines)
{
    const std::string id = std::to_string(getpid());
    const std::string caption = "Kest Input Test " + id;
    const std::string renamed = "Kest Input Renamed " + id;
    Start("taskload( opengl )\n"
          "starttask( window, Window, 1000, 320, 240, 0, 0, 0, \"" + caption + "\" )\n"
          "starttask( event, Event, 5 )\n"
          "starttask( keyboard, Keyboard, 10 )\n"
          "starttask( mouse, Mouse, 10 )\n"
          "Keyboard::Bind( \"left_ctrl n\", \"Window::SetName(" + renamed + ")\" )\n"
          "Keyboard::Bind( n, \"Window::SetName(plain n)\", 20 )\n"
          "Keyboard::BindOnUp( escape, quit )\n"
          "Mouse::CursorChangeTo( cursor_hand )\n");
    const std::string window = FindWindow(caption);
    ASSERT_FALSE(window.empty()) << "no window";

    Press(window, "ctrl+n");
    EXPECT_FALSE(FindWindow(renamed).empty()) << "ctrl+n did not rename the window";
    EXPECT_TRUE(myRun.Running());

    Press(window, "Escape");
    const kest_test::SProgramResult run = myRun.Result(myRun.Finish(60));
    EXPECT_EQ(run.exitCode, 0);

    const std::vector<std::string>& log = run.log;
    int registered = 0;
    for (const std::string& line : log)
        if (line.find("Registered task: keyboard") != std::string::npos ||
            line.find("Registered task: mouse") != std::string::npos)
            ++registered;
    EXPECT_EQ(registered, 2);
    for (const std::string& line : log) EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
}

} // namespace
