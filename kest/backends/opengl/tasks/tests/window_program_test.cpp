// The OpenGL window, event and graphics tasks in the real program under an X
// display (Xvfb in the test run): the test program quillo_testtasks runs a
// start-up script that loads "opengl", opens the window and lets the test
// task "windowtest" draw an image and save the back buffer. The window is
// inspected with xdotool and xprop, the saved frames pixel by pixel.
// Without DISPLAY the tests are skipped.
#include "kest/backends/opengl/tasks/tests/programtest.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace kest_program_test;

// The test image (tools/make_window_test_images.py): 128 x 96, drawn at
// internal (256, 192).
const int IMAGE_X = 256;
const int IMAGE_Y = 192;
const int IMAGE_W = 128;
const int IMAGE_H = 96;

// The image's quadrants where they belong, black around it and in the bars.
void ExpectImageOnBlack(const CFrame& frame)
{
    const int left = IMAGE_X, top = IMAGE_Y, right = IMAGE_X + IMAGE_W, bottom = IMAGE_Y + IMAGE_H;
    EXPECT_TRUE(Near(frame.AtInternal(left + 32, top + 24), RED, "top left quadrant"));
    EXPECT_TRUE(Near(frame.AtInternal(right - 32, top + 24), GREEN, "top right quadrant"));
    EXPECT_TRUE(Near(frame.AtInternal(left + 32, bottom - 24), BLUE, "bottom left quadrant"));
    EXPECT_TRUE(Near(frame.AtInternal(right - 32, bottom - 24), YELLOW, "bottom right quadrant"));
    // Edges to within a few internal pixels.
    EXPECT_TRUE(Near(frame.AtInternal(left + 4, top + 4), RED, "inside the top left corner"));
    EXPECT_TRUE(Near(frame.AtInternal(right - 5, bottom - 5), YELLOW, "inside the bottom right corner"));
    EXPECT_TRUE(Near(frame.AtInternal(left - 6, top + 24), BLACK, "left of the image"));
    EXPECT_TRUE(Near(frame.AtInternal(left + 32, top - 6), BLACK, "above the image"));
    EXPECT_TRUE(Near(frame.AtInternal(right + 6, bottom - 24), BLACK, "right of the image"));
    EXPECT_TRUE(Near(frame.AtInternal(right - 32, bottom + 6), BLACK, "below the image"));
    EXPECT_TRUE(Near(frame.AtInternal(900, 700), BLACK, "far corner"));
    if (frame.ViewX() > 0)
    {
        EXPECT_TRUE(Near(frame.At(frame.ViewX() / 2, frame.Height() / 2), BLACK, "side bar"));
    }
    if (frame.ViewY() > 0)
    {
        EXPECT_TRUE(Near(frame.At(frame.Width() / 2, frame.ViewY() / 2), BLACK, "top bar"));
    }
}

class WindowProgramTest : public CProgramTest
{
protected:
    void SetUp() override
    {
        CProgramTest::SetUp();
        if (!IsSkipped()) CopyData("quadrants.png");
    }
};

const char* const TASKS =
    "taskload( opengl )\n"
    "starttask( event, Event, 5 )\n"
    "starttask( gfx, Gfx, 20 )\n";

TEST_F(WindowProgramTest, DrawsTheImageAndKeepsItAcrossAResize)
{
    // A wide window: the 4:3 picture sits between bars from the first frame.
    const std::string window = Start(
        "taskload( opengl )\n"
        "starttask( window, Window, 1000, 800, 480, 0, 0, 1, \"" + myCaption + "\", \"icon32.bmp\" )\n" +
        std::string(TASKS) +
        "starttask( windowtest, Tester, 15, \"quadrants.png\", 256, 192, \"frames 3\", "
        "\"shot shot1.png\", \"wait resize.go\", \"Window::Resize(600, 600)\", \"frames 3\", "
        "\"shot shot2.png\", \"wait quit.go\", \"quit\" )\n");
    ASSERT_FALSE(window.empty()) << "no window named " << myCaption;

    // The first saved frame means the video mode is set.
    ASSERT_TRUE(WaitFor(Path("shot1.png")));
    SGeometry geometry = WindowGeometry(FindWindow());
    EXPECT_EQ(geometry.w, 800);
    EXPECT_EQ(geometry.h, 480);
    EXPECT_NE(Output("xprop -id " + FindWindow() + " WM_HINTS").find("bitmap id # to use for icon"),
              std::string::npos);

    CFrame frame;
    ASSERT_TRUE(frame.Load(Path("shot1.png")));
    EXPECT_EQ(frame.Width(), 800);
    EXPECT_EQ(frame.ViewX(), 80);
    {
        SCOPED_TRACE("800 x 480");
        ExpectImageOnBlack(frame);
    }

    // A new video mode means a new context: the texture must have been rebuilt.
    Touch(Path("resize.go"));
    ASSERT_TRUE(WaitFor(Path("shot2.png")));
    geometry = WindowGeometry(FindWindow());
    EXPECT_EQ(geometry.w, 600);
    EXPECT_EQ(geometry.h, 600);
    ASSERT_TRUE(frame.Load(Path("shot2.png")));
    EXPECT_EQ(frame.Height(), 600);
    EXPECT_EQ(frame.ViewY(), 75);
    {
        SCOPED_TRACE("600 x 600");
        ExpectImageOnBlack(frame);
    }

    Touch(Path("quit.go"));
    EXPECT_EQ(Finish(), 0);
    const std::vector<std::string> log = Log();
    EXPECT_EQ(Count(log, "Creating OpenGL device [OK]"), 1);
    EXPECT_EQ(Count(log, "CALLING REFRESHWINDOW()"), 2);
    EXPECT_EQ(Count(log, "Recreating OpenGL device"), 1);
    EXPECT_EQ(Count(log, "GfxShutDown complete"), 1);
    EXPECT_EQ(Count(log, "CWindowTestTask - ran quit"), 1);
    for (const char* fault : {"<!> ", "[ERROR]", "(!) ", "COULDN'T LOAD IMAGE", "unreleased garbage"})
        EXPECT_EQ(Count(log, fault), 0) << fault;
}

