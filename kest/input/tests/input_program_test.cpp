// Key bindings in the real program under an X display (Xvfb in the test
// run): quillo_opengl runs a start-up script that opens a window, starts the
// keyboard and mouse tasks and binds keys; xdotool presses them. Ctrl+N
// renames the window, Escape quits. Without DISPLAY the test is skipped.
#include "kest/testing/windowprogram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kest_test::FindWindow;

using InputProgramTest = kest_test::CWindowProgramTest;

TEST_F(InputProgramTest, BoundKeysRunTheirLines)
{
    const std::string id = std::to_string(getpid());
    const std::string caption = "Kest Input Test " + id;
    const std::string renamed = "Kest Input Renamed " + id;
    StartWindow(QUILLO_OPENGL_PATH, "taskload( opengl )\n"
          "starttask( window, Window, 1000, 320, 240, 0, 0, 0, \"" + caption + "\" )\n"
          "starttask( event, Event, 5 )\n"
          "starttask( keyboard, Keyboard, 10 )\n"
          "starttask( mouse, Mouse, 10 )\n"
          "Keyboard::Bind( \"left_ctrl n\", \"Window::SetName(" + renamed + ")\" )\n"
          "Keyboard::Bind( n, \"Window::SetName(plain n)\", 20 )\n"
          "Keyboard::BindOnUp( escape, quit )\n"
          "Mouse::CursorChangeTo( cursor_hand )\n", caption);
    ASSERT_FALSE(myWindow.empty()) << "no window";

    Press("ctrl+n");
    EXPECT_FALSE(FindWindow(renamed).empty()) << "ctrl+n did not rename the window";
    EXPECT_TRUE(myRun.Running());

    Press("Escape");
    const kest_test::SProgramResult run = Finish();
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