// Resizes asked for in a row: the last one wins. X reports each of them
// back later; those reports are the program's own, not the user's, and must
// not bring an earlier size back.
TEST_F(WindowProgramTest, SeveralResizesInARowEndAtTheLastSize)
{
    const std::string window = Start(
        "taskload( opengl )\n"
        "starttask( window, Window, 1000, 320, 240, 0, 0, 1, \"" + myCaption + "\" )\n"
        "Window::Resize( 800, 600 )\n"
        "Window::Resize( 640, 480 )\n"
        "Window::Resize( 700, 500 )\n" +
        std::string(TASKS) +
        "starttask( windowtest, Tester, 15, \"quadrants.png\", 256, 192, \"frames 10\", "
        "\"shot shot1.png\", \"wait quit.go\", \"quit\" )\n");
    ASSERT_FALSE(window.empty()) << "no window named " << myCaption;
    ASSERT_TRUE(WaitFor(Path("shot1.png")));
    const SGeometry geometry = WindowGeometry(FindWindow());
    EXPECT_EQ(geometry.w, 700);
    EXPECT_EQ(geometry.h, 500);
    CFrame frame;
    ASSERT_TRUE(frame.Load(Path("shot1.png")));
    EXPECT_EQ(frame.Width(), 700);
    EXPECT_EQ(frame.Height(), 500);

    Touch(Path("quit.go"));
    EXPECT_EQ(Finish(), 0);
    // The first mode and the three asked for; no size came back.
    EXPECT_EQ(Count(Log(), "CALLING REFRESHWINDOW()"), 4);
}

TEST_F(WindowProgramTest, DesktopModeCoversTheScreenAndWindowedModeRestoresTheSize)
{
    int screenW = 0, screenH = 0;
    std::sscanf(Output("xdotool getdisplaygeometry").c_str(), "%d %d", &screenW, &screenH);
    ASSERT_GT(screenW, 0);

    const std::string window = Start(
        "taskload( opengl )\n"
        "starttask( window, Window, 1000, 640, 480, 0, 2, 1, \"" + myCaption + "\" )\n" +
        std::string(TASKS) +
        "starttask( windowtest, Tester, 15, \"quadrants.png\", 256, 192, \"frames 3\", "
        "\"shot shot1.png\", \"wait windowed.go\", \"Window::SetFullscreen(0)\", \"frames 3\", "
        "\"shot shot2.png\", \"wait quit.go\", \"quit\" )\n");
    ASSERT_FALSE(window.empty()) << "no window named " << myCaption;

    ASSERT_TRUE(WaitFor(Path("shot1.png")));
    SGeometry geometry = WindowGeometry(FindWindow());
    EXPECT_EQ(geometry.x, 0);
    EXPECT_EQ(geometry.y, 0);
    EXPECT_EQ(geometry.w, screenW);
    EXPECT_EQ(geometry.h, screenH);
    CFrame frame;
    ASSERT_TRUE(frame.Load(Path("shot1.png")));
    EXPECT_EQ(frame.Width(), screenW);
    {
        SCOPED_TRACE("desktop");
        ExpectImageOnBlack(frame);
    }

    Touch(Path("windowed.go"));
    ASSERT_TRUE(WaitFor(Path("shot2.png")));
    geometry = WindowGeometry(FindWindow());
    EXPECT_EQ(geometry.w, 640);
    EXPECT_EQ(geometry.h, 480);
    ASSERT_TRUE(frame.Load(Path("shot2.png")));
    EXPECT_EQ(frame.Width(), 640);
    EXPECT_EQ(frame.Height(), 480);
    {
        SCOPED_TRACE("windowed again");
        ExpectImageOnBlack(frame);
    }

    Touch(Path("quit.go"));
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(Count(Log(), "<!> "), 0);
}

} // namespace
